#include "script/error_log.h"

#include "text/cp932.h"

namespace kel {

std::filesystem::path ErrorLog::Path() const {
  return folder_.empty() ? std::filesystem::path() : folder_ / "ERRORLOG.txt";
}

void ErrorLog::WriteLine(std::string_view text) {
  std::string kept;
  if (text.size() > kMaxLineBytes) {
    kept = text.substr(0, text::CharBoundaryAtOrBefore(text, kMaxLineBytes - kCutMark.size()));
    kept += kCutMark;
  } else {
    kept = text;
  }
  if (fs_ && !folder_.empty()) {
    // A log that cannot be written loses the line on disk only; the engine
    // goes on. A link shipped in the log's place is replaced, never written
    // through.
    std::string line = kept;
    line += "\r\n";
    fs_->AppendToFile(
        Path(), std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(line.data()), line.size()),
        lines_.empty());
  }
  lines_.push_back(std::move(kept));
  if (listener_) listener_(lines_.back());
}

void ErrorLog::Report(std::string_view message) {
  flag_ = true;
  std::string line = "[ERROR]:";
  line += message;
  WriteLine(line);
}

}  // namespace kel
