// The system information service: the kernel's texts read, and the
// questions of the information pages answered.
#include "ext/system_info.h"

#include <gtest/gtest.h>

#include "platform/false_warnings.h"
#include "text/cp932.h"

namespace kel::ext {
namespace {

using platform::DriveInfo;

// The text describes two processors, and the expected name is the first one's: "Another" from the
// second block must not replace it.
TEST(MachineInfo, KernelTextsAreRead) {
  const platform::CpuInfo cpu = platform::ParseCpuInfo(
      "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n"
      "model name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\nstepping\t: 7\ncpu MHz\t\t: 2199.998\n"
      "flags\t\t: fpu mmx sse sse2 ht syscall lm avx\n\n"
      "processor\t: 1\nmodel name\t: Another\n");
  EXPECT_EQ(cpu.name, "Intel(R) Xeon(R) CPU @ 2.20GHz");
  EXPECT_EQ(cpu.vendor, "GenuineIntel");
  EXPECT_EQ(cpu.family, "6");
  EXPECT_EQ(cpu.model, "85");
  EXPECT_EQ(cpu.stepping, "7");
  // 2199.998 is rounded to the nearest whole number; cutting off the fraction would give 2199.
  EXPECT_EQ(cpu.mhz, 2200);
  // Two fields are named differently from the kernel's flags: htt is set by "ht" and x8664 by
  // "lm".
  EXPECT_TRUE(cpu.mmx && cpu.sse && cpu.sse2 && cpu.htt && cpu.x8664);
  EXPECT_FALSE(cpu.amd3dnow);

  const platform::MemoryInfo mem = platform::ParseMemInfo(
      "MemTotal:       16384000 kB\nMemFree:  100 kB\nMemAvailable:    8192000 kB\n"
      "SwapTotal:       2048 kB\nSwapFree:        1024 kB\n");
  // The kernel counts in kB, the result in bytes. 16384000 * 1024 is 16777216000, more than 32
  // bits hold, hence the ull.
  EXPECT_EQ(mem.totalBytes, 16384000ull * 1024);
  // Available memory comes from MemAvailable; the much smaller MemFree of 100 kB is there to show
  // that it is not used.
  EXPECT_EQ(mem.availBytes, 8192000ull * 1024);
  EXPECT_EQ(mem.totalSwapBytes, 2048ull * 1024);
  EXPECT_EQ(mem.availSwapBytes, 1024ull * 1024);

  EXPECT_EQ(platform::ParseOsRelease("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12\"\n"),
            "Debian GNU/Linux 12");
  // The quotes around the value are optional. Without a PRETTY_NAME line the answer is empty, and
  // NAME does not stand in for it.
  EXPECT_EQ(platform::ParseOsRelease("PRETTY_NAME=Plain\n"), "Plain");
  EXPECT_EQ(platform::ParseOsRelease("NAME=x\n"), "");
}

// Nine mounts go in and five drives come out, in the order of the text. proc, tmpfs and squashfs
// are dropped, and so is the second mount of /dev/sda2, while the overlay root stays. The callback
// is asked about a device and decides "Removable"; "\040" in a mount point is the octal escape for
// a space.
TEST(MachineInfo, OnlyFileSystemsThatHoldFilesAreDrives) {
  const std::vector<DriveInfo> drives = platform::ParseDrives(
      "proc /proc proc rw 0 0\n"
      "overlay / overlay rw 0 0\n"
      "tmpfs /dev/shm tmpfs rw 0 0\n"
      "/dev/sda2 /home ext4 rw 0 0\n"
      "/dev/sda2 /srv/bound ext4 rw 0 0\n"
      "/dev/loop3 /snap/core squashfs ro 0 0\n"
      "/dev/sr0 /media/cd iso9660 ro 0 0\n"
      "/dev/sdb1 /media/My\\040Stick vfat rw 0 0\n"
      "server:/share /mnt/net nfs4 rw 0 0\n",
      [](std::string_view device) { return device == "/dev/sdb1"; });
  // Stops here on a wrong count, because the loop below indexes drives by the positions in want.
  ASSERT_EQ(drives.size(), 5u);
  const std::vector<std::pair<std::string, std::string>> want = {{"/", "Fixed"},
                                                                 {"/home", "Fixed"},
                                                                 {"/media/cd", "CD-ROM"},
                                                                 {"/media/My Stick", "Removable"},
                                                                 {"/mnt/net", "Network"}};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(drives[i].mountPoint, want[i].first);
    EXPECT_EQ(drives[i].kind, want[i].second) << want[i].first;
  }
  EXPECT_EQ(drives[3].fileSystem, "vfat");
}

// Every source is replaced by a fixed answer, so the expected texts do not depend on the machine.
// The numbers differ within each group, which lets a mix-up between two fields show.
TEST(SystemInfo, TheQuestionsOfTheInformationPages) {
  TDllSystemInfo::Sources s;
  s.cpu = [] {
    platform::CpuInfo c;
    c.name = "Test CPU";
    c.vendor = "Vendor";
    KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // short literals
    c.family = "6";
    c.model = "85";
    c.stepping = "7";
    KEL_GCC12_FALSE_WARNING_END
    c.mhz = 3000;
    c.l1KB = 32;
    c.l2KB = 1024;
    // The only feature flag set: "CPU,SSE2" must answer TRUE, while MMX and 3DNow, left at their
    // defaults, answer FALSE.
    c.sse2 = true;
    return c;
  };
  // Filled by position: available then total memory, available then total swap. The questions
  // AvailPage and TotalPage get the swap figures, 50 and 200.
  s.memory = [] { return platform::MemoryInfo{1000, 4000, 50, 200}; };
  s.os = [] { return platform::OsInfo{"Debian GNU/Linux 12", "6.1.0", "#1 SMP"}; };
  // Letters are given out by position from C, so the root is C and the second mount is D. The two
  // numbers are available and total bytes, in that order.
  s.drives = [] {
    return std::vector<DriveInfo>{{"/", "Fixed", "ext4", 10, 20},
                                  {"/media/ディスク", "Removable", "vfat", 1, 2}};
  };
  // The last text answers both "DirectX,Version" and the file version of dsound.dll.
  s.display = [] { return platform::DisplayFacts{"画面", 1920, 1080, 32, 60, "SDL 2.26.5 (x11)"}; };
  s.soundName = [] { return std::string("pulseaudio"); };
  s.executablePath = "/opt/game/kel";
  s.version = "0.1";
  const TDllSystemInfo info(s);
  // "famiry" and "vender" are the spellings the service answers to, so they must stay as they are.
  // Case does not matter in section names or drive letters, and a drive may be given as "D" or
  // "D:\". Unknown sections, files and drives, and an empty question, give an empty answer.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"OS,Name", "Debian GNU/Linux 12"},
      {"OS,Build", "6.1.0"},
      {"OS,CSDVersion", "#1 SMP"},
      {"DirectX,Version", "SDL 2.26.5 (x11)"},
      {"File,FileVersion,/opt/game/kel", "0.1"},
      {"File,FileVersion,kel", "0.1"},
      {"File,FileVersion,dsound.dll", "SDL 2.26.5 (x11)"},
      {"File,FileVersion,d3d9.dll", ""},
      {"CPU,Name", "Test CPU"},
      {"cpu,famiry", "6"},
      {"CPU,Model", "85"},
      {"CPU,Stepping", "7"},
      {"CPU,vender", "Vendor"},
      {"CPU,clock", "3000"},
      {"CPU,L1Cache", "32"},
      {"CPU,L2Cache", "1024"},
      {"CPU,MMX", "FALSE"},
      {"CPU,SSE2", "TRUE"},
      {"CPU,3DNow", "FALSE"},
      {"MEM,AvailMemory", "1000"},
      {"MEM,TotalMemory", "4000"},
      {"MEM,AvailPage", "50"},
      {"MEM,TotalPage", "200"},
      {"DISPLAY,Name,0", "画面"},
      {"DISPLAY,Width", "1920"},
      {"DISPLAY,Height", "1080"},
      {"DISPLAY,Color", "32"},
      {"DISPLAY,Refresh", "60"},
      {"SOUND,Name,0", "pulseaudio"},
      {"DRIVE,drives", "C,D"},
      {"DRIVE,Name,C", "/"},
      {"DRIVE,Type,d", "Removable"},
      {"DRIVE,Name,D:\\", "/media/ディスク"},
      {"DRIVE,Avail,C", "10"},
      {"DRIVE,Total,C", "20"},
      {"DRIVE,FileSystem,D", "vfat"},
      {"DRIVE,Name,E", ""},
      {"DRIVE,Name,", ""},
      {"NO,Such", ""},
      {"", ""},
  };
  // Answers come back in code page 932 and are converted before comparing with the UTF-8 table;
  // the key is printed to tell the failing row.
  for (const auto& [key, answer] : cases)
    EXPECT_EQ(text::Cp932ToUtf8(info.Query(key)), answer) << key;
}

// The machine this runs on answers the questions a report cannot do without.
TEST(SystemInfo, ThisMachineAnswers) {
  // Nothing is filled in here, so the system facts have to come from the defaults; a display has
  // none, and its question is answered with an empty text.
  TDllSystemInfo::Sources s;
  const TDllSystemInfo info(s);
  EXPECT_NE(info.Query("OS,Name"), "");
  EXPECT_NE(info.Query("OS,Build"), "");
  EXPECT_NE(info.Query("CPU,Name"), "");
  // std::stoull throws when there is no number to read, so an empty answer fails the test as well
  // as a zero.
  EXPECT_GT(std::stoull(info.Query("MEM,TotalMemory")), 0u);
  EXPECT_NE(info.Query("DRIVE,drives"), "");  // the root at the least
  EXPECT_NE(info.Query("DRIVE,Total,C"), "0");
  EXPECT_EQ(info.Query("DISPLAY,Width"), "");  // no display given
}

}  // namespace
}  // namespace kel::ext
