#include "script/expression_cache.h"

namespace kel {

namespace {
constexpr size_t kSlots = ExpressionCache::kMaxEntries * 2;
static_assert((kSlots & (kSlots - 1)) == 0, "slot count must be a power of two");
}  // namespace

ExpressionCache::ExpressionCache() : slots_(kSlots) {}

uint64_t ExpressionCache::Hash(std::string_view text) {
  // FNV-1a, then a final mix so that the low bits used for the slot vary.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h ^ (h >> 29);
}

// The slot holding text, or the free slot where it would go.
size_t ExpressionCache::SlotOf(std::string_view text, uint64_t hash) const {
  size_t i = static_cast<size_t>(hash) & (kSlots - 1);
  while (slots_[i].program && (slots_[i].hash != hash || slots_[i].text != text))
    i = (i + 1) & (kSlots - 1);
  return i;
}

const ExpressionProgram* ExpressionCache::Find(std::string_view text) const {
  return slots_[SlotOf(text, Hash(text))].program.get();
}

const ExpressionProgram* ExpressionCache::Insert(std::string_view text,
                                                 std::unique_ptr<ExpressionProgram>& program,
                                                 bool mayEvict) {
  const uint64_t hash = Hash(text);
  size_t i = SlotOf(text, hash);
  if (slots_[i].program) return slots_[i].program.get();
  if (count_ >= kMaxEntries) {
    if (!mayEvict) return nullptr;
    Clear();
    i = SlotOf(text, hash);
  }
  Entry& e = slots_[i];
  e.hash = hash;
  e.text.assign(text);
  e.program = std::move(program);
  ++count_;
  return e.program.get();
}

void ExpressionCache::Clear() {
  for (Entry& e : slots_) {
    e.program.reset();
    e.text.clear();
  }
  count_ = 0;
}

}  // namespace kel
