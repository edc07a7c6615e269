// What the machine is: processor, memory, system and file systems, read from
// the kernel (/proc, /sys, uname, statvfs) for the system information
// service. The parsers take the kernel's texts, so tests can feed samples.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kel::platform {

struct CpuInfo {
  std::string name, vendor, family, model, stepping;
  int64_t mhz = 0;   // the highest clock, or the current one when unknown
  int64_t l1KB = 0;  // level 1 data cache
  int64_t l2KB = 0;
  bool mmx = false, sse = false, sse2 = false, amd3dnow = false, htt = false, x8664 = false;
};

struct MemoryInfo {
  uint64_t availBytes = 0, totalBytes = 0;
  uint64_t availSwapBytes = 0, totalSwapBytes = 0;  // the page file
};

struct OsInfo {
  std::string name;     // the distribution's name, else the kernel's
  std::string release;  // the kernel release
  std::string version;  // the kernel's build text
};

// One mounted file system that holds files (no /proc, /sys, tmpfs ...).
struct DriveInfo {
  std::string mountPoint;
  std::string kind;  // "Fixed", "Removable", "CD-ROM" or "Network"
  std::string fileSystem;
  uint64_t availBytes = 0, totalBytes = 0;
};

CpuInfo ReadCpuInfo();
MemoryInfo ReadMemoryInfo();
OsInfo ReadOsInfo();
std::vector<DriveInfo> ReadDrives();

// /proc/cpuinfo (the first processor's block); caches and the highest clock
// come from /sys in ReadCpuInfo.
CpuInfo ParseCpuInfo(std::string_view cpuinfo);
// /proc/meminfo.
MemoryInfo ParseMemInfo(std::string_view meminfo);
// PRETTY_NAME of /etc/os-release, unquoted; empty when there is none.
std::string ParseOsRelease(std::string_view osRelease);
// The file systems of a mount table (/proc/self/mounts), each device once,
// without sizes; removable(device) answers whether a block device is
// removable.
std::vector<DriveInfo> ParseDrives(std::string_view mounts, bool (*removable)(std::string_view));

}  // namespace kel::platform
