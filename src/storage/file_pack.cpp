/*
 * Reads named members out of a pack file whose directory lies just before a fixed-size footer at
 * the end. TFilePack loads the directory once, on construction, and later reads find a member's
 * record there, fetch its stored bytes and undo the scrambling and packing. THashFilePack sits on
 * top and takes the name-to-number step from a separate hash index when one is present, otherwise
 * from the pack's own names. Absence is reported as an empty result, while structural damage
 * throws StorageError.
 */
#include "storage/file_pack.h"

#include <cstring>

#include "storage/block_pack.h"
#include "storage/codec_constants.h"
#include "storage/magic_field.h"
#include "storage/scramble.h"
#include "storage/storage_error.h"
#include "storage/storage_messages.h"
#include "storage/str16.h"
#include "text/cp932.h"

namespace kel {

namespace {

std::string DamageText(const std::filesystem::path& file, const char* what) {
  return file.filename().string() + ": " + what;
}

}  // namespace

// A file that cannot be opened leaves an empty pack instead of throwing, so lookups simply find
// nothing. The handle is kept only after the directory has been read.
TFilePack::TFilePack(platform::FileSystem& fs, std::filesystem::path file, bool keepOpen)
    : fs_(fs), file_(std::move(file)), keepOpen_(keepOpen) {
  auto f = fs_.OpenForReading(file_);
  if (!f) return;
  ReadDirectory(*f);
  if (keepOpen_) handle_ = std::move(f);
}

// Returns quietly when the footer is missing or its magic differs, leaving hasDirectory_ unset.
// Past that point the file counts as a pack, and every inconsistency throws.
void TFilePack::ReadDirectory(platform::ReadableFile& f) {
  const uint64_t size = f.Size();
  uint8_t footer[kPackFooterSize];
  if (size < kPackFooterSize || !f.ReadAt(size - kPackFooterSize, footer, kPackFooterSize)) return;
  if (!MagicFieldMatches(footer, kPackMagic)) return;
  hasDirectory_ = true;
  int32_t count;
  int64_t dirOffset;
  std::memcpy(&count, footer + 16, 4);
  std::memcpy(&dirOffset, footer + 20, 8);
  const uint64_t dirEnd = size - kPackFooterSize;
  // The signs are tested before the casts, since a negative offset would turn into a huge unsigned
  // one.
  if (count < 0 || dirOffset < 0 || static_cast<uint64_t>(dirOffset) > dirEnd)
    throw StorageError(DamageText(file_, "the directory lies outside the file"));
  const uint64_t dirSize = dirEnd - static_cast<uint64_t>(dirOffset);
  // Each entry needs at least a 2-byte name length plus its fixed record, so this bounds count by
  // real file bytes before the reserves below trust it.
  if (static_cast<uint64_t>(count) * (2 + kPackRecordSize) > dirSize)
    throw StorageError(DamageText(file_, "the member count does not fit the directory"));
  // A directory is read whole: one larger than any pack needs is damage, not
  // a reason to take that much memory.
  if (dirSize > kMaxPackDirectoryBytes)
    throw StorageError(DamageText(file_, "the directory is too large"));
  std::vector<uint8_t> dir(static_cast<size_t>(dirSize));
  if (!f.ReadAt(static_cast<uint64_t>(dirOffset), dir.data(), dir.size()))
    throw StorageError(DamageText(file_, "the directory cannot be read"));
  MemoryStream s(std::move(dir));
  names_.reserve(static_cast<size_t>(count));
  records_.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    std::string stored;
    PackRecord r;
    // The fields in the order PackWriter writes them.
    if (!TryReadStr16(s, stored) || !s.ReadLE(r.offset) || !s.ReadLE(r.length) ||
        !s.ReadLE(r.reserved) || !s.ReadLE(r.packed) || !s.ReadLE(r.scrambled) ||
        !s.ReadLE(r.checksum))
      throw StorageError(DamageText(file_, "the directory is cut short"));
    names_.push_back(ScrambleText(stored));
    records_.push_back(r);
    // emplace keeps an existing key, so of two members with the same name the lower index wins.
    firstIndex_.emplace(names_.back(), i);
  }
}

int TFilePack::IndexOf(std::string_view name) const {
  auto it = firstIndex_.find(text::LowerAscii(name));
  return it == firstIndex_.end() ? -1 : it->second;
}

// Reopens the file on demand, because ReadStored drops the handle after each read unless keepOpen_
// is set.
platform::ReadableFile* TFilePack::Open() {
  if (!handle_) handle_ = fs_.OpenForReading(file_);
  if (!handle_) throw StorageError(DamageText(file_, "the pack cannot be opened"));
  return handle_.get();
}

std::vector<uint8_t> TFilePack::ReadStored(size_t index) {
  const PackRecord& r = records_.at(index);
  platform::ReadableFile* f = Open();
  std::vector<uint8_t> bytes;
  // The offset is checked first so that the subtraction cannot wrap. With a 100-byte file, offset
  // 90 and length 20, 20 exceeds the remaining 10 and the member is rejected.
  const bool inside = r.offset >= 0 && r.length >= 0 &&
                      static_cast<uint64_t>(r.offset) <= f->Size() &&
                      static_cast<uint64_t>(r.length) <= f->Size() - static_cast<uint64_t>(r.offset);
  bool ok = inside;
  if (ok) {
    bytes.resize(static_cast<size_t>(r.length));
    ok = f->ReadAt(static_cast<uint64_t>(r.offset), bytes.data(), bytes.size());
  }
  // Released before the throws below, so a failed read does not leave the file open either.
  if (!keepOpen_) handle_.reset();
  if (!inside) throw StorageError(DamageText(file_, "a member lies outside the file"));
  if (!ok) throw StorageError(DamageText(file_, "a member cannot be read"));
  return bytes;
}

std::optional<MemoryStream> TFilePack::ReadByIndex(int index) {
  if (index < 0 || static_cast<size_t>(index) >= records_.size()) return std::nullopt;
  const PackRecord& r = records_[static_cast<size_t>(index)];
  std::vector<uint8_t> bytes = ReadStored(static_cast<size_t>(index));
  // The checksum covers the bytes as stored, so it must be compared before they are unscrambled in
  // place. A mismatch gives an empty result, not an exception.
  if (Verify && BlockChecksum(bytes.data(), bytes.size()) != r.checksum) {
    if (OnChecksumError) OnChecksumError(names_[static_cast<size_t>(index)]);
    return std::nullopt;
  }
  // Unscrambling comes before unpacking: BlockUnpack needs to see the plain packed header.
  if (r.scrambled) ScrambleBlock(bytes.data(), bytes.size(), true, codec::kPackMemberSeed);
  if (r.packed) {
    auto plain = BlockUnpack(std::span<const uint8_t>(bytes));
    if (!plain) throw StorageError(DamageText(file_, "a member cannot be unpacked"));
    return plain;
  }
  return MemoryStream(std::move(bytes));
}

std::optional<MemoryStream> TFilePack::ReadByName(std::string_view name) {
  int i = IndexOf(name);
  if (i < 0) return std::nullopt;
  return ReadByIndex(i);
}

namespace {

// Replaces any extension already on the name: "data.v2" becomes "data.hash". A failed file query
// counts as a missing file.
std::optional<std::filesystem::path> Existing(std::filesystem::path p, const char* ext) {
  p.replace_extension(ext);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
  return p;
}

}  // namespace

THashFilePack::THashFilePack(platform::FileSystem& fs, const std::filesystem::path& baseName,
                             bool keepOpen)
    : THashFilePack(fs, Existing(baseName, ".hash"), Existing(baseName, ".pack"), keepOpen) {}

THashFilePack::THashFilePack(platform::FileSystem& fs,
                             const std::optional<std::filesystem::path>& hashFile,
                             const std::optional<std::filesystem::path>& packFile,
                             bool keepOpen) {
  if (hashFile) {
    index_ = std::make_unique<THashTable>(kIndexBuckets);
    index_->LoadFromFile(fs, *hashFile);
  }
  if (packFile) pack_ = std::make_unique<TFilePack>(fs, *packFile, keepOpen);
}

// When an index is loaded it alone decides: a name it lacks is not looked up in the pack. The
// 16-bit number it yields is not checked against the member count here; RecordOf and ReadByIndex
// do that.
int THashFilePack::MemberIndex(std::string_view name) {
  if (!pack_) return -1;
  if (!index_) return pack_->IndexOf(name);
  uint16_t number;
  if (!index_->Get(name, &number, sizeof number)) return -1;
  return number;
}

const PackRecord* THashFilePack::RecordOf(std::string_view name) {
  const int i = MemberIndex(name);
  if (i < 0 || static_cast<size_t>(i) >= pack_->Count()) return nullptr;
  return &pack_->Record(static_cast<size_t>(i));
}

// With an index, true means only that the name is listed there; Read can still come back empty.
bool THashFilePack::Exists(std::string_view name) {
  if (!pack_) return false;
  if (index_) return index_->Get(name, nullptr, 2);
  return pack_->Exists(name);
}

std::optional<MemoryStream> THashFilePack::Read(std::string_view name) {
  // Without a pack this is -1, so pack_ is non-null below.
  int i = MemberIndex(name);
  if (i < 0) return std::nullopt;
  try {
    return pack_->ReadByIndex(i);
  } catch (const std::exception&) {
    // Replaces the inner message, which names the pack file, with one naming the requested member.
    throw StorageError(storage_text::PackReadFailed() + std::string(name));
  }
}

}  // namespace kel
