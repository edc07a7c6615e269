/*
 * Answers a text key with a text by comparing it against a fixed set of questions, and gives an
 * empty string when nothing matches. The processor and system facts are read once in the
 * constructor, while memory, drives, display and sound are asked of their sources during the
 * query. Query handles everything except the "DRIVE," questions, which it splits at the comma and
 * passes to Drive. A source left empty leads to an empty answer or to default facts, never to a
 * call.
 */
#include "ext/system_info.h"

#include <algorithm>

#include "text/cp932.h"

namespace kel::ext {

namespace {

using text::EqualsNoCase;
using text::StartsWithNoCase;

std::string Flag(bool on) { return on ? "TRUE" : "FALSE"; }

// A number as text; empty (no answer) for 0 when unknown counts as none.
std::string Number(uint64_t n) { return std::to_string(n); }
// Zero and below mean unknown here. Number, used for sizes in bytes, keeps a zero as "0", since a
// full disk or a machine without swap is a real answer.
std::string KnownNumber(int64_t n) { return n > 0 ? std::to_string(n) : std::string(); }

std::string FileName(std::string_view path) {
  const size_t cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The file libraries that stood for DirectX are SDL's job here.
bool IsMediaLayerFile(std::string_view file) {
  for (const char* f : {"ddraw.dll", "dsound.dll", "dinput.dll"})
    if (EqualsNoCase(file, f)) return true;
  return false;
}

}  // namespace

TDllSystemInfo::TDllSystemInfo(Sources sources) : sources_(std::move(sources)) {
  // Without a source the facts keep their default values, and Query answers from those.
  if (sources_.cpu) cpu_ = sources_.cpu();
  if (sources_.os) os_ = sources_.os();
}

std::string TDllSystemInfo::Query(std::string_view key) const {
  auto is = [&](const char* k) { return EqualsNoCase(key, k); };
  auto cp932 = [](const std::string& utf8) { return text::Utf8ToCp932(utf8); };
  // Operating system.
  if (is("OS,Name")) return cp932(os_.name);
  // The texts from the sources are UTF-8 and the answers CP932, so a new answer with free text
  // needs the same conversion.
  if (is("OS,Build")) return cp932(os_.release);
  if (is("OS,CSDVersion")) return cp932(os_.version);
  // The media layer and file versions.
  const platform::DisplayFacts display =
      StartsWithNoCase(key, "DISPLAY,") || StartsWithNoCase(key, "DirectX,") ||
              StartsWithNoCase(key, "File,")
          ? (sources_.display ? sources_.display() : platform::DisplayFacts{})
          : platform::DisplayFacts{};
  if (is("DirectX,Version")) return cp932(display.api);
  if (StartsWithNoCase(key, "File,FileVersion,")) {
    // 17 is the length of "File,FileVersion,"; the two must change together.
    const std::string_view file = key.substr(17);
    if (file.empty()) return {};
    // The engine's own file is recognised by its full path or by its name alone, so a question
    // that gives another folder gets the same version.
    if (EqualsNoCase(file, sources_.executablePath) ||
        EqualsNoCase(FileName(file), FileName(sources_.executablePath)))
      return cp932(sources_.version);
    if (IsMediaLayerFile(file)) return cp932(display.api);
    return {};
  }
  // Processor.
  if (is("CPU,Name")) return cp932(cpu_.name);
  // Keys are compared as spelled here, apart from case. A question spelled otherwise falls through
  // to the empty answer.
  if (is("CPU,Famiry")) return cp932(cpu_.family);
  if (is("CPU,Model")) return cp932(cpu_.model);
  if (is("CPU,Stepping")) return cp932(cpu_.stepping);
  if (is("CPU,vender")) return cp932(cpu_.vendor);
  if (is("CPU,clock")) return KnownNumber(cpu_.mhz);
  if (is("CPU,L1Cache")) return KnownNumber(cpu_.l1KB);
  if (is("CPU,L2Cache")) return KnownNumber(cpu_.l2KB);
  if (is("CPU,MMX")) return Flag(cpu_.mmx);
  if (is("CPU,SSE")) return Flag(cpu_.sse);
  if (is("CPU,SSE2")) return Flag(cpu_.sse2);
  if (is("CPU,3DNow")) return Flag(cpu_.amd3dnow);
  if (is("CPU,HTT")) return Flag(cpu_.htt);
  if (is("CPU,X8664")) return Flag(cpu_.x8664);
  // Memory, read at each question: it changes.
  if (StartsWithNoCase(key, "MEM,")) {
    // One reading serves the comparisons below, and it is taken for an unknown "MEM," key too.
    if (!sources_.memory) return {};
    const platform::MemoryInfo m = sources_.memory();
    if (is("MEM,AvailMemory")) return Number(m.availBytes);
    if (is("MEM,TotalMemory")) return Number(m.totalBytes);
    if (is("MEM,AvailPage")) return Number(m.availSwapBytes);
    if (is("MEM,TotalPage")) return Number(m.totalSwapBytes);
    return {};
  }
  // Display and sound.
  if (is("DISPLAY,Name,0")) return cp932(display.name);
  if (is("DISPLAY,Width")) return KnownNumber(display.width);
  if (is("DISPLAY,Height")) return KnownNumber(display.height);
  if (is("DISPLAY,Color")) return KnownNumber(display.bitsPerPixel);
  if (is("DISPLAY,Refresh")) return KnownNumber(display.refreshHz);
  if (is("SOUND,Name,0")) return sources_.soundName ? cp932(sources_.soundName()) : std::string();
  // File systems.
  if (StartsWithNoCase(key, "DRIVE,")) {
    // "DRIVE,Type,D:\" leaves "Type,D:\", which becomes the question "Type" and the letter text
    // "D:\". "DRIVE,drives" has no second comma and passes an empty letter.
    const std::string_view rest = key.substr(6);
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos) return Drive(rest, {});
    return Drive(rest.substr(0, comma), rest.substr(comma + 1));
  }
  return {};
}

std::string TDllSystemInfo::Drive(std::string_view what, std::string_view letter) const {
  if (!sources_.drives) return {};
  const std::vector<platform::DriveInfo> drives = sources_.drives();
  // 24 letters run from C to Z; further file systems get no letter.
  const int count = std::min(static_cast<int>(drives.size()), kMaxDrives);
  if (EqualsNoCase(what, "drives")) {
    std::string list;
    for (int i = 0; i < count; ++i) {
      if (i) list += ',';
      // With three file systems the list is "C,D,E".
      list += static_cast<char>('C' + i);
    }
    return list;
  }
  // A letter, with or without ":" or ":\".
  if (letter.empty()) return {};
  // Only the first character counts: "d:\" gives index 1, the second file system. The list is read
  // anew at each question, so a letter stands for a position in the current list and not for a
  // fixed disk.
  const int index = text::AsciiUpper(letter[0]) - 'C';
  if (index < 0 || index >= count) return {};
  const platform::DriveInfo& d = drives[static_cast<size_t>(index)];
  if (EqualsNoCase(what, "Name")) return text::Utf8ToCp932(d.mountPoint);
  if (EqualsNoCase(what, "Type")) return d.kind;
  if (EqualsNoCase(what, "Avail")) return Number(d.availBytes);
  if (EqualsNoCase(what, "Total")) return Number(d.totalBytes);
  if (EqualsNoCase(what, "FileSystem")) return d.fileSystem;
  return {};
}

}  // namespace kel::ext
