/*
 * Converts an animation between its text description and its binary file, in both directions.
 * Building goes from text to a parsed AnimFile to encoded bytes, and the output path is touched
 * only once all of these exist. Dumping goes the other way and passes one list of entry names to
 * both the formatter and the file writes, so the names in the text match the files beside it. Both
 * stop at the first failure.
 */
#include "tools/anim_tools.h"

#include <string>
#include <vector>

#include "graphics/anim_file.h"
#include "platform/disk_file_system.h"
#include "tools/anim_text.h"

namespace kel::tools {

namespace fs = std::filesystem;

int RunAnimBuild(const fs::path& desc, const fs::path& out, std::ostream& err) {
  platform::DiskFileSystem disk;
  std::vector<uint8_t> text;
  if (!disk.ReadFile(desc, text)) {
    err << "kel anim build: cannot read " << desc.string() << "\n";
    return 2;
  }
  const fs::path folder = desc.parent_path();
  // Joins each name to the description's folder: building a/face.txt that names face_img0.png
  // reads a/face_img0.png.
  auto read = [&](const std::string& name) -> std::optional<std::vector<uint8_t>> {
    std::vector<uint8_t> bytes;
    if (!disk.ReadFile(folder / fs::path(name), bytes)) return std::nullopt;
    return bytes;
  };
  anim::DescriptionResult d = anim::ParseDescription(
      std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), read);
  if (!d.ok()) {
    err << "kel anim build: " << desc.string() << ":" << d.error << "\n";
    return 2;
  }
  for (const std::string& w : d.warnings) err << "kel anim build: warning: " << w << "\n";
  // d must still be alive here, since the entries of d.file point into d.owned.
  anim::AnimWriteResult w = anim::WriteAbmp10(d.file);
  if (!w.ok()) {
    err << "kel anim build: " << desc.string() << ": " << w.error << "\n";
    return 2;
  }
  if (!disk.WriteFileAtomic(out, w.bytes)) {
    err << "kel anim build: cannot write " << out.string() << "\n";
    return 2;
  }
  return 0;
}

int RunAnimDump(const fs::path& file, const fs::path& dir, std::ostream& out, std::ostream& err) {
  platform::DiskFileSystem disk;
  std::vector<uint8_t> bytes;
  if (!disk.ReadFile(file, bytes)) {
    err << "kel anim dump: cannot read " << file.string() << "\n";
    return 2;
  }
  anim::AnimReadResult r = anim::ReadAnimationFile(bytes);
  if (!r.ok()) {
    err << "kel anim dump: " << file.string() << ": " << r.error << "\n";
    return 2;
  }
  const std::string stem = file.stem().string();
  std::vector<std::string> images, sounds;
  for (size_t i = 0; i < r.file.images.size(); ++i)
    images.push_back(anim::EntryFileName(stem, false, i, r.file.images[i].kind));
  for (size_t i = 0; i < r.file.sounds.size(); ++i)
    sounds.push_back(anim::EntryFileName(stem, true, i, r.file.sounds[i].kind));
  const std::string text = anim::FormatDescription(r.file, images, sounds);
  out << text;
  if (dir.empty()) return 0;
  std::error_code ec;
  // An error here is not reported; a folder that could not be made shows up as the failure of the
  // first write below.
  fs::create_directories(dir, ec);
  const auto write = [&](const fs::path& path, std::span<const uint8_t> data) {
    if (disk.WriteFileAtomic(path, data)) return true;
    err << "kel anim dump: cannot write " << path.string() << "\n";
    return false;
  };
  for (size_t i = 0; i < images.size(); ++i)
    if (!write(dir / images[i], r.file.images[i].bytes)) return 2;
  for (size_t i = 0; i < sounds.size(); ++i)
    if (!write(dir / sounds[i], r.file.sounds[i].bytes)) return 2;
  const auto* t = reinterpret_cast<const uint8_t*>(text.data());
  // The description goes last, so it is not written unless the files it names were: face.b ends
  // with face.txt.
  if (!write(dir / (stem + ".txt"), std::span<const uint8_t>(t, text.size()))) return 2;
  return 0;
}

}  // namespace kel::tools
