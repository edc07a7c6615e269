// The label logs the interpreter keeps across games: the read-position log
// (label key to the furthest line offset read) and the file-view log (file
// name to how often it was loaded), and the watch list choosing which files
// the view log counts. Both logs belong to the system data file; until it is
// written they live in memory.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/hash_table.h"
#include "storage/memory_stream.h"

namespace kel {

class TLabelLog {
 public:
  static constexpr int32_t kBuckets = 256;

  TLabelLog() : table_(kBuckets) {}

  // Unless force, nothing (false) when key holds a value not below value;
  // otherwise stores value under key (true). False when the table is full.
  bool SetCount(std::string_view key, int32_t value, bool force);
  // The stored value, or -1 when key is absent.
  int32_t GetCount(std::string_view key);
  void ClearCounts() { table_.Clear(); }

  // The hash table's image. Load raises StorageError on a damaged image (the
  // log is then empty).
  bool SaveToStream(MemoryStream& stream) const { return table_.SaveToStream(&stream); }
  bool LoadFromStream(MemoryStream& stream) { return table_.LoadFromStream(&stream); }

  size_t Count() const { return table_.Count(); }

 private:
  THashTable table_;
};

// The 64 watch entries of the view log (at most 15 bytes each; empty entries
// are unused).
inline constexpr int kViewFilterCount = 64;
inline constexpr size_t kViewFilterBytes = 15;
using ViewFilterList = std::array<std::string, kViewFilterCount>;
// A view count never goes above this.
inline constexpr int32_t kMaxViewCount = 16777215;

// Puts the lower-cased fragment, cut to 15 bytes on a character boundary,
// into the first empty entry; nothing when all 64 are in use or the fragment
// is empty.
void AddViewFilter(ViewFilterList& filters, std::string_view fragment);
// Empties every entry equal to fragment (compared exactly).
void RemoveViewFilter(ViewFilterList& filters, std::string_view fragment);

// One load of resolvedName through the file lookup: when some entry occurs in
// the lower-cased name, its count goes up by one (1 for a first view, at most
// kMaxViewCount); names below "system\" are never counted. The caller skips
// this while the view log is locked.
void CountFileView(TLabelLog& log, const ViewFilterList& filters, std::string_view resolvedName);

}  // namespace kel
