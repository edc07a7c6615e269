#include "script/error_log.h"

#include "platform/disk_file_system.h"

namespace kel {

namespace {

struct ErrorLogState {
  std::filesystem::path folder = ".";
  bool flag = false;
  std::vector<std::string> lines;
  std::function<void(const std::string&)> listener;
  platform::DiskFileSystem disk;
};

ErrorLogState& State() {
  static ErrorLogState s;
  return s;
}

}  // namespace

void SetErrorLogFolder(const std::filesystem::path& folder) { State().folder = folder; }

std::filesystem::path ErrorLogPath() { return State().folder / "ERRORLOG.txt"; }

void WriteLogLine(std::string_view text) {
  auto& s = State();
  // A log that cannot be written loses the line on disk only; the engine goes
  // on. A link shipped in the log's place is replaced, never written through.
  std::string line(text);
  line += "\r\n";
  s.disk.AppendToFile(
      ErrorLogPath(),
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(line.data()), line.size()),
      s.lines.empty());
  s.lines.emplace_back(text);
  if (s.listener) s.listener(s.lines.back());
}

void ReportError(std::string_view message) {
  State().flag = true;
  std::string line = "[ERROR]:";
  line += message;
  WriteLogLine(line);
}

bool ErrorFlag() { return State().flag; }
void SetErrorFlag(bool on) { State().flag = on; }
const std::vector<std::string>& LoggedErrors() { return State().lines; }
void ClearLoggedErrors() { State().lines.clear(); }

void SetLogLineListener(std::function<void(const std::string&)> listener) {
  State().listener = std::move(listener);
}

}  // namespace kel
