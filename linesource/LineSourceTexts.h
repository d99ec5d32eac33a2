// The texts of the line sources: what they log, the choice of a source, and the developer's Tests
// window.
#pragma once

namespace LineSourceTexts {
// Texts ending in ": " are prefixes; the adapter code appends a reason, a number or a detail to
// those it uses.
inline constexpr const char* kLineSource = "Line source: ";
inline constexpr const char* kSimulatorSource = "Simulator";
// Returned by TLineAdapterSource::Name.
inline constexpr const char* kAdapterSource = "Telephone line adapter";
inline constexpr const char* kBadLineSource =
    "Unknown line source (use simulator, adapter or softphone): ";
// Logged on the channel when a detected call starts; its partner is the stop text passed to
// EndRecording when the call ends.
inline constexpr const char* kLineStart = "Line start recording";
inline constexpr const char* kLineStop = "Line stop recording";
// The same pair for recordings started and ended with the Record button.
inline constexpr const char* kOnDemandStart = "On demand start recording";
inline constexpr const char* kOnDemandStop = "On demand stop recording";
// Filled with QString::arg: %1 takes the device name, %2 the input's channel count.
inline constexpr const char* kLineInput = "Line input: %1, %2 line(s)";
// Logged on each open of an input with fewer than two channels.
inline constexpr const char* kMonoLineInput = "The line input is mono: only channel 0 is heard";
inline constexpr const char* kLineInputLost = "Line input lost: ";
inline constexpr const char* kLineInputRetry = "Trying the line input again";
// Followed by the exception text; every failed retry logs it again.
inline constexpr const char* kLineInputFailed = "Line input not available: ";
// Followed by the number and, when there is a name, a space and the name.
inline constexpr const char* kCallerId = "Caller ID: ";
// Followed by the detector's detail text.
inline constexpr const char* kBadCallerId = "Caller ID ignored: ";
inline constexpr const char* kSoftphoneSource = "Softphone";
inline constexpr const char* kSoftphoneStart = "Softphone start recording: ";
inline constexpr const char* kSoftphoneStop = "Softphone stop recording";
inline constexpr const char* kSoftphoneNoChannel = "No channel free for the call of ";
inline constexpr const char* kSoundServerConnected = "Sound server connected";
inline constexpr const char* kSoundServerMissing = "No sound server: ";
inline constexpr const char* kSoundServerLost = "Sound server lost: ";
inline constexpr const char* kSoundServerRetry = "Connecting to the sound server again";
inline constexpr const char* kNoSoundServer = "the sound server cannot be reached";
// The developer's Tests window.
inline constexpr const char* kTestsCaption = "Tests";
inline constexpr const char* kStartSimulation = "Start simulation";
inline constexpr const char* kStopSimulation = "Stop simulation";
inline constexpr const char* kSeconds = "(sec)";
inline constexpr const char* kTestRecycle = "Delete 30% of files when storage medium is full";
inline constexpr const char* kTestBackup = "Transfer files to backup area";
inline constexpr const char* kTestResetLabels = "Reset database  medium label to default";
inline constexpr const char* kTestOk = "ok";
inline constexpr const char* kOperationCompleted = "Operation completed";
}  // namespace LineSourceTexts
