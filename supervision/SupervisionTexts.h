// The texts the configuration, the schedule and the password windows show and log.
#pragma once

namespace SupervisionTexts {
// The copies of the database files.
inline constexpr const char* kBackupDatabaseFiles = "backup database files";
// Configuration window and its pages.
inline constexpr const char* kConfigCaption = "Configuration";
// The tab captions carry their padding spaces inside the text, so the space shown around each
// caption changes only by editing these strings; kTabBackup has none.
inline constexpr const char* kTabChannels = "   Channels   ";
inline constexpr const char* kTabGeneral = "   General settings   ";
inline constexpr const char* kTabAlarms = "   Alarms   ";
inline constexpr const char* kTabSchedule = "   Schedule   ";
inline constexpr const char* kTabBackup = "Medium mangagement";
inline constexpr const char* kTabStorage = "   Storage   ";
inline constexpr const char* kTabFilters = "   Filters     ";
inline constexpr const char* kTabSecurity = "  Security  ";
inline constexpr const char* kOk = "Ok";
inline constexpr const char* kCancel = "Cancel";
// Ends in a space, so whatever is appended after it reads as a separate word.
inline constexpr const char* kChannelItem = "channel ";
inline constexpr const char* kDemoChannel = "Demo channel";
inline constexpr const char* kLinesGroup = "Lines";
inline constexpr const char* kLineSourceCaption = "Line source";
// One text for each line source, each shown exactly as written.
inline constexpr const char* kLineSourceSimulator = "Simulator";
inline constexpr const char* kLineSourceAdapter = "Telephone line adapter";
inline constexpr const char* kLineSourceSoftphone = "Softphone";
inline constexpr const char* kCallProgramsCaption = "Programs that make calls";
inline constexpr const char* kNeverRecordedCaption = "Programs never recorded";
inline constexpr const char* kVoiceThresholdCaption = "Voice threshold";
inline constexpr const char* kHangUpTimeCaption = "Hang-up time";
inline constexpr const char* kValueOutOfLimits = "Value out of limits";
// This and kMinimumSetTo repeat kValueOutOfLimits at their start and end in a space, ready for the
// limit to be appended.
inline constexpr const char* kMaximumSetTo = "Value out of limits. Maximum value is set to ";
inline constexpr const char* kMinimumSetTo = "Value out of limits. Minimum value is set to ";
// This and kFreeSpace end in a space for the figure that follows them. kMbSuffix starts with a
// space so it can follow a number directly.
inline constexpr const char* kUsedSpace = "Used space ";
inline constexpr const char* kFreeSpace = "Free space ";
inline constexpr const char* kMbSuffix = " Mb";
// Shorter texts for the same two quantities as kUsedSpace and kFreeSpace, with no figure after
// them.
inline constexpr const char* kFreeDisk = "Free disk";
inline constexpr const char* kUsedDisk = "Used disk";
inline constexpr const char* kSelectFolder = "Select folder";
inline constexpr const char* kLoadAtStartup = "Load at OS start-up";
inline constexpr const char* kCreateNodesPerDate = "Create nodes per date";
inline constexpr const char* kSaveCallerName = "Save caller's name in memo field";
inline constexpr const char* kTrimLeadingDigits = "Trim leading digits";
// Padded with spaces on both sides, like the tab captions.
inline constexpr const char* kExportDataFormat = "  Export data format  ";
inline constexpr const char* kAudioAlarmGroup = "Audio alarm";
inline constexpr const char* kEnable = "Enable";
inline constexpr const char* kBeepFor = "Beep for";
// Same wording as kTestRecycle below. The two are separate constants, so changing one leaves the
// other as it is.
inline constexpr const char* kRecycleHdd = "Delete 30% of files when storage medium is full";
// The sentence stops at "every", before the interval it names.
inline constexpr const char* kKeepDbCopy = "Keep a copy of database files every";
inline constexpr const char* kPasswordsGroup = "  Passwords  ";
// Ends in a space, unlike kAccess and kChange.
inline constexpr const char* kAdministrator = "Administrator ";
inline constexpr const char* kAccess = "Access";
inline constexpr const char* kChange = "Change";

// Event log lines.
inline constexpr const char* kProgramOnStartup = "program on startup";
inline constexpr const char* kProgramRemovedFromStartup = "program removed from startup";
// This and the following lines ending in ": " take a reason appended after the colon.
inline constexpr const char* kStartupNotRegistered = "program could not be put on startup: ";
inline constexpr const char* kStartupNotRemoved = "program could not be removed from startup: ";
inline constexpr const char* kAdminPasswordUnreadable =
    "Administrator password could not be read and is off: ";
inline constexpr const char* kAccessPasswordUnreadable =
    "Access password could not be read and is off: ";
// Also ends in ": ", for the reason the settings were not saved.
inline constexpr const char* kSettingsNotSaved = "Settings could not be saved: ";

// Password windows and the cipher.
inline constexpr const char* kPasswordProtection = "Password protection";
inline constexpr const char* kNewPassword = "New password";
inline constexpr const char* kNewPasswordConfirm = "New password confirm";
inline constexpr const char* kPassword = "Password";
// The text for a new password whose two entries do not match.
inline constexpr const char* kConfirmationFailed = "Password Confirmartion failed";
// This and kInvalidFileFormat are the cipher's error texts.
inline constexpr const char* kInvalidBase64 = "Invalid Base64 Character";
inline constexpr const char* kInvalidFileFormat = "Invalid file format";

// Schedule page.
inline constexpr const char* kDay = "Day";
inline constexpr const char* kStartTime = "Start time";
inline constexpr const char* kStopTime = "Stop time";
// The schedule's text for a full day, beside the Start time and Stop time texts.
inline constexpr const char* kFullDay = "24 hours";
// Alarms: the messages of the alarm types, the Alarms view's question and its answers.
inline constexpr const char* kHardwareAlarm = "Hardware failure detected";
inline constexpr const char* kHddFullAlarm = "Main storage medium is full";
// Ends in a space, with the channel appended after it. kMailOverTimeLine has the same wording but
// is a separate constant.
inline constexpr const char* kOverTimeAlarm = "Recording reached maximum time on channel ";
// Ends in ": ", so the error's detail follows it.
inline constexpr const char* kSoftwareAlarm = "Software error: ";
// Spaces on both sides, so it can sit between a message and a channel.
inline constexpr const char* kOnChannel = " on channel ";
// Padded with spaces inside the text, like the captions above.
inline constexpr const char* kClearMessages = "  Clear Messages?  ";
inline constexpr const char* kYes = "Yes";
inline constexpr const char* kNo = "No";

// Alarm e-mail.
inline constexpr const char* kMailOverTimeSubject = "OverTime alarm";
inline constexpr const char* kMailOverTimeLine = "Recording reached maximum time on channel ";
inline constexpr const char* kMailSoftwareSubject = "Software error alarm";
// First line of the software error mail; kMailSoftwareLine2 is its second.
inline constexpr const char* kMailSoftwareLine1 = "Software error occured. Please reset hardware";
inline constexpr const char* kMailSoftwareLine2 = "Software error";
inline constexpr const char* kMailHddFullSubject = "HDD full alarm";
// First line of the full-storage mail; kMailHddFullLine2 is its second line, and
// kMailHddFullSubject is its subject.
inline constexpr const char* kMailHddFullLine1 =
    "Main storage medium is full. Please follow back-up procedure";
inline constexpr const char* kMailHddFullLine2 = "HDDD full alarm";
inline constexpr const char* kMailTestSubject = "Alarm test";
inline constexpr const char* kMailTestLine = "Test message";
inline constexpr const char* kMailReportedBy = "Reported by ";  // + the application title
// Padded with spaces inside the text.
inline constexpr const char* kMailTestCompleted = "      Test completed      ";
// This and kMailCannotDisconnect are the texts for the mail server connection failing.
inline constexpr const char* kMailCannotConnect = "Can not connect to server";
inline constexpr const char* kMailCannotDisconnect = "Can not disconect from server";
// The mail fields, as the Alarms page names them, and the addresses the mail cannot carry.
inline constexpr const char* kMailServerField = "Server name";
inline constexpr const char* kMailUserIdField = "User ID";
// %1 is a QString::arg-style marker, so the text can be repeated for each recipient.
inline constexpr const char* kMailRecipientField = "Recipient %1";
// %1 stands for the rejected address; the rest of the text states the forms the field accepts.
inline constexpr const char* kInvalidMailAddress =
    "%1 is not a valid e-mail address. An address may not contain \"<\", \">\", spaces or "
    "control characters: write it as name@example.org or as Name <name@example.org>.";
// %1 stands for the address and %2 for the text after the colon.
inline constexpr const char* kMailAddressLeftOut =
    "Alarm e-mail: %1 is not a valid address and is left out: %2";
// Same marker layout as kMailAddressLeftOut, for the sender address.
inline constexpr const char* kMailSenderRefused =
    "Alarm e-mail not sent: %1 is not a valid address: %2";
inline constexpr const char* kMailNoRecipient = "Alarm e-mail not sent: no valid recipient";
// The developer's Tests window.
inline constexpr const char* kTestsCaption = "Tests";
inline constexpr const char* kStartSimulation = "Start simulation";
inline constexpr const char* kStopSimulation = "Stop simulation";
inline constexpr const char* kSeconds = "(sec)";
// Same wording as kRecycleHdd above, as its own constant.
inline constexpr const char* kTestRecycle = "Delete 30% of files when storage medium is full";
// The Tests window's text for the backup run.
inline constexpr const char* kTestBackup = "Transfer files to backup area";
inline constexpr const char* kTestResetLabels = "Reset database  medium label to default";
inline constexpr const char* kTestOk = "ok";
inline constexpr const char* kOperationCompleted = "Operation completed";

// Storage runs.
inline constexpr const char* kThreadId = "thread  id->";
// This line and the next end in two spaces, before the figure appended to them.
inline constexpr const char* kMainStorageSize = "Main storage size  ";
inline constexpr const char* kRecycleDiskSize = "recycle disk size  ";
inline constexpr const char* kRecycleDiskCompleted = "recycle disk completed";
// Has no trailing space or colon, so nothing is appended to it.
inline constexpr const char* kToBeDeleted = "to be deleted";
inline constexpr const char* kDeletingBackupArea = "Deleting files in backup area...";
// Ends in a space, with the path that could not be created appended after it.
inline constexpr const char* kErrorCreating = "Error creating ";
// A file name rather than a message.
inline constexpr const char* kLabelFile = "label.txt";
inline constexpr const char* kBackupSize = "bakcupSize  ";
// Ends in a space. kErrorMovingFile, the source path, kMovingTo and the target folder read as one
// sentence.
inline constexpr const char* kErrorMovingFile = "error moving file ";
inline constexpr const char* kMovingTo = " to ";
// Ends in a space, with the missing path appended.
inline constexpr const char* kFileDoesNotExist = "file does not exists ";
inline constexpr const char* kBackupCompleted = "backup completed";
// A file of the previous batch that is not on the backup medium: the area is kept as it is.
inline constexpr const char* kBackupAreaNotCopied = "backup area not copied to medium: ";
// The previous batch is not on the backup medium: the alarm (at most once an hour), its mail's
// line and the status bar name the medium to insert ("%1": its label).
inline constexpr const char* kInsertBackupMedium =
    "Insert the backup medium \"%1\" and copy the backup area onto it";
// The text for when the awaited medium is found again and backups go on.
inline constexpr const char* kBackupMediumBack = "The backup medium is back: backing up again";
// A recording that could not be deleted keeps its call record.
inline constexpr const char* kErrorDeletingFile = "error deleting file ";
// The start-up check of what an interrupted run left (each followed by the number of calls).
inline constexpr const char* kRepairBackToMain =
    "Interrupted backup: calls whose recordings were not moved, back on the main storage medium: ";
// Like kRepairBackToMain, this and kRepairUnmarked end in ": " before the number of calls.
inline constexpr const char* kRepairDeletionsFinished =
    "Interrupted recycling: calls whose recordings were deleted, removed: ";
inline constexpr const char* kRepairUnmarked =
    "Interrupted recycling: calls whose recordings were not deleted, kept: ";
// Ends in ": ", with the reason the save failed appended after it.
inline constexpr const char* kRepairFailed = "The calls of an interrupted storage run could not be saved: ";
}  // namespace SupervisionTexts
