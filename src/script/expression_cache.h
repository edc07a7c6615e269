// Compiled expressions by text: an open-addressing table with a cheap hash,
// since a lookup happens on every evaluation. Programs keep their addresses
// while they stay in the cache; the cache is only emptied when no program is
// running.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/expression_program.h"

namespace kel {

class ExpressionCache {
 public:
  // Texts longer than this are compiled every time (they are rare, and the
  // cache should not hold arbitrary amounts of text).
  static constexpr size_t kMaxTextBytes = 1024;
  static constexpr size_t kMaxEntries = 8192;

  const ExpressionProgram* Find(std::string_view text) const;
  // Takes program and stores it under text, returning it; when the cache is
  // full it is emptied first if mayEvict, else program stays with the caller
  // and the result is null. A text already present keeps its program.
  const ExpressionProgram* Insert(std::string_view text,
                                  std::unique_ptr<ExpressionProgram>& program, bool mayEvict);
  void Clear();
  size_t Size() const { return count_; }

 private:
  struct Entry {
    uint64_t hash = 0;
    std::string text;
    std::unique_ptr<ExpressionProgram> program;  // null: free slot
  };
  static uint64_t Hash(std::string_view text);
  size_t SlotOf(std::string_view text, uint64_t hash) const;
  // Doubles the table (entries move; their programs stay where they are).
  void Grow();

  std::vector<Entry> slots_;  // a power of two, at most half full
  size_t count_ = 0;
};

}  // namespace kel
