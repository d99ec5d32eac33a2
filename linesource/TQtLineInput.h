// The sound card's default input through Qt Multimedia as the line input: 16-bit stereo (or
// mono when that is all the device has) at 11025 Hz. A device that offers another format is
// recorded in its own and converted, each channel through a resampler.
#pragma once

#include <QAudioFormat>
#include <QObject>
#include <memory>
#include <vector>

#include "ILineInput.h"

class QAudioSource;
class QIODevice;
class TLineResampler;

class TQtLineInput : public QObject, public ILineInput {
    Q_OBJECT
public:
    explicit TQtLineInput(QObject* parent = nullptr);
    ~TQtLineInput() override;
    void Open() override;
    void Close() override;
    bool IsOpen() const override { return source_ != nullptr; }
    int Channels() const override { return channels_; }
    QString DeviceName() const override { return deviceName_; }

private:
    void ReadAvailable();
    // A child of this object; closing hands it to the event loop for deletion, since Close may
    // be called from inside one of its own signals.
    QAudioSource* source_ = nullptr;
    QIODevice* io_ = nullptr;
    QAudioFormat format_;
    int channels_ = 0;
    QString deviceName_;
    QByteArray partial_;  // the bytes of an incomplete frame
    std::vector<std::unique_ptr<TLineResampler>> resamplers_;
    std::vector<int16_t> frames_;
};
