// Two telephone lines heard through a real sound server: a null sink stands for the line
// adapter and its monitor is the default input; one stereo stream carries an incoming call with
// caller ID on the left line and an outgoing call with dialled digits on the right, overlapping.
// The program, started with the line adapter as line source, files both by itself.
#include <QtTest>
#include <cmath>

#include "CallSupport.h"
#include "GuiSupport.h"
#include "StereoWavFile.h"
#include "TEventLog.h"
#include "TLedImage.h"
#include "TLineSignalGenerator.h"
#include "TMonitorPage.h"
#include "TPulseServer.h"
#include "ToneAnalysis.h"

namespace {

constexpr int kRate = 11025;

}  // namespace

class TestPulseLines : public QObject {
    Q_OBJECT
private:
    TPulseServer server_;
    std::unique_ptr<TFreshUserDirs> dirs_;
    std::unique_ptr<TRecordingMessages> messages_;

private slots:
    void initTestCase() {
        SetSystemFormat(TVolgaFormatSettings::Iso());
        qunsetenv("PELMORANT_AUDIO_INPUT");
        qunsetenv("PELMORANT_LINE_SOURCE");
        QVERIFY2(server_.Start(), qPrintable(server_.Error()));
        // The null sink stands for the telephone lines, and its monitor for the line input;
        // the monitor is offered as an input of its own (the sound server's audio inputs list
        // no monitors), the only one.
        QVERIFY(TPulseServer::Pactl({"load-module", "module-remap-source", "source_name=lines",
                                     "master=nullsink.monitor", "channels=2",
                                     "channel_map=front-left,front-right"}));
        QVERIFY(TPulseServer::Pactl({"set-default-source", "lines"}));
        QVERIFY(TPulseServer::Pactl({"unload-module", "module-sine-source"}));
        dirs_ = std::make_unique<TFreshUserDirs>();
        messages_ = std::make_unique<TRecordingMessages>();
        dirs_->Seed("General", "demoInstructions", "0");
        dirs_->Seed("Channels", "Hang-up time", "2");
    }
    void cleanupTestCase() {
        messages_.reset();
        dirs_.reset();
        server_.Stop();
    }

    void twoOverlappingCallsAreFiledByThemselves() {
        TLineSignalGenerator left(kRate, 1);
        left.Silence(1.0);
        left.Bell202(TLineSignalGenerator::Mdmf("12131015", "5551230001", "ANN SMITH"), -15);
        left.Silence(2.0);
        left.Cadence(600, 0, 0.45, 0.15, 5.0, -15);
        left.Silence(1.0);
        TLineSignalGenerator right(kRate, 2);
        right.Silence(2.5);
        right.DialTone(1.5, -15);
        right.Dtmf("5551239876", -15);
        right.RingBack(2.0, -20);
        right.Silence(0.5);
        right.Cadence(1000, 0, 0.45, 0.15, 5.0, -15);
        right.Silence(1.0);
        const QString wav = dirs_->Root() + "/lines.wav";
        QVERIFY(WriteStereoWav(wav, left.Samples(), right.Samples()));

        auto p = StartProgram({"--line-source=adapter"});
        QVERIFY(p);
        QVERIFY(p->LineAdapter());
        TChannelTable& channels = TChannelTable::Instance();
        channels[0].Operation = channels[1].Operation = true;
        p->MainWindow()->ShowView(TfmPelmUsb::vMonitor);
        const auto& tiles = p->MainWindow()->Monitor()->Tiles();

        QProcess play;
        play.start("paplay", {"--device=nullsink", wav});
        QVERIFY(play.waitForStarted(5000));
        bool shownRecording[2] = {false, false};
        QElapsedTimer waited;
        waited.start();
        // The calls end 2 s after their last sound; give the stream a little more.
        while (waited.elapsed() < 30000 &&
               (play.state() != QProcess::NotRunning || !channels[0].Idle || !channels[1].Idle)) {
            QTest::qWait(100);
            for (int k = 0; k < 2; ++k)
                shownRecording[k] |= tiles[k].StateImage->Tag() == int(TTileState::Record);
        }
        QCOMPARE(play.exitCode(), 0);
        QVERIFY2(shownRecording[0] && shownRecording[1],
                 qPrintable(TEventLog::Instance()->Lines().join('\n')));

        TVolgaTable& t = p->Database()->Calls().ForTests().Calls;
        t.SetFiltered(false);
        QCOMPARE(t.RecordCount(), 2);
        for (t.First(); !t.Eof(); t.Next()) {
            auto text = [&t](const char* field) {
                return QString::fromStdString(t.FieldByName(field).AsString());
            };
            const bool incoming = t.FieldByName("Channel").AsInteger() == 0;
            QCOMPARE(int(t.FieldByName("inOut").AsInteger()), incoming ? 0 : 1);
            QCOMPARE(text("callerID"), incoming ? QString("5551230001") : QString());
            QCOMPARE(text("Memo").trimmed(), incoming ? QString("ANN SMITH") : QString());
            QCOMPARE(text("dtmf"), incoming ? QString() : QString("5551239876"));
            const QString path = TLiveSettings::Instance().edtFolder + text("fileName");
            // Each recording holds its own line's talk and not the other's.
            QProcess ffmpeg;
            ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-ac",
                                    "1", "-ar", "11025", "-"});
            QVERIFY(ffmpeg.waitForFinished(30000));
            const QByteArray pcm = ffmpeg.readAllStandardOutput();
            const std::span<const int16_t> s(reinterpret_cast<const int16_t*>(pcm.constData()),
                                             size_t(pcm.size() / 2));
            QVERIFY2(s.size() > size_t(3 * kRate), qPrintable(QString::number(s.size())));
            const auto talk = s.subspan(s.size() - size_t(3 * kRate), size_t(2 * kRate));
            const double own = incoming ? 600 : 1000, other = incoming ? 1000 : 600;
            QVERIFY(audiotest::PowerAt(talk, own, kRate) >
                    1000 * audiotest::PowerAt(talk, other, kRate));
        }
    }
};

PELM_GUI_TEST_MAIN(TestPulseLines)
#include "tst_pulse_lines.moc"
