// The texts of the alarms: their messages, the Alarms page's question, the alarm e-mail and its
// faults.
#pragma once

namespace AlarmsTexts {
// Alarms: the messages of the alarm types, the Alarms view's question and its answers.
inline constexpr const char* kHardwareAlarm = "Hardware failure detected";
inline constexpr const char* kHddFullAlarm = "Main storage medium is full";
inline constexpr const char* kOverTimeAlarm = "Recording reached maximum time on channel ";
inline constexpr const char* kSoftwareAlarm = "Software error: ";
inline constexpr const char* kOnChannel = " on channel ";
inline constexpr const char* kClearMessages = "  Clear Messages?  ";
inline constexpr const char* kYes = "Yes";
inline constexpr const char* kNo = "No";

// Alarm e-mail.
inline constexpr const char* kMailOverTimeSubject = "OverTime alarm";
inline constexpr const char* kMailOverTimeLine = "Recording reached maximum time on channel ";
inline constexpr const char* kMailSoftwareSubject = "Software error alarm";
inline constexpr const char* kMailSoftwareLine1 = "Software error occured. Please reset hardware";
inline constexpr const char* kMailSoftwareLine2 = "Software error";
inline constexpr const char* kMailHddFullSubject = "HDD full alarm";
inline constexpr const char* kMailHddFullLine1 =
    "Main storage medium is full. Please follow back-up procedure";
inline constexpr const char* kMailHddFullLine2 = "HDDD full alarm";
inline constexpr const char* kMailTestSubject = "Alarm test";
inline constexpr const char* kMailTestLine = "Test message";
inline constexpr const char* kMailReportedBy = "Reported by ";  // + the application title
inline constexpr const char* kMailTestCompleted = "      Test completed      ";
inline constexpr const char* kMailCannotConnect = "Can not connect to server";
inline constexpr const char* kMailCannotDisconnect = "Can not disconect from server";
// The mail fields, as the Alarms page names them, and the addresses the mail cannot carry.
inline constexpr const char* kMailServerField = "Server name";
inline constexpr const char* kMailUserIdField = "User ID";
inline constexpr const char* kMailRecipientField = "Recipient %1";
inline constexpr const char* kInvalidMailAddress =
    "%1 is not a valid e-mail address. An address may not contain \"<\", \">\", spaces or "
    "control characters: write it as name@example.org or as Name <name@example.org>.";
inline constexpr const char* kMailAddressLeftOut =
    "Alarm e-mail: %1 is not a valid address and is left out: %2";
inline constexpr const char* kMailSenderRefused =
    "Alarm e-mail not sent: %1 is not a valid address: %2";
inline constexpr const char* kMailNoRecipient = "Alarm e-mail not sent: no valid recipient";
// The previous batch is not on the backup medium: the alarm (at most once an hour), its mail's
// line and the status bar name the medium to insert ("%1": its label).
inline constexpr const char* kInsertBackupMedium =
    "Insert the backup medium \"%1\" and copy the backup area onto it";
}  // namespace AlarmsTexts
