// The texts of the storage runs (recycling and backup), their start-up repair and the copies of
// the database files.
#pragma once

namespace StorageTexts {
// The copies of the database files.
inline constexpr const char* kBackupDatabaseFiles = "backup database files";
// Storage runs.
inline constexpr const char* kThreadId = "thread  id->";
inline constexpr const char* kMainStorageSize = "Main storage size  ";
inline constexpr const char* kRecycleDiskSize = "recycle disk size  ";
inline constexpr const char* kRecycleDiskCompleted = "recycle disk completed";
inline constexpr const char* kToBeDeleted = "to be deleted";
inline constexpr const char* kDeletingBackupArea = "Deleting files in backup area...";
inline constexpr const char* kErrorCreating = "Error creating ";
inline constexpr const char* kLabelFile = "label.txt";
inline constexpr const char* kBackupSize = "bakcupSize  ";
inline constexpr const char* kErrorMovingFile = "error moving file ";
inline constexpr const char* kMovingTo = " to ";
inline constexpr const char* kFileDoesNotExist = "file does not exists ";
inline constexpr const char* kBackupCompleted = "backup completed";
// A file of the previous batch that is not on the backup medium: the area is kept as it is.
inline constexpr const char* kBackupAreaNotCopied = "backup area not copied to medium: ";
inline constexpr const char* kBackupMediumBack = "The backup medium is back: backing up again";
// A recording that could not be deleted keeps its call record.
inline constexpr const char* kErrorDeletingFile = "error deleting file ";
// The start-up check of what an interrupted run left (each followed by the number of calls).
inline constexpr const char* kRepairBackToMain =
    "Interrupted backup: calls whose recordings were not moved, back on the main storage medium: ";
inline constexpr const char* kRepairDeletionsFinished =
    "Interrupted recycling: calls whose recordings were deleted, removed: ";
inline constexpr const char* kRepairUnmarked =
    "Interrupted recycling: calls whose recordings were not deleted, kept: ";
inline constexpr const char* kRepairFailed =
    "The calls of an interrupted storage run could not be saved: ";
}  // namespace StorageTexts
