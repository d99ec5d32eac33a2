// Calls of a softphone on this desktop recorded by themselves, on a private PulseAudio server:
// the stand-in softphone captures a microphone (a 1000 Hz sine source) with parec and plays the
// far end (440 Hz) with paplay, both as "Linphone". Nobody presses Record.
#include <QtTest>
#include <cmath>

#include "CallSupport.h"
#include "GuiSupport.h"
#include "RecordingTexts.h"
#include "TEventLog.h"
#include "TPulseServer.h"
#include "TSoftphoneSource.h"
#include "TSoundServerWatch.h"
#include "ToneAnalysis.h"

namespace {

// Rate every recording is resampled to in Decoded; the sample offsets in the tests depend on it,
// e.g. a window at 0.2 s starts at sample 0.2 × 11025 = 2205.
constexpr int kRate = 11025;

struct Call {
    int InOut = -1;
    QString CallerId, Path;
};

// Turns the table's filter off first so that rows the filter would hide are counted too. Path is
// edtFolder and fileName joined with no separator added.
std::vector<Call> Calls(TPelmApplication& p) {
    std::vector<Call> out;
    TVolgaTable& t = p.Database()->Calls().ForTests().Calls;
    t.SetFiltered(false);
    for (t.First(); !t.Eof(); t.Next())
        out.push_back({int(t.FieldByName("inOut").AsInteger()),
                       QString::fromStdString(t.FieldByName("callerID").AsString()),
                       TLiveSettings::Instance().edtFolder +
                           QString::fromStdString(t.FieldByName("fileName").AsString())});
    return out;
}

// Decodes any codec with ffmpeg to mono 16-bit samples at kRate. If ffmpeg fails or takes longer
// than 30 s, whatever it wrote so far is returned, which may be empty; a trailing odd byte is
// dropped by the division by 2.
std::vector<int16_t> Decoded(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar",
                            QString::number(kRate), "-"});
    ffmpeg.waitForFinished(30000);
    const QByteArray pcm = ffmpeg.readAllStandardOutput();
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    return std::vector<int16_t>(s, s + pcm.size() / 2);
}

}  // namespace

// One program instance, started in initTestCase, serves every test, so each test counts calls from
// its own "before" snapshot instead of from zero.
class TestPulseSoftphone : public QObject {
    Q_OBJECT
private:
    TPulseServer server_;
    std::unique_ptr<TFreshUserDirs> dirs_;
    std::unique_ptr<TRecordingMessages> messages_;
    std::unique_ptr<TPelmApplication> program_;
    // Every helper process started by Tool, kept here so the pointers handed out stay valid and
    // cleanupTestCase can stop the ones still running.
    std::vector<std::unique_ptr<QProcess>> tools_;

    // Also used to restart the server, because a fresh server has no "mic" source until the module
    // is loaded again.
    bool StartServer() {
        if (!server_.Start()) return false;
        // The softphone's microphone.
        return TPulseServer::Pactl({"load-module", "module-sine-source", "source_name=mic",
                                    "rate=11025", "frequency=1000"});
    }
    // A stand-in program's capture stream on the microphone, or its playback of the far end.
    QProcess* Capture(const QString& name) {
        return Tool("parec", {"--client-name=" + name, "-d", "mic"});
    }
    QProcess* Play(const QString& name) {
        return Tool("paplay", {"--client-name=" + name, "-d", "nullsink", farEnd_});
    }
    // Standard output goes to the null device so parec's raw audio is discarded and not buffered.
    // The result of waitForStarted is not checked.
    QProcess* Tool(const QString& program, const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(program, args);
        p->waitForStarted(5000);
        tools_.push_back(std::move(p));
        return tools_.back().get();
    }
    static void Stop(QProcess* p) {
        p->terminate();
        p->waitForFinished(5000);
    }
    // Waits until `count` calls are filed and every channel is idle again.
    bool Filed(size_t count, int ms = 10000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            TChannelTable& ch = TChannelTable::Instance();
            // Both channels must be idle as well as the count reached, so a call still being
            // written is not taken as filed.
            if (Calls(*program_).size() >= count && ch[0].Idle && ch[1].Idle) return true;
            QTest::qWait(100);
        }
        return false;
    }
    // 20 s, 440 Hz WAV file made in initTestCase; Play needs it, so it must exist before any test
    // runs.
    QString farEnd_;

private slots:
    void initTestCase() {
        SetSystemFormat(TVolgaFormatSettings::Iso());
        qunsetenv("PELMORANT_AUDIO_INPUT");
        qunsetenv("PELMORANT_LINE_SOURCE");
        QVERIFY2(StartServer(), qPrintable(server_.Error()));
        dirs_ = std::make_unique<TFreshUserDirs>();
        messages_ = std::make_unique<TRecordingMessages>();
        dirs_->Seed("General", "demoInstructions", "0");
        farEnd_ = dirs_->Root() + "/far-end.wav";
        QVERIFY(QProcess::execute("sox", {"-n", "-r", "11025", "-c", "1", "-b", "16", farEnd_,
                                          "synth", "20", "sine", "440", "vol", "0.5"}) == 0);
        program_ = StartProgram({"--line-source=softphone"});
        QVERIFY(program_);
        QVERIFY(program_->Softphones());
        // Switches Operation on for channels 0 and 1, the two channels that Filed waits on.
        TChannelTable::Instance()[0].Operation = TChannelTable::Instance()[1].Operation = true;
        // No stream is opened before the watch is connected, so the first test's streams are not
        // missed.
        QTRY_VERIFY_WITH_TIMEOUT(program_->Softphones()->Watch().Connected(), 5000);
    }
    void cleanupTestCase() {
        for (auto& p : tools_)
            if (p->state() != QProcess::NotRunning) Stop(p.get());
        if (program_) program_->MainWindow()->ExitProgram();
        program_.reset();
        messages_.reset();
        dirs_.reset();
        server_.Stop();
    }

    void aSoftphoneCallIsRecordedWithBothSides() {
        QProcess* mic = Capture("Linphone");
        QProcess* far = Play("Linphone");
        // About 12 s of streams, which is why the decoded length must be between 11 and 13 s.
        QTest::qWait(12000);
        Stop(mic);
        Stop(far);
        QVERIFY(Filed(1));
        const auto calls = Calls(*program_);
        QCOMPARE(int(calls.size()), 1);
        QCOMPARE(calls[0].CallerId, QString("Linphone"));
        QCOMPARE(calls[0].InOut, 2);
        const std::vector<int16_t> s = Decoded(calls[0].Path);
        const double seconds = double(s.size()) / kRate;
        QVERIFY2(seconds >= 11 && seconds <= 13, qPrintable(QString::number(seconds)));
        // Both sides, from the first second on.
        for (double from : {0.2, seconds / 2}) {
            // Each window is 0.5 s (5512 samples). 700 Hz is in neither tone, so its power is the
            // floor: the 1000 Hz microphone and the 440 Hz far end must each be over 100 times
            // that, both near the start and in the middle.
            const auto part = std::span(s).subspan(size_t(from * kRate), size_t(0.5 * kRate));
            const double mine = audiotest::PowerAt(part, 1000, kRate);
            const double theirs = audiotest::PowerAt(part, 440, kRate);
            const double neither = audiotest::PowerAt(part, 700, kRate);
            QVERIFY2(
                mine > 100 * neither && theirs > 100 * neither,
                qPrintable(
                    QString("at %1 s: %2 %3 %4").arg(from).arg(mine).arg(theirs).arg(neither)));
        }
    }

    void ownStreamsAndProgramsNeverRecordedStartNoCall() {
        const size_t before = Calls(*program_).size();
        // This program's own capture (Record on demand) and its player.
        program_->MainController()->Record();
        QTest::qWait(2500);
        program_->MainController()->Record();
        QVERIFY(Filed(before + 1));
        const auto calls = Calls(*program_);
        QCOMPARE(calls.back().CallerId, QString());
        program_->MainController()->Run(IPlayer::Command::Play);
        QTest::qWait(2500);
        // A browser opening the microphone.
        QProcess* browser = Capture("Firefox");
        QTest::qWait(2500);
        Stop(browser);
        QTest::qWait(2500);
        QCOMPARE(Calls(*program_).size(), before + 1);
    }

    void aStreamReopenedWithinTwoSecondsIsTheSameCall() {
        const size_t before = Calls(*program_).size();
        // Stopped for 1 s before reopening, less than two seconds, so both streams must end up in
        // one call; the extra 2.5 s wait after Filed catches a second call filed late.
        QProcess* first = Capture("Linphone");
        QTest::qWait(2000);
        Stop(first);
        QTest::qWait(1000);
        QProcess* again = Capture("Linphone");
        QTest::qWait(2000);
        Stop(again);
        QVERIFY(Filed(before + 1));
        QTest::qWait(2500);
        QCOMPARE(Calls(*program_).size(), before + 1);
    }

    void aCallOutlivesARestartOfTheSoundServer() {
        const size_t before = Calls(*program_).size();
        QProcess* mic = Capture("Linphone");
        QTest::qWait(3000);
        // The server stops while the microphone stream is open; the call must still be filed from
        // what was recorded, and after StartServer the watch must reconnect and log that it did.
        server_.Stop();
        QVERIFY(Filed(before + 1));  // filed with what was recorded
        Stop(mic);
        QVERIFY(StartServer());
        QTRY_VERIFY_WITH_TIMEOUT(program_->Softphones()->Watch().Connected(), 15000);
        QVERIFY(TEventLog::Instance()->Lines().join('\n').contains(
            "Connecting to the sound server again"));
        QProcess* next = Capture("Linphone");
        QTest::qWait(2500);
        Stop(next);
        QVERIFY(Filed(before + 2));
    }

    // The program itself, killed during a softphone call: the next start finds the recording
    // cut off and files it.
    void aCallCutOffByAKillIsRecoveredAtTheNextStart() {
        QTemporaryDir home;
        for (const char* sub : {"config", "data", "runtime"}) QDir(home.path()).mkpath(sub);
        // Owner-only permissions on the runtime folder, as the XDG base directory rules require of
        // XDG_RUNTIME_DIR.
        QFile::setPermissions(home.path() + "/runtime", QFileDevice::ReadOwner |
                                                            QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        // Private XDG folders give the child program its own settings and data, apart from the
        // in-process program's, which is still running.
        env.insert("XDG_RUNTIME_DIR", home.path() + "/runtime");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        const QString data = home.path() + "/data/Pelmorant";
        auto start = [&] {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->start(PELM_PROGRAM, {"--line-source=softphone"});
            p->waitForStarted(10000);
            return p;
        };
        // Started and watching: this program and the other are the sound server's clients.
        auto watching = [] {
            QString clients;
            TPulseServer::Pactl({"list", "clients"}, &clients);
            // Two clients named "Pelmorant": the in-process program and the child.
            return clients.count("application.name = \"Pelmorant\"") == 2;
        };
        auto first = start();
        QTRY_VERIFY_WITH_TIMEOUT(watching(), 60000);
        QProcess* mic = Capture("Linphone");
        QTest::qWait(7000);  // a call with a checkpoint of its recording
        // After 7 s of call, the in-progress recording on disk must already be over 10000 bytes.
        QVERIFY(QFileInfo(data + "/wav/0_recording.wav").size() > 10000);
        // Killed rather than terminated, so the program gets no chance to file the call itself.
        first->kill();
        first->waitForFinished(5000);
        Stop(mic);

        auto second = start();
        QTRY_VERIFY_WITH_TIMEOUT(watching(), 60000);  // the recovery comes before
        // By the time the second child is watching, its recovery has run; it is ended normally so
        // its log is complete, and the recording in progress must be gone and the log must report
        // the recovered call.
        second->terminate();
        QVERIFY(second->waitForFinished(20000));
        QVERIFY(!QFileInfo::exists(data + "/wav/0_recording.wav"));
        QFile log(data + "/Pelmorant.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(RecordingTexts::kRecoveredCall));
    }
};

PELM_GUI_TEST_MAIN(TestPulseSoftphone)
#include "tst_pulse_softphone.moc"
