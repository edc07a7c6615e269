#include "objects/file_io.h"

#include "storage/game_files.h"
#include "text/cp932.h"
#include "text/split.h"

namespace kel {

bool TFileIOLib::Load(GameFiles& files, std::string_view name) {
  std::string resolved = files.Resolve(name);
  if (resolved.empty()) return false;
  // A damaged pack member or a file too large reads as none: a failed load.
  auto stream = files.Open(resolved, kMaxTextFileBytes);
  if (!stream) return false;
  // The lines are held within the same bound (a file of line breaks alone
  // would take some 32 times its size).
  if (text::SplitLinesCost(stream->View()) > kMaxTextFileBytes) return false;
  lines_ = text::SplitLines(stream->View());
  file_name_ = std::move(resolved);
  return true;
}

void TFileIOLib::Clear() {
  lines_.clear();
  file_name_.clear();
}

bool TFileIOLib::Value(std::string_view key, std::string& value) const {
  for (const auto& line : lines_) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (text::EqualsNoCase(std::string_view(line).substr(0, eq), key)) {
      value = line.substr(eq + 1);
      return true;
    }
  }
  return false;
}

}  // namespace kel
