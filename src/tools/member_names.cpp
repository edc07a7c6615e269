/*
 * Translates between pack member names (CP932, backslashes) and relative disk paths (UTF-8), and
 * decides which names are usable on either side. Both directions fall back to the raw bytes when a
 * name does not convert. UnpackTargets builds on DiskPathOf and compares the resulting paths, so
 * it also catches different names that land on one file.
 */
#include "tools/member_names.h"

#include <map>
#include <vector>

#include "platform/text_codec.h"
#include "storage/game_files.h"
#include "text/cp932.h"

namespace kel::tools {

namespace {

// The lead byte gives the length n, or 0 if it cannot start a character, and the following bytes
// must have 10 as their top bits. For 0xE3, c >> 4 is 14, so two such bytes must follow.
bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

}  // namespace

std::optional<std::string> MemberNameOf(const std::filesystem::path& rel) {
  std::string out;
  for (const auto& part : rel) {
    const std::string name = part.string();
    std::string cp932;
    if (!platform::Utf8ToCp932(name, cp932)) {
      if (IsUtf8(name)) return std::nullopt;  // a character CP932 lacks
      cp932 = name;  // not UTF-8: the disk holds CP932 bytes already
    }
    if (!out.empty()) out += '\\';
    out += cp932;
  }
  return text::LowerAscii(out);
}

std::optional<std::filesystem::path> DiskPathOf(std::string_view member) {
  if (member.empty()) return std::nullopt;
  std::vector<std::string> parts(1);
  auto unsafe = [](char c) { return c == '\0' || c == '/' || c == ':'; };
  // Steps by whole characters because the second byte of a CP932 character can be 0x5C, the
  // backslash: 0x83 0x5C stays inside its component instead of splitting it.
  for (size_t i = 0; i < member.size(); i += text::CharLength(member, i)) {
    if (text::CharLength(member, i) == 2) {
      // A byte the disk name cannot hold is refused in either place: after a
      // lead byte a NUL would cut the name short and a "/" start a folder.
      if (unsafe(member[i + 1])) return std::nullopt;
      parts.back().append(member.substr(i, 2));
      continue;
    }
    char c = member[i];
    if (unsafe(c)) return std::nullopt;
    if (c == '\\') {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  std::filesystem::path out;
  for (const auto& p : parts) {
    if (p.empty() || p == "." || p == "..") return std::nullopt;
    std::string utf8;
    if (!platform::Cp932ToUtf8(p, utf8)) utf8 = p;  // undecodable: the raw bytes
    out /= utf8;
  }
  return out;
}

bool IsLookupName(std::string_view name) {
  return name.find('\0') == std::string_view::npos && NormalizeGamePath(name) == name &&
         IsSafeRelativeName(name);
}

std::vector<UnpackTarget> UnpackTargets(std::span<const std::string> names) {
  std::vector<UnpackTarget> targets(names.size());
  std::map<std::filesystem::path, size_t> first;
  for (size_t i = 0; i < names.size(); ++i) {
    UnpackTarget& t = targets[i];
    t.path = DiskPathOf(names[i]).value_or(std::filesystem::path());
    if (t.path.empty()) continue;
    // emplace keeps the first index, so if names 0, 2 and 5 share a path, both 2 and 5 get sameAs
    // 0.
    auto [at, added] = first.emplace(t.path, i);
    if (!added) t.sameAs = at->second;
  }
  return targets;
}

std::string Printable(std::string_view member) {
  std::string utf8;
  platform::Cp932ToUtf8(member, utf8);
  return utf8;
}

}  // namespace kel::tools
