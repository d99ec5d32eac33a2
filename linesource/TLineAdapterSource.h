// The telephone line adapter as line source: a passive tap on each telephone line feeds the
// line's audio into the sound card's line input, the left half channel 0 and the right half
// channel 1. The input is opened once; each line is listened to on its own (resampled to
// 8 kHz, TLineDetector) and records its own call into its own temporary file through its own
// recorder (TLineChannelRecorder), so that two calls run at once without touching each other.
//
// A call starts at its first sound, with the caller ID heard before it (incoming), or as an
// outgoing call with the digits dialled in its first 20 s, or incoming with no caller ID. It
// ends at its last sound; the recording keeps at most 1 s of the quiet after it. The Record
// button records on demand on the first idle channel in operation. When the input is lost,
// every call in progress is filed with what was recorded and the input is tried again every
// 5 s. Main thread only.
#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "ILineSource.h"
#include "VolgaTypes.h"

class ILineInput;
class QTimer;
class TChannelTable;
class TLineChannelRecorder;
class TdmRecorder;
struct TLineEvent;
struct TLiveSettings;

class TLineAdapterSource : public QObject, public ILineSource {
    Q_OBJECT
public:
    static constexpr int kLines = 2;
    static constexpr int kRetryMs = 5000;
    static constexpr double kPreRollSeconds = 2.0;  // kept while idle, for a call's first sound
    static constexpr double kQuietTailSeconds = 1.0;

    TLineAdapterSource(TChannelTable& channels, TLiveSettings& settings, TdmRecorder& path,
                       std::unique_ptr<ILineInput> input, QObject* parent = nullptr);
    ~TLineAdapterSource() override;

    QString Name() const override;
    void Listen() override;
    void RecordClick() override;
    bool CallActive() const override { return onDemand_ >= 0; }
    void EndCalls() override;

    ILineInput& Input() { return *input_; }
    TLineChannelRecorder& Recorder(int line);
    QTimer* RetryTimer() const { return retry_; }
    // One try to open the input again (the retry timer's tick).
    void RetryInput();

private:
    struct Line;
    void OpenInput();
    void ResetLines();
    void InputData(const int16_t* frames, int count, int channels);
    void InputLost(const QString& reason);
    void Handle(int line, const TLineEvent& event);
    void StartLineCall(int line, const TLineEvent& event);
    // Writes the recording up to `stopSeconds` and the quiet tail after it, then ends the call.
    void EndLineCall(int line, double stopSeconds);
    void EndOnDemand();
    void EndForOvertime(int channel);
    void WriteUpTo(int line, qint64 sample);
    void RecorderFailed(int line, quint64 generation);
    // The wall-clock time of a moment of line `line`'s audio.
    TDateTime TimeOf(int line, double seconds) const;
    void SetOnDemand(int line);

    TChannelTable& channels_;
    TLiveSettings& settings_;
    TdmRecorder& path_;
    std::unique_ptr<ILineInput> input_;
    std::vector<std::unique_ptr<Line>> lines_;
    int onDemand_ = -1;
    QTimer* retry_;
};
