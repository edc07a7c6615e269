// --dump-frame TICK:FILE.png: the frame shown at a tick, as a PNG file.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/file_system.h"
#include "shell/run_options.h"

namespace kel {

// "30:frame.png": a tick from 1 on, a colon, a file name. False with the
// reason in error otherwise.
bool ParseFrameDump(std::string_view text, FrameDump& out, std::string* error);

// Writes what display shows (its kept frame, game size) as an opaque PNG,
// replacing the file atomically. False with the reason in error.
bool WriteFrameDump(platform::FileSystem& fs, const platform::Display& display,
                    const std::filesystem::path& file, std::string* error);

}  // namespace kel
