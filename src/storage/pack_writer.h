// Writes pack archives and their hash indexes (the author's `kel pack` and
// the test fixtures use this one writer). The output depends only on the
// members given: no time stamps, no addresses.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "storage/file_pack.h"
#include "storage/hash_table.h"
#include "storage/memory_stream.h"

namespace kel {

class PackWriter {
 public:
  // sink receives the file's bytes in order; returning false stops the writer.
  using Sink = std::function<bool(const void* data, size_t n)>;
  explicit PackWriter(Sink sink);

  enum class AddResult { kOk, kDuplicate, kTooLarge, kWriteFailed };

  // Adds a member under name (lower-cased here; the engine asks with
  // backslashes). compress: stored as a packed stream when that is smaller
  // and the content fits the unpacker's 64 MiB; scramble: the stored bytes
  // are scrambled with the pack member seed.
  AddResult Add(std::string_view name, std::span<const uint8_t> bytes, bool compress,
                bool scramble);
  // Writes the directory and the footer.
  bool Finish();

  size_t Count() const { return names_.size(); }
  const std::string& Name(size_t i) const { return names_[i]; }
  const PackRecord& Record(size_t i) const { return records_[i]; }
  uint64_t BytesWritten() const { return written_; }

  // The 512-bucket index of the members (name to member number); false when
  // the pack has more members than an index can number.
  bool BuildIndex(THashTable& index) const;

 private:
  bool Put(const void* data, size_t n);

  Sink sink_;
  uint64_t written_ = 0;
  std::vector<std::string> names_;
  std::vector<PackRecord> records_;
  std::unordered_map<std::string, size_t> seen_;
};

// A whole pack in memory: members as {name, bytes}, with the same flags for
// every member.
struct PackMember {
  std::string name;
  std::string bytes;
};
MemoryStream WritePackToMemory(const std::vector<PackMember>& members, bool compress = false,
                               bool scramble = false);
// The ".hash" image of such a pack.
MemoryStream WriteIndexToMemory(const std::vector<PackMember>& members);

}  // namespace kel
