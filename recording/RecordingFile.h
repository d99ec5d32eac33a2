// Closing a recording file the capture wrote through a RIFF writer: the writer fills in the
// lengths, then the file is closed; both are released whatever happens. Shared by the recorders
// of the microphone and of the telephone lines.
#pragma once

#include <QString>
#include <memory>

class TdeFileSink;
class TdeRIFFAudioWriter;

namespace RecordingFile {
// Empty when all went well, else the reason to log.
QString Close(std::unique_ptr<TdeRIFFAudioWriter>& writer, std::unique_ptr<TdeFileSink>& file);
}  // namespace RecordingFile
