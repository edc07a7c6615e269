/*
 * Maps expression text to its compiled program in an open-addressed hash table with linear
 * probing. Insertion keeps at least half the slots free, so every probe ends. Growing moves
 * entries but leaves the programs at their addresses, while Clear destroys them.
 */
#include "script/expression_cache.h"

namespace kel {

namespace {
constexpr size_t kFirstSlots = 64;
}  // namespace

uint64_t ExpressionCache::Hash(std::string_view text) {
  // FNV-1a, then a final mix so that the low bits used for the slot vary.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h ^ (h >> 29);
}

// The slot holding text, or the free slot where it would go.
size_t ExpressionCache::SlotOf(std::string_view text, uint64_t hash) const {
  // Works as a modulo because the slot count is a power of two; the table must not be empty.
  const size_t mask = slots_.size() - 1;
  size_t i = static_cast<size_t>(hash) & mask;
  while (slots_[i].program && (slots_[i].hash != hash || slots_[i].text != text))
    i = (i + 1) & mask;
  return i;
}

const ExpressionProgram* ExpressionCache::Find(std::string_view text) const {
  if (slots_.empty()) return nullptr;
  return slots_[SlotOf(text, Hash(text))].program.get();
}

void ExpressionCache::Grow() {
  std::vector<Entry> old = std::move(slots_);
  slots_ = std::vector<Entry>(old.empty() ? kFirstSlots : old.size() * 2);
  for (Entry& e : old) {
    if (e.program) slots_[SlotOf(e.text, e.hash)] = std::move(e);
  }
}

const ExpressionProgram* ExpressionCache::Insert(std::string_view text,
                                                 std::unique_ptr<ExpressionProgram>& program,
                                                 bool mayEvict) {
  const uint64_t hash = Hash(text);
  if (slots_.empty()) Grow();
  size_t i = SlotOf(text, hash);
  if (slots_[i].program) return slots_[i].program.get();
  if (count_ >= kMaxEntries) {
    // The caller keeps ownership and can still run its program uncached.
    if (!mayEvict) return nullptr;
    Clear();
  }
  // With 64 slots, the 33rd entry gives 66 > 64 and doubles the table; after Clear, this allocates
  // the first 64 again.
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  i = SlotOf(text, hash);
  Entry& e = slots_[i];
  e.hash = hash;
  e.text.assign(text);
  e.program = std::move(program);
  ++count_;
  return e.program.get();
}

void ExpressionCache::Clear() {
  slots_.clear();
  count_ = 0;
}

}  // namespace kel
