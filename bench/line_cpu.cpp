// The program's CPU time while it listens to two telephone lines through the line adapter: the
// whole program started with --line-source=adapter in a data folder of its own, on a sound
// server whose default input is the monitor of the sink the lines are played into. First the
// two lines idle (quiet with line noise), then a call on each line at once. Prints each phase's
// user + system CPU time as a share of one core, and what was filed.
//
//   line_cpu [SECONDS]
//
// Run it under bench/line_cpu.sh, which gives it the sound server and plays the lines.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <cstdio>

#include "ProgramBench.h"
#include "StereoWavFile.h"
#include "TChannelTable.h"
#include "TLineSignalGenerator.h"
#include "TLiveSettings.h"
#include "TMessages.h"
#include "TPelmApplication.h"
#include "TfmPelmUsb.h"
#include "TfmPelmorantDB.h"

namespace {

constexpr int kRate = 11025;

// One line: `idle` seconds of line noise, then a call of `talk` seconds, then quiet.
std::vector<int16_t> Line(double idle, double talk, double hz, uint32_t seed) {
    TLineSignalGenerator g(kRate, seed);
    g.Silence(idle);
    g.Cadence(hz, 0, 0.45, 0.15, talk, -15);  // in bursts, as speech comes
    g.Silence(4.0);
    g.AddNoise(-15, 40);
    return g.Samples();
}

}  // namespace

int main(int argc, char** argv) {
    TBenchHome home;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TPrintedMessages messages;
    TMessages::Install(&messages);

    QStringList args = QCoreApplication::arguments().mid(1);
    const double seconds = args.isEmpty() ? 30.0 : args.takeFirst().toDouble();
    if (seconds < 5 || seconds > 600) {
        std::fprintf(stderr, "usage: line_cpu [SECONDS (5-600)]\n");
        return 2;
    }
    TPelmApplication program({"--line-source=adapter"});
    if (!program.Start()) return 1;
    program.Run();
    TChannelTable& channels = TChannelTable::Instance();
    for (int i = 0; i < channels.Count(); ++i) channels[i].Operation = true;

    const QString wav = QDir::temp().filePath("pelmorant_line_cpu.wav");
    if (!WriteStereoWav(wav, Line(seconds + 2, seconds, 600, 1),
                        Line(seconds + 2, seconds, 1000, 2)))
        return 1;
    QProcess play;
    play.start("paplay", {"--device=nullsink", wav});
    if (!play.waitForStarted(5000)) return 1;

    int status = 0;
    QElapsedTimer wall;
    double cpu = 0;
    auto measure = [&](const char* what) {
        const double used = CpuSeconds() - cpu;
        const double elapsed = wall.elapsed() / 1000.0;
        int recording = 0;
        for (int i = 0; i < 2; ++i) recording += channels[i].Idle ? 0 : 1;
        std::printf("%-36s %5.1f s: CPU %.3f s = %.2f %% of one core (%d line(s) recording)\n",
                    what, elapsed, used, 100.0 * used / elapsed, recording);
        wall.restart();
        cpu = CpuSeconds();
    };
    // The idle phase from 1 s in (the stream has started) to 1 s before the calls.
    QTimer::singleShot(1000, [&] {
        wall.start();
        cpu = CpuSeconds();
    });
    QTimer::singleShot(int((seconds + 1) * 1000), [&] { measure("two idle lines"); });
    QTimer::singleShot(int((seconds + 3) * 1000), [&] {
        wall.restart();
        cpu = CpuSeconds();
    });
    QTimer::singleShot(int((2 * seconds + 1) * 1000),
                       [&] { measure("two calls recorded at once"); });
    QTimer::singleShot(int((2 * seconds + 12) * 1000), [&] {
        TVolgaTable& calls = program.Database()->Calls().ForTests().Calls;
        calls.SetFiltered(false);
        std::printf("calls filed: %d\n", calls.RecordCount());
        status = calls.RecordCount() == 2 ? 0 : 1;
        QCoreApplication::exit(status);
    });
    app.exec();
    play.kill();
    play.waitForFinished(2000);
    QFile::remove(wav);
    program.MainWindow()->ExitProgram();
    TMessages::Install(nullptr);
    return status;
}
