/*
 * Starts and ends the two storage runs and follows the backup medium. Each run object is stored in
 * its slot before its worker thread starts. The thread's final callback queues Ended on the main
 * thread. Ended reads a backup run's findings, destroys the object, which joins its thread, and
 * clears the slot. It then passes those findings to FollowMedium, which keeps neededLabel_ and the
 * time of the last medium alarm.
 */
#include "TStorageRuns.h"

#include <cmath>

#include "AlarmsTexts.h"
#include "StorageTexts.h"
#include "TAlarmQueue.h"
#include "TClock.h"
#include "TEventLog.h"
#include "TLiveSettings.h"
#include "TVolumeSpace.h"
#include "Tbackup.h"
#include "TfmPelmorantDB.h"
#include "TrecycleHdd.h"

TStorageRuns::TStorageRuns(TfmPelmorantDB& db, TLiveSettings& settings, TPelmGlobals& globals,
                           TChannelTable& channels, QObject* parent)
    : QObject(parent), db_(db), settings_(settings), globals_(globals), channels_(channels) {
    // Looks up cbxDrive1 in the sorted volume list at each call. With volumes {"/", "/media/usb"},
    // index 1 gives "/media/usb", while -1 or 2 give an empty string.
    BackupRoot = [this] {
        const QStringList volumes = TVolumeSpace::Instance().Volumes();
        const int i = settings_.cbxDrive1;
        return i >= 0 && i < volumes.size() ? volumes[i] : QString();
    };
}

TStorageRuns::~TStorageRuns() {
    Shutdown();
}

void TStorageRuns::StartRecycleRun() {
    if (recycle_ || shutDown_) return;
    Start(recycle_,
          std::make_unique<TrecycleHdd>(TStorageRun::Context{
              steps_, db_, settings_, globals_, channels_, MarkPauseMs, WalkPauseMs, BackupRoot}));
}

void TStorageRuns::StartBackupRun() {
    if (backup_ || shutDown_) return;
    Start(backup_,
          std::make_unique<Tbackup>(TStorageRun::Context{
              steps_, db_, settings_, globals_, channels_, MarkPauseMs, WalkPauseMs, BackupRoot}));
}

void TStorageRuns::Start(std::unique_ptr<TStorageRun>& slot, std::unique_ptr<TStorageRun> run) {
    slot = std::move(run);
    // The raw pointer only identifies the run when its end arrives. Ended dereferences it only
    // after it has matched a live slot.
    TStorageRun* started = slot.get();
    // The thread's last act hands the end of the run to the main thread.
    started->Start([this, started] {
        // Queued, so Ended runs on this object's thread and not on the worker that calls this
        // callback.
        QMetaObject::invokeMethod(
            this, [this, started] { Ended(started); }, Qt::QueuedConnection);
    });
}

void TStorageRuns::Ended(TStorageRun* run) {
    if (run == recycle_.get()) {
        recycle_.reset();
    } else if (run == backup_.get()) {
        // The run's findings were written before its end was handed over.
        const auto* backup = static_cast<const Tbackup*>(run);
        // These are copied before backup_.reset(), which destroys the run object they come from.
        const bool missing = backup->MediumMissing();
        const QString label = backup->NeededLabel(), file = backup->MissingFile();
        backup_.reset();
        FollowMedium(missing, label, file);
    } else {
        return;  // already joined by Shutdown
    }
    // The runs' cursor is closed when neither of them walks it any more.
    if (!recycle_ && !backup_) db_.Calls().CloseWalk();
    emit runEnded();
}

void TStorageRuns::Shutdown() {
    shutDown_ = true;
    // Record steps are refused before the resets join the threads, since the main thread that runs
    // those steps is blocked while it joins.
    steps_.Cancel();
    recycle_.reset();
    backup_.reset();
}

void TStorageRuns::FollowMedium(bool missing, const QString& label, const QString& file) {
    if (!missing) {
        if (neededLabel_.isNull()) return;
        neededLabel_ = QString();
        LogGeneral(StorageTexts::kBackupMediumBack);
        emit mediumStateChanged(neededLabel_);
        return;
    }
    const double now = NowDateTime();
    const bool waiting = !neededLabel_.isNull();
    const QString text = QString(AlarmsTexts::kInsertBackupMedium).arg(label);
    if (!waiting || label != neededLabel_ ||
        std::llround((now - lastMediumAlarm_) * 86400.0) >= 3600) {
        lastMediumAlarm_ = now;
        LogGeneral(text);
        QueueThreadAlarm(text + " (" + file + ")");
        emit mediumNeeded(label);
    }
    if (!waiting || label != neededLabel_) {
        // A null label would read as not waiting, so a batch without a label is waited for under
        // the empty string instead.
        neededLabel_ = label.isNull() ? QString("") : label;
        emit mediumStateChanged(neededLabel_);
    }
}
