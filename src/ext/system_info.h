// The system information service, built in: the questions of the start-up
// menu's and the configuration dialog's information pages ("CPU,Name",
// "MEM,TotalMemory", "DRIVE,drives", ...) answered from the machine. Answers
// are CP932 texts, empty when there is no answer (the pages show "N/A");
// sizes are numbers of bytes, the processor's flags "TRUE" or "FALSE".
// Questions compare without regard to case.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/machine_info.h"

namespace kel::ext {

class TDllSystemInfo {
 public:
  // Where the answers come from; each part may be left empty.
  struct Sources {
    std::function<platform::CpuInfo()> cpu = platform::ReadCpuInfo;
    std::function<platform::MemoryInfo()> memory = platform::ReadMemoryInfo;
    std::function<platform::OsInfo()> os = platform::ReadOsInfo;
    std::function<std::vector<platform::DriveInfo>()> drives = platform::ReadDrives;
    std::function<platform::DisplayFacts()> display;
    std::function<std::string()> soundName;
    std::string executablePath;  // the engine's own file ("File,FileVersion," of it)
    std::string version;         // the engine's version
  };

  explicit TDllSystemInfo(Sources sources);
  std::string Query(std::string_view key) const;

  // Drive letters are given to the file systems in order from "C".
  static constexpr int kMaxDrives = 24;

 private:
  std::string Drive(std::string_view what, std::string_view letter) const;

  Sources sources_;
  platform::CpuInfo cpu_;  // read once: it does not change while the engine runs
  platform::OsInfo os_;
};

}  // namespace kel::ext
