/*
 * Plays a call's recording by reading pieces of its data chunk from a QFile, converting them to
 * PCM and writing them to TdeAudioOut, whose OnDone callback calls BufferDone for the next piece.
 * Play resolves the file on the main or backup medium and calls StartPlayback, which parses the
 * RIFF header, builds the convertor and output and primes them; StopPlayback tears all of it down.
 * position_ and size_ count bytes of the data chunk. EndIfDone stops once they meet and no buffer
 * is outstanding, and changes to view_ are announced through changed().
 */
#include "TPlayer.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <exception>

#include "AudioTexts.h"
#include "BrowsingTexts.h"
#include "DatabaseTexts.h"
#include "EAudioError.h"
#include "IWaveOutput.h"
#include "TLiveSettings.h"
#include "TMessages.h"
#include "TVolumeSpace.h"
#include "TdeAudioCodecs.h"
#include "TfmPelmorantDB.h"

TPlayer::TPlayer(TLiveSettings& settings, IWaveOutput& device, QObject* parent)
    : QObject(parent), settings_(settings), device_(device), out_(device) {
    out_.OnDone = [this] { BufferDone(); };
    out_.OnFailure = [this](const QString& reason) { Fail(reason); };
    UpdatePlayerButtons();
    UpdateTimeLabels();
}

TPlayer::~TPlayer() {
    // Cleared before StopPlayback, so closing the output here calls neither BufferDone nor Fail.
    out_.OnDone = nullptr;
    out_.OnFailure = nullptr;
    StopPlayback();
}

QString TPlayer::TimeText(qint64 bytes, qint64 bytesPerSecond) {
    if (bytesPerSecond <= 0) return BrowsingTexts::kZeroTime;
    // Halves go to the even second (the default rounding mode).
    const auto seconds = static_cast<qint64>(
        std::nearbyint(static_cast<double>(bytes) / static_cast<double>(bytesPerSecond)));
    // Wraps to a day and stays non-negative: 90061 seconds give 3661, shown "01:01:01". For
    // rounding, 5 bytes at 2 per second is 2.5, which gives 2.
    const qint64 ofDay = ((seconds % 86400) + 86400) % 86400;
    return QString("%1:%2:%3")
        .arg(ofDay / 3600, 2, 10, QChar('0'))
        .arg(ofDay / 60 % 60, 2, 10, QChar('0'))
        .arg(ofDay % 60, 2, 10, QChar('0'));
}

QString TPlayer::BackupRoot() const {
    const QStringList volumes = TVolumeSpace::Instance().Volumes();
    // cbxDrive1 indexes the volume list; any index out of range, -1 included, gives an empty root.
    const int i = settings_.cbxDrive1;
    return i >= 0 && i < volumes.size() ? volumes[i] : QString();
}

QString TPlayer::ReadMediumLabel() const {
    const QString root = BackupRoot();
    if (root.isEmpty()) return QString();
    QFile f(QDir(root).filePath(BrowsingTexts::kMediumLabelFile));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    return QString::fromUtf8(line);
}

void TPlayer::Play() {
    // Play while playing only shows the button pressed again.
    if (state_ == Playing) {
        view_.PlayDown = true;
        emit changed();
        return;
    }
    if (state_ == Paused) {
        try {
            // Resuming goes on with the chain already open; the file is not opened again.
            out_.Restart();
        } catch (const std::exception& e) {
            Fail(QString::fromUtf8(e.what()));
            return;
        }
        state_ = Playing;
        UpdatePlayerButtons();
        return;
    }
    const std::optional<Call> call = CurrentCall ? CurrentCall() : std::nullopt;
    if (!call) return;
    // A name that would lead out of its folder (a damaged or hostile table) is never opened,
    // on the main medium or on the backup medium.
    if (!TfmPelmorantDB::IsSafeFileName(call->FileName)) {
        ShowMessage(QString(BrowsingTexts::kUnsafeFileName).arg(call->FileName));
        return;
    }
    // Any medium other than the main one must be the backup medium, with a label that matches.
    if (call->MediumLabel != DatabaseTexts::kMainStorageMedium) {
        if (call->MediumLabel != ReadMediumLabel()) {
            ShowMessage(BrowsingTexts::kWrongMedium);
            return;
        }
        path_ = QDir(BackupRoot()).filePath(call->FileName);
    } else {
        // edtFolder is joined by plain concatenation, so it must already end with a separator.
        path_ = settings_.edtFolder + call->FileName;
    }
    description_ = call->Date + "  " + call->StartTime + "  " + call->Memo;
    try {
        // Starts at view_.Position, so a position set on the bar while stopped is where play
        // begins.
        StartPlayback(view_.Position);
    } catch (const std::exception& e) {
        Fail(QString::fromUtf8(e.what()));
        return;
    }
    // A missing file makes StartPlayback show its message and return without throwing, with the
    // state still Stopped.
    if (state_ != Playing) return;  // the file was not there
    view_.WaveVisible = true;
    UpdatePlayerButtons();
    // Ends at once if priming already reached the end and nothing is outstanding.
    EndIfDone();
}

void TPlayer::StartPlayback(qint64 position) {
    if (!QFileInfo::exists(path_)) {
        ShowMessage(BrowsingTexts::kFileNotFoundStart + ("\"" + path_ + "\"") +
                    BrowsingTexts::kFileNotFoundEnd);
        return;
    }
    view_.PositionEnabled = true;
    try {
        file_ = std::make_unique<QFile>(path_);
        if (!file_->open(QIODevice::ReadOnly))
            throw EAudioError(AudioTexts::kReadFile + path_.toStdString());
        QFile* f = file_.get();
        info_ = TdeRIFFAudioReader::Parse(
            static_cast<uint64_t>(f->size()), [f](uint64_t offset, std::span<uint8_t> into) {
                if (!f->seek(static_cast<qint64>(offset))) return size_t{0};
                const qint64 n = f->read(reinterpret_cast<char*>(into.data()),
                                         static_cast<qint64>(into.size()));
                return n > 0 ? static_cast<size_t>(n) : size_t{0};
            });
        const auto pcm = TdeAudioCodecs::SuggestPcm(info_.format);
        if (!pcm) throw EAudioError(AudioTexts::kConversionNotPossible);
        outputFormat_ = *pcm;
        convert_ = std::make_unique<TdeAudioConvertor>();
        convert_->SetInputFormat(info_.format);
        convert_->SetOutputFormat(outputFormat_);
        convert_->Subscribe([this](TdeAudioConvertor&, std::span<const uint8_t> block) {
            out_.Write(block);
            emit blockSent();
        });
        convert_->Open();
        size_ = static_cast<qint64>(info_.dataLength);
        out_.Open(outputFormat_);
        view_.Maximum = size_;
        // A seek past either end is clamped: with size_ 1000, -5 starts at 0 and 2000 at 1000.
        position_ = std::clamp<qint64>(position, 0, size_);
        finished_ = false;
        // A quarter of a second of the file's data; at least a block, whatever the header says.
        pieceSize_ = std::max<qint64>(std::max<qint64>(1, info_.format.BlockAlign()),
                                      info_.format.AvgBytesPerSec() / out_.BufferCount / 4);
        // Primes BufferCount + 1 pieces (i runs 0..BufferCount); each later piece comes from
        // BufferDone.
        for (int i = 0; i <= out_.BufferCount; ++i) FeedPiece();
    } catch (...) {
        // Any failure tears the partial chain down and rethrows, so the caller's Fail shows the
        // reason.
        StopPlayback();
        throw;
    }
    state_ = Playing;
    UpdateTimeLabels();
}

void TPlayer::StopPlayback() {
    try {
        // Close errors are swallowed, so the rest of the teardown still runs and the destructor
        // does not throw from here.
        out_.Close();
    } catch (const std::exception&) {
    }
    if (convert_) convert_->Close();
    convert_.reset();
    file_.reset();
    state_ = Stopped;
    UpdateTimeLabels();
}

void TPlayer::FeedPiece() {
    qint64 piece = pieceSize_;
    // The last piece takes the remainder: with pieces of 1000 and 1500 bytes left, one 1500-byte
    // piece is read, not 1000 and then 500.
    if (size_ - position_ < 2 * pieceSize_) piece = std::max<qint64>(0, size_ - position_);
    // The bar is not moved while the user holds it.
    if (!holdingBar_) view_.Position = position_;
    lastPiece_ = piece;
    if (piece > 0) {
        QByteArray bytes;
        // A failed seek leaves bytes empty, and the next line then ends the data at position_.
        if (file_->seek(static_cast<qint64>(info_.dataOffset) + position_)) bytes = file_->read(piece);
        // A file that ends sooner than it said ends the data there.
        if (bytes.size() < piece) size_ = position_ + bytes.size();
        position_ += bytes.size();
        if (!bytes.isEmpty())
            convert_->Convert(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                        static_cast<size_t>(bytes.size())));
    }
    // The data has ended: what the output still holds back goes to the device, and it plays
    // out to the end.
    if (position_ >= size_ && !finished_) {
        // finished_ makes Finish happen once per chain; StartPlayback resets it.
        finished_ = true;
        out_.Finish();
    }
}

void TPlayer::BufferDone() {
    // Buffers reported after a stop are ignored.
    if (state_ == Stopped) return;
    if (position_ < size_) {
        try {
            FeedPiece();
        } catch (const std::exception& e) {
            Fail(QString::fromUtf8(e.what()));
            return;
        }
    }
    EndIfDone();
}

void TPlayer::EndIfDone() {
    // Played to the end: the last buffer sent has come back (or the end gave nothing to send).
    if (state_ == Stopped || position_ < size_ || out_.Outstanding() > 0) return;
    // Resets the bar so that the next Play starts from the beginning.
    view_.Position = 0;
    Stop();
}

void TPlayer::Stop() {
    view_.PositionEnabled = false;
    StopPlayback();
    view_.Position = 0;
    view_.WaveVisible = false;
    UpdatePlayerButtons();
    emit stopped();
}

void TPlayer::Pause() {
    switch (state_) {
        case Paused:
            view_.PauseDown = true;
            break;
        case Stopped:
            view_.PauseDown = false;
            break;
        case Playing:
            try {
                out_.Pause();
            } catch (const std::exception& e) {
                Fail(QString::fromUtf8(e.what()));
                return;
            }
            state_ = Paused;
            UpdatePlayerButtons();
            break;
    }
    // In every state the position bar ends up disabled.
    view_.PositionEnabled = false;
    emit changed();
}

void TPlayer::Seek(qint64 position) {
    if (state_ != Playing) return;
    // Keeps Total and Description through the stop and restart, since StopPlayback's label update
    // would clear them.
    keepLabels_ = true;
    StopPlayback();  // the output drops what it held: nothing is left to come back
    try {
        StartPlayback(position);
    } catch (const std::exception& e) {
        keepLabels_ = false;
        Fail(QString::fromUtf8(e.what()));
        return;
    }
    keepLabels_ = false;
    if (state_ != Playing) {  // the file has gone meanwhile
        Stop();
        return;
    }
    UpdateTimeLabels();
    EndIfDone();
}

void TPlayer::ToStart() { Seek(0); }

void TPlayer::ToEnd() {
    // Rounds down to a multiple of 1024: with size_ 10500, it seeks to 10240.
    if (state_ == Playing) Seek(size_ - size_ % 1024);
}

void TPlayer::Rewind() {
    if (state_ != Playing) return;
    const qint64 ba = std::max<qint64>(1, info_.format.BlockAlign());
    qint64 step = size_ / 30;
    // Example: size_ 30000 gives a step of 1000; with a last piece of 600, 1000 is under 1200, so
    // the step becomes 2400 before being trimmed to the block alignment.
    if (step < 2 * lastPiece_) step = 4 * lastPiece_;
    step -= step % ba;
    // Tests the bar's position but steps back from the data position aligned down. Within one step
    // of the start, it goes to 0.
    const qint64 to = view_.Position - step > 0 ? (position_ - position_ % ba) - step : 0;
    Seek(std::max<qint64>(0, to));
}

void TPlayer::FastForward() {
    if (state_ != Playing) return;
    const qint64 ba = std::max<qint64>(1, info_.format.BlockAlign());
    qint64 step = size_ / 30;
    step -= step % ba;
    // Tests the bar's position but steps on from the data position aligned down. Within one step
    // of the end, it goes to size_.
    const qint64 to = view_.Position + step <= size_ ? (position_ - position_ % ba) + step : size_;
    Seek(std::min(to, size_));
}

void TPlayer::PositionPressed() {
    holdingBar_ = true;
    if (FocusGrid) FocusGrid();
}

void TPlayer::PositionReleased(qint64 position) {
    holdingBar_ = false;
    if (state_ == Playing) {
        const qint64 ba = std::max<qint64>(1, info_.format.BlockAlign());
        // Aligned down to a block: with BlockAlign 4, 1003 gives 1000.
        Seek(position - position % ba);
    } else {
        view_.Position = position;
    }
    if (FocusGrid) FocusGrid();
}

void TPlayer::SetVolume(int position) {
    if (!device_.HasVolumeControl()) return;
    const int p = std::clamp(position, 0, 16);
    // Position 16 gives 1.0 and 1 gives about 0.0625; 0 is silence.
    device_.SetVolume(p == 0 ? 0.0 : (p * 4096.0 - 1) / 65535.0);
}

void TPlayer::UpdatePlayerButtons() {
    switch (state_) {
        case Stopped:
            view_.PlayDown = false;
            view_.PauseDown = false;
            view_.Pause = true;
            view_.Stop = true;
            view_.Seek = false;  // seeks work while playing only
            break;
        case Playing:
            view_.PlayDown = true;
            view_.PauseDown = false;
            view_.Pause = view_.Stop = view_.Seek = true;
            view_.PositionEnabled = true;
            break;
        case Paused:
            view_.PlayDown = false;
            view_.PauseDown = true;
            view_.Pause = true;
            // Paused leaves Stop and PositionEnabled as the previous state left them.
            view_.Seek = false;
            break;
    }
    emit changed();
}

void TPlayer::UpdateTimeLabels() {
    switch (state_) {
        case Stopped:
            view_.Elapsed = BrowsingTexts::kZeroTime;
            // During a seek, only Elapsed is reset.
            if (!keepLabels_) {
                view_.Total = QString(BrowsingTexts::kTotalTime) + BrowsingTexts::kZeroTime;
                view_.Description.clear();
            }
            break;
        case Playing: {
            const qint64 rate = info_.format.AvgBytesPerSec();
            view_.Elapsed = TimeText(position_, rate);
            if (!keepLabels_) {
                view_.Total = BrowsingTexts::kTotalTime + TimeText(size_, rate);
                view_.Description = description_;
            }
            break;
        }
        case Paused:
            // While paused, the labels are frozen and changed() is not emitted for them.
            return;
    }
    emit changed();
}

void TPlayer::Fail(const QString& message) {
    // Stops first, so the panel already shows the stopped state when the message is shown.
    Stop();
    ShowMessage(message);
}
