// The texts of the password windows and of the passwords' cipher.
#pragma once

namespace SecurityTexts {
// Password windows and the cipher.
inline constexpr const char* kOk = "Ok";
inline constexpr const char* kPasswordProtection = "Password protection";
inline constexpr const char* kNewPassword = "New password";
inline constexpr const char* kNewPasswordConfirm = "New password confirm";
inline constexpr const char* kPassword = "Password";
inline constexpr const char* kConfirmationFailed = "Password Confirmartion failed";
inline constexpr const char* kInvalidBase64 = "Invalid Base64 Character";
inline constexpr const char* kInvalidFileFormat = "Invalid file format";
}  // namespace SecurityTexts
