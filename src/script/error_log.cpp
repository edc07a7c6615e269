#include "script/error_log.h"

#include <fstream>

namespace kel {

namespace {

struct ErrorLogState {
  std::filesystem::path folder = ".";
  bool flag = false;
  std::vector<std::string> lines;
  std::function<void(const std::string&)> listener;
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
  auto mode = std::ios::binary | (s.lines.empty() ? std::ios::trunc : std::ios::app);
  // A log that cannot be written loses the line on disk only; the engine goes on.
  std::ofstream out(ErrorLogPath(), mode);
  if (out) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.write("\r\n", 2);
  }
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
