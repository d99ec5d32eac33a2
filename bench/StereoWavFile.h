// Two lines of generated audio as one 16-bit stereo PCM WAV file (left and right, the shorter
// padded with quiet), written by the program's own RIFF writer: what the line tests and the
// line benchmark play into a sound server.
#pragma once

#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "TdeFileSink.h"
#include "TdeRIFFAudioWriter.h"
#include "TdeWaveFormat.h"

inline bool WriteStereoWav(const QString& path, const std::vector<int16_t>& left,
                           const std::vector<int16_t>& right, uint32_t rate = 11025) {
    const size_t n = std::max(left.size(), right.size());
    std::vector<int16_t> frames(2 * n, 0);
    for (size_t i = 0; i < left.size(); ++i) frames[2 * i] = left[i];
    for (size_t i = 0; i < right.size(); ++i) frames[2 * i + 1] = right[i];
    try {
        TdeFileSink file(QFile::encodeName(path).toStdString());
        TdeRIFFAudioWriter writer(file, TdeWaveFormat::Pcm(2, rate, 16));
        writer.Write(std::span(reinterpret_cast<const uint8_t*>(frames.data()), frames.size() * 2));
        writer.Close();
        return file.Close();
    } catch (const std::exception&) {
        return false;
    }
}
