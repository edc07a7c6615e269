// Member names of packs and the disk names they come from or go to.
#pragma once
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kel::tools {

// The member name of a file at relative path rel (UTF-8 on disk): CP932,
// lower-cased, with backslashes. A component that is not valid UTF-8 is taken
// as CP932 bytes already. None when a character has no CP932 form.
std::optional<std::string> MemberNameOf(const std::filesystem::path& rel);

// The relative disk path a member name unpacks to, or none when the name
// would write outside the target folder or where another name writes
// (absolute, a drive letter, an empty, "." or ".." component, a "/", ":" or
// NUL byte, also as the second byte of a double-byte character).
std::optional<std::filesystem::path> DiskPathOf(std::string_view member);

// Whether the game's lookup can ask a pack for name (a name in the form
// NormalizeGamePath leaves and IsSafeRelativeName accepts, without NUL bytes),
// ASCII case aside.
bool IsLookupName(std::string_view name);

// Where kel unpack puts a member: its disk path relative to the folder
// unpacked to, or why it is refused: no path (DiskPathOf gives none), or an
// earlier member (sameAs, its index) already lands on that path, where one
// would silently replace the other.
struct UnpackTarget {
  static constexpr size_t kNone = static_cast<size_t>(-1);
  std::filesystem::path path;
  size_t sameAs = kNone;
  bool Refused() const { return path.empty() || sameAs != kNone; }
};
// The targets of a pack's member names, in directory order.
std::vector<UnpackTarget> UnpackTargets(std::span<const std::string> names);

// A member name for the terminal (CP932 to UTF-8; undecodable bytes shown as
// U+FFFD).
std::string Printable(std::string_view member);

}  // namespace kel::tools
