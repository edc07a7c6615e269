/*
 * Passes member bytes to a sink as they are added and keeps just names and records, from which the
 * directory is written at the end. The running byte count gives each member and the directory its
 * offset, so Finish belongs after the last Add. The index needs the names alone and can be built
 * before or after Finish.
 */
#include "storage/pack_writer.h"

#include <cstring>

#include "storage/block_pack.h"
#include "storage/codec_constants.h"
#include "storage/magic_field.h"
#include "storage/scramble.h"
#include "storage/str16.h"
#include "text/cp932.h"

namespace kel {

PackWriter::PackWriter(Sink sink) : sink_(std::move(sink)) {}

bool PackWriter::Put(const void* data, size_t n) {
  if (!sink_(data, n)) return false;
  written_ += n;
  return true;
}

PackWriter::AddResult PackWriter::Add(std::string_view name, std::span<const uint8_t> bytes,
                                      bool compress, bool scramble) {
  // The lower-cased name is duplicate key, directory name and index key in one: "A.TXT" after
  // "a.txt" answers kDuplicate.
  std::string lower = text::LowerAscii(name);
  if (seen_.count(lower)) return AddResult::kDuplicate;
  // The record keeps lengths as int32_t, which ends at 0x7FFFFFFF.
  if (bytes.size() > 0x7FFFFFFF) return AddResult::kTooLarge;
  PackRecord r;
  r.offset = static_cast<int64_t>(written_);
  r.reserved = static_cast<int32_t>(bytes.size());  // the plain length, for listings
  std::vector<uint8_t> stored;
  if (compress && bytes.size() <= codec::kMaxUnpackedLength) {
    MemoryStream packed = BlockPack(bytes);
    // A packed stream of equal size is dropped too; only a real saving is worth unpacking later.
    if (packed.Size() < bytes.size()) {
      stored = std::move(packed.Buffer());
      r.packed = 1;
    }
  }
  if (!r.packed) stored.assign(bytes.begin(), bytes.end());
  // Scrambling comes after packing, so a reader has to undo it before unpacking.
  if (scramble) {
    ScrambleBlock(stored.data(), stored.size(), false, codec::kPackMemberSeed);
    r.scrambled = 1;
  }
  r.length = static_cast<int32_t>(stored.size());
  // Taken over the bytes as stored, so it can be checked without the seed or the unpacker.
  r.checksum = BlockChecksum(stored.data(), stored.size());
  if (!Put(stored.data(), stored.size())) return AddResult::kWriteFailed;
  // Reached only once the sink took the bytes, so a failed write gets no directory entry. The copy
  // must precede the move of lower below.
  seen_.emplace(lower, names_.size());
  names_.push_back(std::move(lower));
  records_.push_back(r);
  return AddResult::kOk;
}

bool PackWriter::Finish() {
  // Read before the directory goes out, because Put advances written_.
  const int64_t dirOffset = static_cast<int64_t>(written_);
  MemoryStream dir;
  for (size_t i = 0; i < names_.size(); ++i) {
    WriteStr16(dir, ScrambleText(names_[i]));
    const PackRecord& r = records_[i];
    dir.WriteLE(r.offset);
    dir.WriteLE(r.length);
    dir.WriteLE(r.reserved);
    dir.WriteLE(r.packed);
    dir.WriteLE(r.scrambled);
    dir.WriteLE(r.checksum);
  }
  uint8_t footer[kPackFooterSize] = {};
  PutMagicField(footer, kPackMagic);
  const int32_t count = static_cast<int32_t>(names_.size());
  // The count fills bytes 16 to 19 and the directory offset bytes 20 to 27, right behind the
  // magic.
  std::memcpy(footer + 16, &count, 4);
  std::memcpy(footer + 20, &dirOffset, 8);
  return Put(dir.Data(), dir.Size()) && Put(footer, sizeof footer);
}

bool PackWriter::BuildIndex(THashTable& index) const {
  index.Clear();
  // Member numbers are 16-bit, 0 to 65535, so exactly 65536 members still fit.
  if (names_.size() > 65536) return false;
  for (size_t i = 0; i < names_.size(); ++i) {
    const uint16_t number = static_cast<uint16_t>(i);
    if (!index.Add(names_[i], &number, sizeof number)) return false;
  }
  return true;
}

namespace {

std::span<const uint8_t> Span(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

MemoryStream WritePackToMemory(const std::vector<PackMember>& members, bool compress,
                               bool scramble) {
  MemoryStream out;
  PackWriter w([&](const void* d, size_t n) {
    out.Write(d, n);
    return true;
  });
  for (const auto& m : members) w.Add(m.name, Span(m.bytes), compress, scramble);
  w.Finish();
  out.Seek(0);
  return out;
}

MemoryStream WriteIndexToMemory(const std::vector<PackMember>& members) {
  // The sink drops the bytes, as an index holds names and numbers only. Add skips the same
  // duplicates as in WritePackToMemory, so the numbers agree.
  PackWriter w([](const void*, size_t) { return true; });
  for (const auto& m : members) w.Add(m.name, Span(m.bytes), false, false);
  THashTable index(THashFilePack::kIndexBuckets);
  w.BuildIndex(index);
  MemoryStream out;
  index.SaveToStream(&out);
  out.Seek(0);
  return out;
}

}  // namespace kel
