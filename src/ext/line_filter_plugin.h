// The optional line filter: a plug-in ("DLL\SCRREP.so" in the game folder)
// with one C function that rewrites a script line in place,
//
//   extern "C" void SRReplace(char* line);  // a 1024-byte buffer, zero-terminated
//
// applied by the reader to every line before its replacement table. A line
// that does not fit the buffer with its terminating zero (1024 bytes or
// more) is passed on unfiltered rather than cut; the first such line is
// logged. Whatever the plug-in writes, the buffer ends with a zero byte.
#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ext/dll_object.h"
#include "platform/file_system.h"
#include "script/line_filter.h"

namespace kel::ext {

class TScriptReplaceDLL : public TDLLObject, public LineFilter {
 public:
  static constexpr size_t kBufferSize = 1024;
  // The plug-in's name in the game folder.
  static constexpr std::string_view kGameName = "DLL\\SCRREP.so";
  using ReplaceFunction = void (*)(char* line);

  // log receives the one line about a line passed on unfiltered.
  explicit TScriptReplaceDLL(std::function<void(const std::string&)> log = {});

  std::string Replace(std::string_view line) override;

 protected:
  bool Init(std::string* error) override;

 private:
  ReplaceFunction replace_ = nullptr;
  std::function<void(const std::string&)> log_;
  bool toldLongLine_ = false;
};

// Finds (on disk, names ignoring case) and loads the game's line filter: none when there is no plug-in
// file, when allowed is false (the setting or `--no-plugins`) or when it
// cannot be loaded; every case with a plug-in file present is said to log.
std::unique_ptr<TScriptReplaceDLL> LoadLineFilterPlugin(
    platform::FileSystem& disk, const std::filesystem::path& gameFolder, bool allowed,
    const std::function<void(const std::string&)>& log);

}  // namespace kel::ext
