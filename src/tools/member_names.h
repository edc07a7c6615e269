// Member names of packs and the disk names they come from or go to.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// A member name for the terminal (CP932 to UTF-8; undecodable bytes shown as
// U+FFFD).
std::string Printable(std::string_view member);

}  // namespace kel::tools
