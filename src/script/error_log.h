// The script error convention: "ERRORLOG.txt" in the engine's folder, a line
// per report, and a process-wide flag that halts the script after the current
// command text. Main thread only.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// Folder that holds "ERRORLOG.txt" (the game folder, or the per-user data
// folder when that is not writable; the shell decides).
void SetErrorLogFolder(const std::filesystem::path& folder);
std::filesystem::path ErrorLogPath();

// Appends a line (CP932 bytes) to the log; the first line since start-up or
// since ClearLoggedErrors starts the file anew. The line is kept in
// LoggedErrors even when the file cannot be written.
void WriteLogLine(std::string_view text);

// Sets the error flag and logs "[ERROR]:" followed by the message.
void ReportError(std::string_view message);

bool ErrorFlag();
void SetErrorFlag(bool on);

// Lines written since start-up or the last ClearLoggedErrors (game reset).
const std::vector<std::string>& LoggedErrors();
void ClearLoggedErrors();

// Optional listener told of every logged line (headless runs echo them to
// standard error). Empty to remove.
void SetLogLineListener(std::function<void(const std::string&)> listener);

}  // namespace kel
