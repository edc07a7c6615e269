// `kel anim build DESC.txt OUT.b` and `kel anim dump FILE.b [DIR]`. Each
// returns the exit status: 0 done, 2 failed (the reason is on standard error).
#pragma once
#include <filesystem>
#include <ostream>

namespace kel::tools {

// Compiles a text description (files named in it are read relative to its
// folder) into an "abmp10" file, written atomically. Warnings (parts the
// player does not use) go to err.
int RunAnimBuild(const std::filesystem::path& desc, const std::filesystem::path& out,
                 std::ostream& err);

// Prints an animation file of either format as a description. With dir, also
// writes the description as dir/STEM.txt and every image and sound beside it,
// so that `kel anim build dir/STEM.txt` gives back the same bytes.
int RunAnimDump(const std::filesystem::path& file, const std::filesystem::path& dir,
                std::ostream& out, std::ostream& err);

}  // namespace kel::tools
