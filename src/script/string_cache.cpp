/*
 * Finds names by scanning a fixed row of slots, comparing the hash first and the text only when
 * the hash agrees. Put, Get and Remove all go through IndexOfKey, so one key never holds two
 * slots.
 */
#include "script/string_cache.h"

#include "script/text_utils.h"

namespace kel {

TStringCache::TStringCache(int count) : slots_(static_cast<size_t>(count > 0 ? count : 0)) {}

int TStringCache::IndexOfKey(std::string_view key) const {
  // Free slots hold an empty key, so an empty search key would match one.
  if (key.empty()) return -1;
  const int32_t h = WeightedHash(key);
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].KeyHash == h && slots_[i].Key == key) return static_cast<int>(i);
  return -1;
}

void TStringCache::Put(std::string_view key, void* value) {
  // Without slots the modulo below would divide by zero.
  if (slots_.empty()) return;
  int slot = IndexOfKey(key);
  if (slot < 0) {
    slot = next_;
    next_ = (next_ + 1) % Capacity();
  }
  auto& s = slots_[static_cast<size_t>(slot)];
  s.Value = value;
  s.Key.assign(key);
  s.KeyHash = WeightedHash(key);
}

void* TStringCache::Get(std::string_view key, void* def) const {
  int slot = IndexOfKey(key);
  return slot < 0 ? def : slots_[static_cast<size_t>(slot)].Value;
}

void TStringCache::Remove(std::string_view key) {
  int slot = IndexOfKey(key);
  if (slot >= 0) slots_[static_cast<size_t>(slot)] = TStringCacheData{};
}

void TStringCache::Clear() {
  for (auto& s : slots_) s = TStringCacheData{};
}

}  // namespace kel
