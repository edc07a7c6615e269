/*
 * Passes lines of text through a function of an optional plug-in in the game folder.
 * LoadLineFilterPlugin finds and loads the file, and Load calls Init to fetch the function.
 * Replace then lets that function rewrite each line in place in a fixed buffer; lines that cannot
 * be handed over as a zero-ended string of that size come back unchanged.
 */
#include "ext/line_filter_plugin.h"

#include <cstring>


namespace kel::ext {

TScriptReplaceDLL::TScriptReplaceDLL(std::function<void(const std::string&)> log)
    : log_(std::move(log)) {}

bool TScriptReplaceDLL::Init(std::string* error) {
  replace_ = reinterpret_cast<ReplaceFunction>(GetProc("SRReplace"));
  if (!replace_ && error) *error = "no function SRReplace in " + ModulePath();
  return replace_ != nullptr;
}

std::string TScriptReplaceDLL::Replace(std::string_view line) {
  if (!replace_) return std::string(line);
  // A line of exactly kBufferSize bytes is too long as well, since one byte is needed for the
  // ending zero.
  if (line.size() >= kBufferSize) {
    // Cut to the buffer, the rest of the line would be lost: the line goes on
    // as it is.
    if (!toldLongLine_ && log_)
      log_("line filter: a line of " + std::to_string(line.size()) +
           " bytes is longer than its buffer of " + std::to_string(kBufferSize - 1) +
           " and is passed on unfiltered (said once)");
    toldLongLine_ = true;
    return std::string(line);
  }
  // A zero byte inside the line would end it for the filter.
  if (line.find('\0') != std::string_view::npos) return std::string(line);
  // Filled with zeros because the copy below brings no ending zero of its own.
  char buffer[kBufferSize] = {};
  std::memcpy(buffer, line.data(), line.size());
  replace_(buffer);
  // The filter may have written over the last byte; with it zero again, the result ends there at
  // the latest.
  buffer[kBufferSize - 1] = '\0';
  return std::string(buffer, strnlen(buffer, kBufferSize));
}

std::unique_ptr<TScriptReplaceDLL> LoadLineFilterPlugin(
    platform::FileSystem& disk, const std::filesystem::path& gameFolder, bool allowed,
    const std::function<void(const std::string&)>& log) {
  auto say = [&](const std::string& line) {
    if (log) log(line);
  };
  auto found = disk.FindFile(gameFolder, TScriptReplaceDLL::kGameName);
  if (!found) return nullptr;
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(*found, ec);
  // Tested after the search, so the log names a plug-in that is present but refused, while a game
  // without one logs nothing.
  if (!allowed) {
    say("line filter: plug-in " + file.string() + " refused (plug-ins are switched off)");
    return nullptr;
  }
  auto filter = std::make_unique<TScriptReplaceDLL>(log);
  std::string why;
  // With ec set Load is not tried and why stays empty, so the log line takes its reason from ec.
  if (ec || !filter->Load(file, &why)) {
    say("line filter: plug-in " + file.string() + " not loaded: " + (ec ? ec.message() : why));
    return nullptr;
  }
  say("line filter: plug-in loaded from " + filter->ModulePath());
  return filter;
}

}  // namespace kel::ext
