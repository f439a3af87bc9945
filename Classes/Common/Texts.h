#pragma once

// Texts that many screens show; each screen's own texts stay beside the screen.
namespace texts {

constexpr const char* kWarning = "Warning";
constexpr const char* kNetworkError = "Network Error";
constexpr const char* kOk = "OK";
constexpr const char* kYes = "YES";
constexpr const char* kNo = "NO";
constexpr const char* kLater = "Later";  // the native alerts' way to put an offer off

}  // namespace texts
