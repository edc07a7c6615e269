// How the disk file system writes and removes files (used by DiskFileSystem
// only). Nothing here follows a symbolic link in the place of the file it
// writes or of its temporary file.
#pragma once
#include <filesystem>
#include <memory>
#include <span>

#include "platform/file_system.h"

namespace kel::platform::disk {

// The atomic writer's temporary file of a target "NAME" is "NAME.tmp-" and 16
// random hexadecimal digits, created anew (never opened through a link) and
// locked while it is written. Temporaries of the same target that no live
// writer holds (left by a crash) are removed first.
std::unique_ptr<AtomicFileWriter> BeginAtomicWrite(const std::filesystem::path& path,
                                                   bool ownerOnly);

bool AppendToFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                  bool startAnew);

bool RemoveFile(const std::filesystem::path& path);

}  // namespace kel::platform::disk
