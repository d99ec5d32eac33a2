/*
 * Decides when the database files are copied and records the date of each copy; the copying itself
 * is the injected function.
 */
#include "TDbBackupSchedule.h"

#include <QFileInfo>
#include <cmath>

#include "StorageTexts.h"
#include "TClock.h"
#include "TEventLog.h"
#include "TIniFile.h"
#include "TLiveSettings.h"

TDbBackupSchedule::TDbBackupSchedule(TLiveSettings& settings, TIniFile& ini, TDateTime& lastBackup,
                                     QString backupDir, std::function<void()> copy)
    : settings_(settings),
      ini_(ini),
      lastBackup_(lastBackup),
      backupDir_(std::move(backupDir)),
      copy_(std::move(copy)) {}

bool TDbBackupSchedule::CopyAtStart() {
    if (!settings_.chkBackupDb || QFileInfo::exists(backupDir_ + "/Calls.d")) return false;
    Copy();
    return true;
}

void TDbBackupSchedule::Tick() {
    if (!settings_.chkBackupDb) return;
    // The counter only advances while copying is enabled, and it is reset only after the 300th
    // tick.
    if (++ticks_ != kTicksPerLook) return;
    const TDateTime now = NowDateTime();
    // This counts whole days in either direction. A last copy at 10.0 and now at 12.7 give 2,
    // which triggers a copy when speBackupdb is 2 or less.
    const double days = std::trunc(std::fabs(now - lastBackup_));
    if (days >= settings_.speBackupdb) Copy();
    ticks_ = 0;
}

void TDbBackupSchedule::Copy() {
    // The date is stored at midnight, and it is written before the copy runs.
    lastBackup_ = std::floor(NowDateTime());
    ini_.WriteDateTime("Backup", "backupDate", lastBackup_);
    LogGeneral(StorageTexts::kBackupDatabaseFiles);
    if (copy_) copy_();
}
