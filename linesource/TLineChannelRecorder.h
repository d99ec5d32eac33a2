// The recorder of one telephone line: the line's audio (16-bit mono at 11025 Hz, handed in by
// the line source) goes through a converter of its own into the channel's own RIFF WAVE file,
// so that two lines record two calls at once without touching each other. Main thread only.
//
// A write that fails (disk full, folder gone) closes the file with its lengths filled in (a
// valid WAV file of what was written); Write then returns false with Error() and writes nothing
// more until the next Start.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "IAudioRecorder.h"
#include "TdeAudioConvertor.h"
#include "TdeWaveFormat.h"

class TdeFileSink;
class TdeRIFFAudioWriter;

class TLineChannelRecorder : public IAudioRecorder {
public:
    static constexpr int kRate = 11025;
    // The converter is fed blocks of this many samples (1/8 s), whatever the sizes written:
    // its buffers are sized by the first block.
    static constexpr size_t kBlock = 1378;

    TLineChannelRecorder();
    ~TLineChannelRecorder() override;

    bool SetCodec(int item) override;
    void SetFileName(const QString& fileName) override { fileName_ = fileName; }
    void SetSaveToFile(bool on) override { saveToFile_ = on; }
    void Start() override;
    void Stop() override;
    bool Running() const override { return running_; }

    // Appends line audio to the recording. False when the recording has failed (see Error()).
    bool Write(const int16_t* samples, size_t count);
    const QString& Error() const { return error_; }
    // Audio bytes in the file so far.
    uint64_t DataLength() const;

private:
    // Converts the pending samples in whole blocks (`all`: the rest as well).
    bool Convert(bool all);
    TdeWaveFormat wavFormat_;
    QString fileName_;
    bool saveToFile_ = true;
    TdeAudioConvertor conv_;
    std::unique_ptr<TdeFileSink> file_;
    std::unique_ptr<TdeRIFFAudioWriter> writer_;
    bool running_ = false;
    bool failed_ = false;
    QString error_;
    std::vector<int16_t> pending_;  // less than a block
};
