/*
 * Turns the kernel's text files and system calls into the processor, memory, system and drive
 * records. Each Read function fetches the texts and hands them to a Parse function that does no
 * system calls of its own, then fills in what the text lacks: clock and caches from /sys, sizes
 * from statvfs. The parsers for processor, memory and system name share ForEachLine, which splits
 * lines into trimmed keys and values, while drives come from the mount entries. What cannot be
 * found stays at its default, zero or empty.
 */
#include "platform/machine_info.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "platform/file_system.h"

namespace kel::platform {

namespace {

// Returns a view into the same text, so the result lives only as long as what s points to.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Calls f(key, value) for each "key : value" (or "key=value") line.
template <typename F>
void ForEachLine(std::string_view text, char separator, F&& f) {
  size_t pos = 0;
  while (pos < text.size()) {
    // f returns false to stop early. The last line needs no newline: end is then the text's size,
    // and pos moves past it, which ends the loop.
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    const size_t sep = line.find(separator);
    if (sep == std::string_view::npos) {
      // A line without the separator is still passed on, as a key with an empty value.
      if (!f(Trim(line), std::string_view())) return;
      continue;
    }
    if (!f(Trim(line.substr(0, sep)), Trim(line.substr(sep + 1)))) return;
  }
}

// Compares whole words between spaces, so "sse" is not found in a list that holds only "sse2".
bool HasWord(std::string_view words, std::string_view word) {
  size_t pos = 0;
  while (pos < words.size()) {
    size_t end = words.find(' ', pos);
    if (end == std::string_view::npos) end = words.size();
    if (words.substr(pos, end - pos) == word) return true;
    pos = end + 1;
  }
  return false;
}

// Reads leading digits and stops at the first other character: "16384 kB" gives 16384, and text
// without a leading digit gives 0.
int64_t ToNumber(std::string_view s) {
  int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    // Another digit might overflow, so the digits read so far are returned.
    if (n > (INT64_MAX - 9) / 10) return n;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A cache size of /sys ("32K", "1024K", "8M") in KB.
int64_t CacheKB(std::string_view s) {
  s = Trim(s);
  const int64_t n = ToNumber(s);
  // "8M" gives 8192; "32K" and a bare number are taken as KB already.
  if (!s.empty() && s.back() == 'M') return n * 1024;
  return n;
}

// Only whole disks have a removable flag in /sys/block, so the partition part of the name is cut
// off first.
bool IsRemovable(std::string_view device) {
  // /dev/sdb1 -> sdb, /dev/nvme0n1p2 -> nvme0n1, /dev/mmcblk0p1 -> mmcblk0.
  std::string name(device.substr(device.rfind('/') + 1));
  std::string disk = name;
  if (name.rfind("nvme", 0) == 0 || name.rfind("mmcblk", 0) == 0) {
    // Partitions of these disks follow a 'p', because the disk name itself ends in a digit; a name
    // without one is already the whole disk.
    const size_t p = name.rfind('p');
    if (p != std::string::npos && p > 4) disk = name.substr(0, p);
  } else {
    while (!disk.empty() && disk.back() >= '0' && disk.back() <= '9') disk.pop_back();
  }
  const std::string flag = ReadKernelFile(("/sys/block/" + disk + "/removable").c_str());
  return !flag.empty() && flag[0] == '1';
}

}  // namespace

CpuInfo ParseCpuInfo(std::string_view text) {
  CpuInfo c;
  bool seenProcessor = false;
  double mhz = 0;
  ForEachLine(text, ':', [&](std::string_view key, std::string_view value) {
    if (key == "processor") {
      // The blocks of further processors repeat the same keys and would overwrite the first one's
      // values.
      if (seenProcessor) return false;  // the first processor only
      seenProcessor = true;
    } else if (key == "model name" || (c.name.empty() && key == "Processor")) {
      c.name = value;  // "Processor" names it on some ARM kernels
    } else if (key == "vendor_id") {
      c.vendor = value;
    } else if (key == "cpu family") {
      c.family = value;
    } else if (key == "model") {
      c.model = value;
    } else if (key == "stepping") {
      c.stepping = value;
    } else if (key == "cpu MHz") {
      mhz = std::strtod(std::string(value).c_str(), nullptr);
    } else if (key == "flags") {
      c.mmx = HasWord(value, "mmx");
      c.sse = HasWord(value, "sse");
      c.sse2 = HasWord(value, "sse2");
      c.amd3dnow = HasWord(value, "3dnow");
      c.htt = HasWord(value, "ht");
      c.x8664 = HasWord(value, "lm");
    }
    return true;
  });
  // Rounded to the nearest: 2399.998 becomes 2400. Without a "cpu MHz" line it stays 0.
  c.mhz = static_cast<int64_t>(std::lround(mhz));
  return c;
}

// Runs through every line, computing a byte count for each but storing just the four wanted ones.
MemoryInfo ParseMemInfo(std::string_view text) {
  MemoryInfo m;
  ForEachLine(text, ':', [&](std::string_view key, std::string_view value) {
    const uint64_t bytes = static_cast<uint64_t>(ToNumber(value)) * 1024;  // "1234 kB"
    if (key == "MemTotal") m.totalBytes = bytes;
    if (key == "MemAvailable") m.availBytes = bytes;
    if (key == "SwapTotal") m.totalSwapBytes = bytes;
    if (key == "SwapFree") m.availSwapBytes = bytes;
    return true;
  });
  return m;
}

std::string ParseOsRelease(std::string_view text) {
  std::string name;
  ForEachLine(text, '=', [&](std::string_view key, std::string_view value) {
    if (key != "PRETTY_NAME") return true;
    // Quotes are removed only as a matching pair; the size check keeps a lone quote from counting
    // as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    name = value;
    return false;
  });
  return name;
}

// Keeps the order of the mount table, and the first mount of a device wins. The kinds are tested
// in order, so a disc is "CD-ROM" before removable is asked. removable may be null; what is left
// is then "Fixed".
std::vector<DriveInfo> ParseDrives(std::string_view mounts, bool (*removable)(std::string_view)) {
  static constexpr std::string_view kNetwork[] = {"nfs",   "nfs4",       "cifs", "smb3",
                                                  "smbfs", "fuse.sshfs", "9p"};
  std::vector<DriveInfo> drives;
  std::set<std::string> devices;
  for (const MountEntry& e : ParseMountEntries(mounts)) {
    const bool network =
        std::find(std::begin(kNetwork), std::end(kNetwork), e.type) != std::end(kNetwork);
    // Block devices and network shares hold files; so does the root, whatever
    // it is mounted from (a container's overlay).
    if (!network && e.device.rfind("/dev/", 0) != 0 && e.mountPoint != "/") continue;
    if (e.device.rfind("/dev/loop", 0) == 0) continue;  // snap and image mounts
    if (!devices.insert(e.device).second) continue;     // a bind mount again
    DriveInfo d;
    d.mountPoint = e.mountPoint;
    d.fileSystem = e.type;
    if (e.type == "iso9660" || e.type == "udf" || e.device.rfind("/dev/sr", 0) == 0)
      d.kind = "CD-ROM";
    else if (network)
      d.kind = "Network";
    else if (removable && removable(e.device))
      d.kind = "Removable";
    else
      d.kind = "Fixed";
    drives.push_back(std::move(d));
  }
  return drives;
}

CpuInfo ReadCpuInfo() {
  CpuInfo c = ParseCpuInfo(ReadKernelFile("/proc/cpuinfo"));
  const int64_t maxKHz =
      ToNumber(ReadKernelFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"));
  // kHz to MHz, rounded: 3600000 gives 3600. Without this figure the clock from /proc/cpuinfo
  // stands.
  if (maxKHz > 0) c.mhz = (maxKHz + 500) / 1000;
  for (int i = 0; i < 8; ++i) {
    const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(i) + "/";
    const std::string level = std::string(Trim(ReadKernelFile((dir + "level").c_str())));
    // Cache indexes are numbered without gaps, so the first one without a level ends the list.
    if (level.empty()) break;
    const std::string type = std::string(Trim(ReadKernelFile((dir + "type").c_str())));
    const int64_t kb = CacheKB(ReadKernelFile((dir + "size").c_str()));
    // Level 1 usually has separate data and instruction caches; skipping the latter leaves the
    // data or unified one.
    if (level == "1" && type != "Instruction") c.l1KB = kb;
    if (level == "2") c.l2KB = kb;
  }
  return c;
}

MemoryInfo ReadMemoryInfo() { return ParseMemInfo(ReadKernelFile("/proc/meminfo")); }

OsInfo ReadOsInfo() {
  OsInfo o;
  struct utsname u {};
  if (uname(&u) == 0) {
    // The kernel's name stands in until a distribution name is found below.
    o.name = u.sysname;
    o.release = u.release;
    o.version = u.version;
  }
  std::string pretty = ParseOsRelease(ReadKernelFile("/etc/os-release"));
  if (pretty.empty()) pretty = ParseOsRelease(ReadKernelFile("/usr/lib/os-release"));
  if (!pretty.empty()) o.name = pretty;
  return o;
}

std::vector<DriveInfo> ReadDrives() {
  std::vector<DriveInfo> drives = ParseDrives(ReadKernelFile("/proc/self/mounts"), IsRemovable);
  for (DriveInfo& d : drives) {
    struct statvfs s {};
    // A file system that cannot be queried stays in the list with both sizes 0.
    if (statvfs(d.mountPoint.c_str(), &s) != 0) continue;
    // f_bavail counts the blocks open to ordinary users, without those reserved for root; f_frsize
    // is the unit of both counts.
    d.availBytes = static_cast<uint64_t>(s.f_bavail) * s.f_frsize;
    d.totalBytes = static_cast<uint64_t>(s.f_blocks) * s.f_frsize;
  }
  return drives;
}

}  // namespace kel::platform
