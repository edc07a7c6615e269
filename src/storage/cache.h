// The generic name-keyed, reference-counted cache of decoded objects with an
// idle-memory budget. Pictures and sounds used by several holders are decoded
// once and kept for a while after the last holder lets go, so that something
// shown again soon is not decoded again.
//
// A specialisation implements LoadItem (decode one object from a stream) and
// ItemSize (the bytes it holds). All operations run on the main thread.
#pragma once
#include <cstdint>
#include <exception>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "storage/memory_stream.h"
#include "text/cp932.h"

namespace kel {

// One cache entry.
template <class T>
struct TCacheListObject {
  std::string key;            // lower-cased name the object was requested under
  int32_t stream_length = 0;  // stream bytes the object occupies
  int64_t memory_size = 0;    // bytes the object holds (ItemSize)
  std::unique_ptr<T> object;
  int32_t references = 0;  // holders; never below 0
  int32_t uses = 0;        // times handed out (1 when created)
  int32_t age = 0;         // idle countdown, reset on every request and release
};

template <class T>
class TCache {
 public:
  // Idle countdown given to an entry on every request and release: an idle
  // entry survives at most this many trims.
  static constexpr int32_t kIdleAge = 48;

  explicit TCache(int64_t capacity = 0) : capacity_(capacity) {}
  virtual ~TCache() { Clear(); }
  TCache(const TCache&) = delete;
  TCache& operator=(const TCache&) = delete;

  // Returns the object cached under name (case-folded), or decodes it from the
  // stream. On a hit the stream is advanced by length without reading. The
  // caller becomes a holder and hands the object back with Release. Returns
  // nullptr when the object cannot be decoded (no entry is made).
  T* Acquire(MemoryStream* stream, int32_t length, std::string_view name) {
    std::string key = text::LowerAscii(name);
    ++request_count_;
    for (auto& e : entries_) {
      if (e.key != key) continue;
      ++e.references;
      ++e.uses;
      e.age = kIdleAge;
      if (stream) stream->Seek(stream->Position() + static_cast<size_t>(length > 0 ? length : 0));
      Trim();
      return e.object.get();
    }
    std::unique_ptr<T> obj;
    try {
      obj = LoadItem(stream, length, key);
    } catch (const std::exception&) {
      obj.reset();  // a decoding failure is a missing object, reported by the caller
    }
    if (!obj) return nullptr;
    TCacheListObject<T> e;
    e.key = std::move(key);
    e.stream_length = length;
    e.memory_size = ItemSize(*obj);
    e.object = std::move(obj);
    e.references = 1;
    e.uses = 1;
    e.age = kIdleAge;
    T* result = e.object.get();
    entries_.push_back(std::move(e));
    Trim();
    return result;
  }

  // Lets go of one reference. An object the cache does not hold is taken over
  // and freed at once (it must have been allocated with new).
  void Release(T* object) {
    if (!object) return;
    for (auto& e : entries_) {
      if (e.object.get() != object) continue;
      if (e.references > 0) --e.references;
      e.age = kIdleAge;
      Trim();
      return;
    }
    delete object;
  }

  void SetCapacity(int64_t bytes) {
    capacity_ = bytes;
    Trim();
  }
  int64_t Capacity() const { return capacity_; }

  // Frees every entry and its object.
  void Clear() { entries_.clear(); }

  // Ages idle entries, drops those whose age ran out, then evicts the least
  // used idle entries while their memory reaches the budget.
  void Trim() {
    if (entries_.empty()) return;
    for (auto& e : entries_)
      if (e.references == 0 && e.age > 0) --e.age;
    entries_.remove_if([](const TCacheListObject<T>& e) { return e.references == 0 && e.age == 0; });
    for (;;) {
      int64_t idle = IdleBytes();
      if (idle == 0 || idle < capacity_) break;
      auto victim = entries_.end();
      int64_t best = 0;
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->references != 0) continue;
        int64_t score = static_cast<int64_t>(it->uses) * kIdleAge + it->age;
        if (victim == entries_.end() || score < best) {
          victim = it;
          best = score;
        }
      }
      if (victim == entries_.end()) break;
      entries_.erase(victim);
    }
  }

  // Summed memory of the entries nobody references.
  int64_t IdleBytes() const {
    int64_t sum = 0;
    for (const auto& e : entries_)
      if (e.references == 0) sum += e.memory_size;
    return sum;
  }
  // Inspection, for diagnostics and tests.
  size_t Count() const { return entries_.size(); }
  int64_t RequestCount() const { return request_count_; }
  const TCacheListObject<T>* Find(std::string_view name) const {
    std::string key = text::LowerAscii(name);
    for (const auto& e : entries_)
      if (e.key == key) return &e;
    return nullptr;
  }
  const std::list<TCacheListObject<T>>& Entries() const { return entries_; }

 protected:
  // Decodes one object from the stream (which may be null), or returns null.
  // key is already lower case. May throw; a throw counts as a failed decode.
  virtual std::unique_ptr<T> LoadItem(MemoryStream* stream, int32_t length,
                                      const std::string& key) = 0;
  // Bytes the object holds.
  virtual int64_t ItemSize(const T& object) const = 0;

 private:
  int64_t capacity_ = 0;
  int64_t request_count_ = 0;
  std::list<TCacheListObject<T>> entries_;  // oldest first
};

}  // namespace kel
