/*
 * Files the recordings left in the recording folder after an interrupted run. RecoverAll sorts the
 * folder's files into temporary recordings (a channel number plus the temporary suffix) and
 * finished .wav or .mp3 files. Temporaries are mended, checked against TCallCompletion::Keeps,
 * renamed to their final name and filed as recovered calls. Finished files the calls table does
 * not list are then mended and filed under their own name. Every outcome is counted in the Summary
 * or added to its Problems. The finished-file list is taken before any rename, so a temporary
 * renamed in the first pass is not filed again in the second.
 */
#include "TCallRecovery.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <exception>
#include <mutex>

#include "ICallFiling.h"
#include "RecordingTexts.h"
#include "TCallCompletion.h"
#include "TChannelTable.h"
#include "TClock.h"
#include "TEventLog.h"
#include "TLiveSettings.h"
#include "TdeRIFFAudioReader.h"

namespace {

const QString kTemporarySuffix = "_recording.wav";
// The header of the shortest WAV file the recorder writes (PCM: 44 bytes).
constexpr qint64 kShortestHeader = 44;

// An empty view gives false, so a name such as "_recording.wav" is never taken for a channel.
bool AllDigits(QStringView s) {
    for (QChar c : s)
        if (c < '0' || c > '9') return false;
    return !s.isEmpty();
}

// Writes v as four little-endian bytes, the order RIFF sizes use: 1000 gives E8 03 00 00.
void Put32(QByteArray& b, uint32_t v) {
    b.resize(4);
    for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace

TCallRecovery::TCallRecovery(TChannelTable& channels, TLiveSettings& settings,
                             TCallCompletion& completion, ICallFiling& db)
    : channels_(channels), settings_(settings), completion_(completion), db_(db) {}

// Accepts only "<channel>_<8-digit date>_<6-digit time>" plus ".wav" or ".mp3", with a channel of
// one to three digits. For channel "12" the underscore is at index 2 and the base must be 18
// characters long.
bool TCallRecovery::ParseRecordingName(const QString& name, int& channel, TDateTime& start) {
    if (!name.endsWith(".wav") && !name.endsWith(".mp3")) return false;
    const QStringView base = QStringView(name).chopped(4);
    const qsizetype first = base.indexOf('_');
    // A leading underscore is refused through first <= 0, and base[first + 9] is the second
    // underscore, between date and time.
    if (first <= 0 || base.size() - first != 1 + 8 + 1 + 6 || base[first + 9] != '_') return false;
    const QStringView number = base.left(first), date = base.mid(first + 1, 8),
                      time = base.mid(first + 10, 6);
    if (!AllDigits(number) || number.size() > 3 || !AllDigits(date) || !AllDigits(time))
        return false;
    // Digits that form no real moment, such as month 13, give an invalid QDateTime, and the name
    // is refused.
    const QDateTime when =
        QDateTime::fromString(date.toString() + time.toString(), "yyyyMMddHHmmss");
    if (!when.isValid()) return false;
    channel = number.toInt();
    start = ToDateTime(when);
    return true;
}

// Makes a WAV file's RIFF and data sizes agree with the audio actually present. With toEnd,
// everything after dataOffset counts as audio, and the amount is cut down to whole blocks. For
// example, dataOffset 44, file size 1047 and BlockAlign 4 give dataLength 1003, audioBytes 1000
// and end 1044. The file is cut to 1044 bytes, the RIFF size becomes 1036 and the data size 1000.
// A header the reader cannot parse makes it return false with the reader's message.
bool TCallRecovery::MendWave(const QString& path, bool toEnd, uint64_t& audioBytes, double& seconds,
                             bool& mp3, QString* error) {
    TdeRIFFAudioInfo info;
    try {
        info = TdeRIFFAudioReader::ReadFile(QFile::encodeName(path).toStdString());
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
    const uint64_t size = uint64_t(QFileInfo(path).size());
    // A file no longer than the data offset keeps the data length its header states.
    if (toEnd && size > info.dataOffset) info.dataLength = size - info.dataOffset;
    const uint64_t align = std::max<uint64_t>(1, info.format.BlockAlign());
    audioBytes = info.dataLength - info.dataLength % align;
    const uint32_t perSecond = info.format.AvgBytesPerSec();
    // A format with no average byte rate gives zero seconds, so the call gets no length.
    seconds = perSecond > 0 ? double(audioBytes) / perSecond : 0;
    mp3 = info.format.FormatTag() == WaveTag::kMpegLayer3;
    const uint64_t end = info.dataOffset + audioBytes;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) {
        if (error) *error = f.errorString();
        return false;
    }
    // Only the lengths and a partly written last block change; the audio stays where it is.
    if (uint64_t(f.size()) == end && info.dataLength == audioBytes) {
        QByteArray riff(4, 0), data(4, 0);
        f.seek(4);
        f.read(riff.data(), 4);
        f.seek(qint64(info.dataOffset) - 4);
        f.read(data.data(), 4);
        QByteArray want;
        Put32(want, uint32_t(end - 8));
        if (riff == want) {
            Put32(want, uint32_t(audioBytes));
            if (data == want) return true;  // whole already
        }
    }
    QByteArray v;
    // Cutting the file to end drops a partly written last block and anything after the audio.
    bool ok = f.resize(qint64(end));
    Put32(v, uint32_t(end - 8));
    // The RIFF size at offset 4 counts every byte after the first eight.
    ok = ok && f.seek(4) && f.write(v) == 4;
    Put32(v, uint32_t(audioBytes));
    // The data chunk's size is the four bytes just before the audio starts.
    ok = ok && f.seek(qint64(info.dataOffset) - 4) && f.write(v) == 4 && f.flush();
    if (!ok && error) *error = f.errorString();
    return ok;
}

TCallRecovery::Summary TCallRecovery::RecoverAll() {
    Summary summary;
    QStringList temporaries, recordings;
    // Lists the folder's own files only, without descending into subfolders.
    QDirIterator it(settings_.edtFolder, QDir::Files);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        // Tested before the .wav test, because temporary names end in ".wav" too.
        if (name.endsWith(kTemporarySuffix))
            temporaries << name;
        else if (name.endsWith(".wav") || name.endsWith(".mp3"))
            recordings << name;
    }
    // Sorted, so channels are recovered in the order of their names.
    temporaries.sort();
    RecoverInterruptedCalls(temporaries, summary);
    FileRecordingsWithoutRecord(recordings, summary);
    return summary;
}

void TCallRecovery::RecoverInterruptedCalls(const QStringList& temporaries, Summary& summary) {
    const QString folder = settings_.edtFolder;
    for (const QString& name : temporaries) {
        // For "12_recording.wav" this leaves "12". Longer or non-numeric prefixes are skipped, and
        // the file stays where it is.
        const QStringView number = QStringView(name).chopped(kTemporarySuffix.size());
        if (!AllDigits(number) || number.size() > 3) continue;
        const int n = number.toInt();
        const QString path = folder + name;
        // The file was last written when the call was cut off (read before mending it).
        const TDateTime stop = ToDateTime(QFileInfo(path).lastModified());
        uint64_t audio = 0;
        double seconds = 0;
        bool mp3 = false;
        if (!MendOrRemove(path, true, audio, seconds, mp3, summary)) continue;
        // Seconds become a fraction of a day: 90 s of audio puts the start 90/86400 before stop.
        const TDateTime start = stop - seconds / 86400.0;
        // The call is judged without caller ID or DTMF, so only the direction, the length filters
        // and empty-number filtering apply.
        if (!completion_.Keeps(FoundCall(n, start, stop))) {
            if (settings_.cbxRecordCalls != 3) QFile::remove(path);
            LogGeneral(RecordingTexts::kRecoveredRejected + path);
            ++summary.Rejected;
            continue;
        }
        if (settings_.cbxRecordCalls == 3) {
            // Records only: the call is filed, its audio is not kept.
            if (FileFound(n, start, stop, QString(), summary)) {
                QFile::remove(path);
                LogGeneral(RecordingTexts::kRecoveredAsRecord + path);
            }
            continue;
        }
        // Its own name, a second later for each name already taken.
        const QString final =
            TCallCompletion::RenameToOwnName(path, folder, n, start, mp3 ? ".mp3" : ".wav");
        // Either the rename failed for a reason other than a taken name, or every name within an
        // hour was taken. The file keeps its temporary name.
        if (final.isEmpty()) {
            summary.Problems << RecordingTexts::kNotRecoverable + path;
            LogGeneral(summary.Problems.back());
            continue;
        }
        if (FileFound(n, start, stop, final, summary))
            LogGeneral(RecordingTexts::kRecoveredCall + folder + final);
    }
}

void TCallRecovery::FileRecordingsWithoutRecord(const QStringList& recordings, Summary& summary) {
    const QString folder = settings_.edtFolder;
    if (recordings.isEmpty()) return;
    // Names are compared bare, without the folder, as the calls table holds them.
    const QSet<QString> recorded = db_.RecordedFileNames();
    QStringList missing;
    for (const QString& name : recordings)
        if (!recorded.contains(name)) missing << name;
    missing.sort();  // filed in the order of their names: by channel, then time
    for (const QString& name : missing) {
        int n = 0;
        TDateTime start = 0;
        // A file whose name does not follow the recording pattern is left alone and not counted.
        if (!ParseRecordingName(name, n, start)) continue;
        const QString path = folder + name;
        uint64_t audio = 0;
        double seconds = 0;
        bool mp3 = false;
        if (!MendOrRemove(path, true, audio, seconds, mp3, summary)) continue;
        // The call's stop time is its named start plus the audio's length.
        if (FileFound(n, start, start + seconds / 86400.0, name, summary))
            LogGeneral(RecordingTexts::kRecoveredCall + path);
    }
}

// A file with no audio in it (empty, or shorter than any header, or a header alone) is
// removed; one that is no WAV file is reported and left alone.
bool TCallRecovery::MendOrRemove(const QString& path, bool toEnd, uint64_t& audio, double& seconds,
                                 bool& mp3, Summary& summary) {
    QString error;
    const bool wave = MendWave(path, toEnd, audio, seconds, mp3, &error);
    // A readable WAV file is removed when it holds no whole block of audio. An unreadable file is
    // removed only when it is too short for any header; otherwise it is reported below.
    if (wave ? audio == 0 : QFileInfo(path).size() < kShortestHeader) {
        QFile::remove(path);
        LogGeneral(RecordingTexts::kEmptyRemoved + path);
        ++summary.Removed;
        return false;
    }
    if (!wave) {
        summary.Problems << RecordingTexts::kNotRecoverable + path + ": " + error;
        LogGeneral(summary.Problems.back());
        return false;
    }
    return true;
}

// A call found without its record: the channel's settings, its times, no caller details (they
// were only in memory).
Tchannel TCallRecovery::FoundCall(int channel, TDateTime start, TDateTime stop) const {
    // A channel number beyond the table gets a default Tchannel, so its direction and other
    // settings are the defaults.
    Tchannel c = channel < channels_.Count() ? channels_[channel] : Tchannel();
    c.Number = channel;
    c.StartTime = start;
    c.StopTime = stop;
    c.Dtmf.clear();
    c.CallerId.clear();
    c.CallerName.clear();
    return c;
}

bool TCallRecovery::FileFound(int channel, TDateTime start, TDateTime stop, const QString& fileName,
                              Summary& summary) {
    Tchannel c = FoundCall(channel, start, stop);
    c.FileName = fileName;
    try {
        // Filed with the recovery memo, so recovered calls can be told apart from ones completed
        // normally.
        db_.AddRecoveredCall(c, RecordingTexts::kRecoveredMemo);
    } catch (const std::exception& e) {
        // The recording keeps its name: the next start files it.
        summary.Problems << RecordingTexts::kNotRecoverable + fileName + ": " +
                                QString::fromUtf8(e.what());
        LogGeneral(summary.Problems.back());
        return false;
    }
    // Counted only once the record has been written.
    ++summary.Recovered;
    return true;
}
