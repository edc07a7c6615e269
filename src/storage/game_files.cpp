#include "storage/game_files.h"

#include "platform/file_system.h"
#include "text/cp932.h"

namespace kel {

namespace {

struct GameFileState {
  std::filesystem::path engineFolder = ".";
  bool looseScripts = false;
};

GameFileState& State() {
  static GameFileState s;
  return s;
}

bool IsScriptName(std::string_view name) { return text::EndsWithNoCase(name, ".s"); }

// A name from a script or a save never reaches outside the game folder.
bool IsSafeRelativeName(std::string_view n) {
  if (n.empty()) return false;
  if (n.size() >= 2 && n[1] == ':') return false;  // drive letter
  size_t start = 0;
  for (size_t i = 0; i <= n.size(); ++i) {
    if (i < n.size() && text::IsLeadByte(n[i]) && i + 1 < n.size()) {
      ++i;
      continue;
    }
    if (i == n.size() || n[i] == '\\') {
      if (n.substr(start, i - start) == "..") return false;
      start = i + 1;
    }
  }
  return true;
}

std::optional<std::filesystem::path> FindLoose(std::string_view n) {
  if (!IsSafeRelativeName(n)) return std::nullopt;
  return platform::DiskFileSystem().FindFile(State().engineFolder, n);
}

}  // namespace

std::string NormalizeGamePath(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (text::IsLeadByte(c)) {
      out += c;
      if (i + 1 < name.size()) out += name[++i];
      continue;
    }
    if (c == '/') c = '\\';
    if (c == '\\') {
      if (out.empty()) continue;
      out += c;
      if (i + 1 < name.size() && name[i + 1] == '\\') ++i;
      continue;
    }
    out += c;
  }
  return out;
}

std::string ResolveGameFile(std::string_view name) {
  std::string n = NormalizeGamePath(name);
  if (IsScriptName(n) && !State().looseScripts) return {};
  if (FindLoose(n)) return n;
  return {};
}

std::optional<MemoryStream> OpenGameFile(std::string_view name) {
  std::string r = ResolveGameFile(name);
  if (r.empty()) return std::nullopt;
  auto path = FindLoose(r);
  if (!path) return std::nullopt;
  std::vector<uint8_t> bytes;
  if (!platform::DiskFileSystem().ReadFile(*path, bytes)) return std::nullopt;
  return MemoryStream(std::move(bytes));
}

void SetEngineFolder(const std::filesystem::path& folder) { State().engineFolder = folder; }
const std::filesystem::path& EngineFolder() { return State().engineFolder; }
void SetLooseScripts(bool on) { State().looseScripts = on; }
bool LooseScripts() { return State().looseScripts; }

}  // namespace kel
