/*
 * Closes the RIFF writer first, so it can fill in the lengths, then the file sink. Both pointers
 * are reset whatever fails. The writer's error is kept ahead of the file's.
 */
#include "RecordingFile.h"

#include <stdexcept>

#include "RecordingTexts.h"
#include "TdeFileSink.h"
#include "TdeRIFFAudioWriter.h"

QString RecordingFile::Close(std::unique_ptr<TdeRIFFAudioWriter>& writer,
                             std::unique_ptr<TdeFileSink>& file) {
    QString error;
    if (writer) {
        try {
            writer->Close();  // fills in the lengths when anything was written
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        writer.reset();
    }
    if (file) {
        // The file's error is reported only when the writer raised none.
        if (!file->Close() && error.isEmpty())
            error = RecordingTexts::kCloseRecording + QString::fromStdString(file->Error());
        file.reset();
    }
    return error;
}
