// The softphone line source on a sound server of its own (bench/softphone_bench.sh starts it,
// with a microphone "mic" that hears a 1000 Hz tone): the whole program started with
// --line-source=softphone.
//   1. CPU while it watches the server with no call (20 s);
//   2. the time from starting a stand-in softphone (parec and paplay as "Linphone") to the
//      recording of its streams running;
//   3. how much of the far end's first second (600 Hz, then 440 Hz) is in the recording.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "ProgramBench.h"
#include "TChannelTable.h"
#include "TLiveSettings.h"
#include "TPelmApplication.h"
#include "TSoftphoneSource.h"
#include "TfmPelmUsb.h"
#include "TfmPelmorantDB.h"

namespace {

constexpr int kRate = 11025;

double PowerAt(const int16_t* s, size_t n, double hz) {
    const double coeff = 2 * std::cos(2 * std::numbers::pi * hz / kRate);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < n; ++i) {
        const double s0 = s[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    TBenchHome home;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TPrintedMessages messages;
    TMessages::Install(&messages);
    const QString farEnd = QDir::temp().filePath("pelmorant_far_end.wav");
    if (QProcess::execute("sox", {"-n",   "-r",    "11025", "-c",   "1",   "-b",  "16",
                                  farEnd, "synth", "1",     "sine", "600", "vol", "0.5",
                                  ":",    "synth", "4",     "sine", "440", "vol", "0.5"}) != 0)
        return 1;

    TPelmApplication program({"--line-source=softphone"});
    if (!program.Start()) return 1;
    program.Run();
    TChannelTable& channels = TChannelTable::Instance();
    for (int i = 0; i < channels.Count(); ++i) channels[i].Operation = true;
    Wait(2000);

    double cpu = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    Wait(20000);
    std::printf("watching, no call: %.3f s CPU in %.1f s = %.3f %% of one core (goal < 0.5 %%)\n",
                CpuSeconds() - cpu, wall.elapsed() / 1000.0,
                100.0 * (CpuSeconds() - cpu) / (wall.elapsed() / 1000.0));

    qint64 runningAfter = -1;
    QElapsedTimer since;
    program.Softphones()->OnCaptureRunning = [&](const QString&) {
        if (runningAfter < 0) runningAfter = since.elapsed();
    };
    since.start();
    QProcess mic, far;
    mic.setStandardOutputFile(QProcess::nullDevice());
    mic.start("parec", {"--client-name=Linphone", "-d", "mic"});
    // A softphone plays with a short latency (paplay asks for 2 s unless told).
    far.start("paplay", {"--client-name=Linphone", "--latency-msec=40", "-d", "nullsink", farEnd});
    Wait(6000);
    mic.terminate();
    far.terminate();
    mic.waitForFinished(3000);
    far.waitForFinished(3000);
    Wait(3000);
    std::printf("stream opened to recording running: %lld ms (goal < 300 ms)\n", runningAfter);

    TVolgaTable& calls = program.Database()->Calls().ForTests().Calls;
    calls.SetFiltered(false);
    int status = calls.RecordCount() == 1 ? 0 : 1;
    if (calls.RecordCount() >= 1) {
        calls.Last();
        const QString path = TLiveSettings::Instance().edtFolder +
                             QString::fromStdString(calls.FieldByName("fileName").AsString());
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1",
                                "-ar", "11025", "-"});
        ffmpeg.waitForFinished(30000);
        const QByteArray pcm = ffmpeg.readAllStandardOutput();
        const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
        const size_t n = size_t(pcm.size() / 2), block = kRate / 50;  // 20 ms
        int blocks600 = 0;
        for (size_t at = 0; at + block <= n; at += block)
            if (PowerAt(s + at, block, 600) > 4 * PowerAt(s + at, block, 440)) ++blocks600;
        const int heard = blocks600 * 20;
        std::printf(
            "far end's first second in the recording: %d ms (missing %d ms; goal 0, "
            "measured in 20 ms blocks)\n",
            heard, std::max(0, 1000 - heard));
    }
    std::printf("calls filed: %d\n", calls.RecordCount());
    QFile::remove(farEnd);
    program.MainWindow()->ExitProgram();
    TMessages::Install(nullptr);
    return status;
}
