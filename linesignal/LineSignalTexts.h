// The texts of the line signals: how a call ended, and why a caller-ID message was refused.
#pragma once

namespace LineSignalTexts {
// How a call ended (TLineEvent::Detail of CallEnded).
inline constexpr const char* kEndQuiet = "quiet";
inline constexpr const char* kEndBusyTone = "busy tone";
inline constexpr const char* kEndReorderTone = "reorder tone";
inline constexpr const char* kEndDialTone = "dial tone";
// Why a caller-ID message was refused (TLineEvent::Detail of BadCallerId).
inline constexpr const char* kBadChecksum = "wrong checksum";
inline constexpr const char* kTooShort = "message too short";
inline constexpr const char* kLengthOverrun = "message shorter than its length byte says";
inline constexpr const char* kTrailingBytes = "bytes after the checksum";
inline constexpr const char* kUnknownType = "not a caller-ID message type";
inline constexpr const char* kNoNumber = "no number";
inline constexpr const char* kParameterOverrun = "a parameter runs past the message end";
inline constexpr const char* kCutShort = "transmission cut short";
inline constexpr const char* kFramingError = "framing error in the transmission";
inline constexpr const char* kNoMessage = "channel seizure without a message";
inline constexpr const char* kNoStartDigit = "no start digit";
inline constexpr const char* kNoEndDigit = "no end digit";
inline constexpr const char* kBadDigit = "a digit out of place";
inline constexpr const char* kUnknownAbsence = "unknown absence code";
}  // namespace LineSignalTexts
