// The disk as the engine sees it. Game names are CP932 text with backslashes
// that ignore case; only this layer maps them to the disk's UTF-8 names.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kel::platform {

// The largest file ReadFile reads whole (512 MiB).
inline constexpr uint64_t kMaxWholeFileBytes = uint64_t{512} << 20;

// A file opened for reading at any offset (pack archives).
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly n bytes at offset; false when the file has fewer or a read
  // fails.
  virtual bool ReadAt(uint64_t offset, void* dst, size_t n) = 0;
};

// A file written in pieces and put in place atomically by Commit: until then
// the bytes go to a temporary file beside the target, which is removed when
// the writer is destroyed uncommitted.
class AtomicFileWriter {
 public:
  virtual ~AtomicFileWriter() = default;
  virtual bool Write(const void* data, size_t n) = 0;
  // Flushes, closes and renames over the target; false on any failure (the
  // previous file, if any, is left as it was).
  virtual bool Commit() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The disk path of the regular file that gameName (relative, backslashes or
  // slashes, CP932) names below root. Each component is converted to the
  // disk's UTF-8 (the raw bytes when it is not valid CP932) and matched
  // exactly first, then with ASCII case folded against a cached listing of
  // the folder (the first match in byte order wins). Names with "." or ".."
  // components, NUL bytes, or a "/" after a lead byte find nothing. Empty
  // when there is none.
  virtual std::optional<std::filesystem::path> FindFile(const std::filesystem::path& root,
                                                        std::string_view gameName) = 0;
  // The same for a folder.
  virtual std::optional<std::filesystem::path> FindFolder(const std::filesystem::path& root,
                                                          std::string_view gameName) = 0;

  // The whole file; false when it cannot be read or holds more than
  // kMaxWholeFileBytes (then nothing is read: a huge or sparse file in the
  // place of a settings file costs nothing). Smaller bounds: OpenForReading
  // and the file's Size.
  virtual bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& out) = 0;
  // Null when the file cannot be opened.
  virtual std::unique_ptr<ReadableFile> OpenForReading(const std::filesystem::path& path) = 0;

  // Replaces path atomically: a temporary file beside it is written, flushed
  // and renamed over it, so the previous version survives a crash. A link in
  // the place of the file is replaced, never written through; temporary files
  // have names nobody can guess, are created anew, and those a crash left
  // behind are removed the next time the same file is written.
  virtual bool WriteFileAtomic(const std::filesystem::path& path,
                               std::span<const uint8_t> bytes) = 0;
  // Null when the temporary file cannot be created. ownerOnly: the file is
  // readable and writable by its owner only (mode 0600) from its creation on.
  virtual std::unique_ptr<AtomicFileWriter> BeginAtomicWrite(const std::filesystem::path& path,
                                                             bool ownerOnly = false) = 0;

  // Adds bytes at the end of the file (made when missing); with startAnew
  // they replace what it held. Only a regular file is written: anything else
  // in its place (a link, a pipe) is left alone, or with startAnew removed and
  // replaced by a new file. False when the bytes could not be written.
  virtual bool AppendToFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                            bool startAnew) = 0;

  // Removes the file. A link in its place is removed itself; when the folder
  // holding it is a link, nothing is removed. False when nothing was removed.
  virtual bool RemoveFile(const std::filesystem::path& path) = 0;

  // Makes the folder and the folders above it when missing; true when it is
  // a folder afterwards. A link in the folder's own place (even to a folder)
  // gives false: what is written into the folder never goes through it.
  virtual bool MakeFolder(const std::filesystem::path& folder) = 0;

  // Mount points of optical media (file systems iso9660 and udf in the
  // kernel's mount table), in table order.
  virtual std::vector<std::filesystem::path> OpticalMediaRoots() = 0;
};

// Mount points of the given types in a mount table text (the format of
// /proc/self/mounts: device, mount point with octal escapes, type, ...).
std::vector<std::filesystem::path> ParseMountTable(std::string_view table,
                                                   std::span<const std::string_view> types);

// Every line of a mount table: device, mount point (escapes undone), type.
struct MountEntry {
  std::string device;
  std::string mountPoint;
  std::string type;
};
std::vector<MountEntry> ParseMountEntries(std::string_view table);

// A file of the kernel (/proc, /sys), which reports size 0, read as a stream
// (at most 4 MiB); empty when it cannot be read.
std::string ReadKernelFile(const char* path);

}  // namespace kel::platform
