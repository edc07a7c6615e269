// A fixed-size cache from a name to a pointer, consulted before a linear
// search (the object manager uses 16 entries). Keys compare byte for byte
// after their WeightedHash; callers lower-case keys when case must not
// matter. New keys take the slots in turn, so the oldest insertion is
// forgotten first, without regard to use.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

struct TStringCacheData {
  void* Value = nullptr;
  std::string Key;
  int32_t KeyHash = 0;
};

class TStringCache {
 public:
  explicit TStringCache(int count);

  // Slot of key, or -1 (always for an empty key).
  int IndexOfKey(std::string_view key) const;
  // The slot of key when present, else the next slot in turn.
  void Put(std::string_view key, void* value);
  void* Get(std::string_view key, void* def = nullptr) const;
  void Remove(std::string_view key);
  // Empties every slot; the turn counter is kept.
  void Clear();

  int Capacity() const { return static_cast<int>(slots_.size()); }

 private:
  std::vector<TStringCacheData> slots_;
  int next_ = 0;
};

// Typed view over TStringCache for callers that cache one kind of object.
template <typename T>
class TStringCacheOf {
 public:
  explicit TStringCacheOf(int count) : cache_(count) {}
  int IndexOfKey(std::string_view key) const { return cache_.IndexOfKey(key); }
  void Put(std::string_view key, T* value) { cache_.Put(key, value); }
  T* Get(std::string_view key, T* def = nullptr) const {
    return static_cast<T*>(cache_.Get(key, def));
  }
  void Remove(std::string_view key) { cache_.Remove(key); }
  void Clear() { cache_.Clear(); }

 private:
  TStringCache cache_;
};

}  // namespace kel
