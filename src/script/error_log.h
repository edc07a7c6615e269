// The script error convention: "ERRORLOG.txt" in the engine's folder, a line
// per report, and the engine's error flag that halts the script after the
// current command text. One log per engine (its script context holds it).
// Main thread only.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kel {

class ErrorLog {
 public:
  // A line longer than this (a message quoting a command text of megabytes)
  // is cut on a character boundary and ends in kCutMark instead.
  static constexpr size_t kMaxLineBytes = 400;
  static constexpr std::string_view kCutMark = "\x81\x63";  // "…" in CP932

  // The file is written through fs; without one the log keeps its lines in
  // memory only.
  explicit ErrorLog(platform::FileSystem* fs = nullptr) : fs_(fs) {}
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  // Folder that holds "ERRORLOG.txt" (the game folder, or the per-user data
  // folder when that is not writable; the shell decides). Without one (the
  // default) lines are kept but no file is written.
  void SetFolder(const std::filesystem::path& folder) { folder_ = folder; }
  // The log file; empty without a folder.
  std::filesystem::path Path() const;

  // Appends a line (CP932 bytes) to the log, cut to kMaxLineBytes; the first
  // line since start-up or since Clear starts the file anew. The line is kept
  // in Lines even when the file cannot be written.
  void WriteLine(std::string_view text);
  // Sets the error flag and logs "[ERROR]:" followed by the message.
  void Report(std::string_view message);

  bool Flag() const { return flag_; }
  void SetFlag(bool on) { flag_ = on; }

  // Lines written since start-up or the last Clear (game reset).
  const std::vector<std::string>& Lines() const { return lines_; }
  void Clear() { lines_.clear(); }

  // Optional listener told of every logged line (headless runs echo them to
  // standard error). Empty to remove.
  void SetListener(std::function<void(const std::string&)> listener) {
    listener_ = std::move(listener);
  }

 private:
  platform::FileSystem* fs_;
  std::filesystem::path folder_;
  bool flag_ = false;
  std::vector<std::string> lines_;
  std::function<void(const std::string&)> listener_;
};

}  // namespace kel
