// `kel pack`, `kel unpack`, `kel ls` and `kel verify`. Each returns the exit
// status: 0 done, 2 failed (the reason is on standard error).
#pragma once
#include <filesystem>
#include <ostream>

namespace kel::tools {

struct PackFlags {
  bool hash = false;      // also write the ".hash" index beside the pack
  bool compress = false;  // members packed where that makes them smaller
  bool scramble = false;  // members scrambled
};

// Packs every regular file below src (sorted by member name, no time
// stamps: the same folder gives the same bytes every time).
int RunPack(const std::filesystem::path& src, const std::filesystem::path& out, PackFlags flags,
            std::ostream& err);
// Writes every member below dir; refuses the whole pack, writing nothing,
// when a member name would write outside dir.
int RunUnpack(const std::filesystem::path& pack, const std::filesystem::path& dir,
              std::ostream& out, std::ostream& err);
// The member names as the engine asks for them, one per line; long adds the
// stored and plain sizes and the flags.
int RunLs(const std::filesystem::path& pack, bool longForm, std::ostream& out, std::ostream& err);
// Checks the directory, every member's extent and checksum, that packed
// members unpack, and the ".hash" index beside the pack when there is one.
int RunVerify(const std::filesystem::path& pack, std::ostream& out, std::ostream& err);

}  // namespace kel::tools
