#include "storage/cache.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kel {
namespace {

// A cached object whose size is given by the stream's first byte times a unit,
// and which counts its destructions.
struct Item {
  explicit Item(int64_t s, int* freed) : size(s), freed(freed) {}
  ~Item() {
    if (freed) ++*freed;
  }
  int64_t size;
  int* freed;
};

class ItemCache : public TCache<Item> {
 public:
  explicit ItemCache(int64_t capacity, int64_t unit = 1) : TCache(capacity), unit_(unit) {}
  int loads = 0;
  int freed = 0;

 protected:
  std::unique_ptr<Item> LoadItem(MemoryStream* stream, int32_t, const std::string& key) override {
    ++loads;
    if (key.find("throw") != std::string::npos) throw std::runtime_error("damaged");
    if (key.find("bad") != std::string::npos) return nullptr;
    uint8_t b = 1;
    if (stream) stream->Read(&b, 1);
    return std::make_unique<Item>(b * unit_, &freed);
  }
  int64_t ItemSize(const Item& item) const override { return item.size; }

 private:
  int64_t unit_;
};

TEST(Cache, NamesFoldCaseAndAHitSkipsTheStreamUnread) {
  ItemCache cache(1000);
  MemoryStream s(std::string("\x05\x05\x05\x05\x05\x05\x05\x05", 8));
  Item* a = cache.Acquire(&s, 3, "Face01.PNG");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(s.Position(), 1u);  // the loader read one byte
  s.Seek(4);
  Item* b = cache.Acquire(&s, 3, "face01.png");
  EXPECT_EQ(a, b);
  EXPECT_EQ(cache.loads, 1);
  EXPECT_EQ(s.Position(), 7u);  // skipped by the given length, not decoded
  const auto* e = cache.Find("FACE01.png");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->key, "face01.png");
  EXPECT_EQ(e->references, 2);
  EXPECT_EQ(e->uses, 2);
  EXPECT_EQ(cache.RequestCount(), 2);
}

TEST(Cache, ZeroCapacityEvictsAnIdleEntryAtItsRelease) {
  ItemCache cache(0);
  MemoryStream s(std::string("\x04", 1));
  Item* a = cache.Acquire(&s, 1, "a.png");
  cache.Release(a);
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_EQ(cache.freed, 1);
}

TEST(Cache, AnIdleEntryExpiresAfterFortyEightTrims) {
  ItemCache cache(1 << 30);
  Item* pic = cache.Acquire(nullptr, 0, "pic.bmp");
  cache.Release(pic);  // its own trim is the first of 48
  for (int i = 1; i <= 46; ++i) cache.Acquire(nullptr, 0, "other" + std::to_string(i));
  EXPECT_NE(cache.Find("pic.bmp"), nullptr);
  cache.Acquire(nullptr, 0, "other47");
  EXPECT_EQ(cache.Find("pic.bmp"), nullptr);
  // Entries still held never age.
  EXPECT_NE(cache.Find("other1"), nullptr);
}

TEST(Cache, OverBudgetEvictsFewestUsesThenLowestAge) {
  constexpr int64_t kMB = 1 << 20;
  struct Case {
    const char* name;
    int uses_a;               // acquisitions of a (b is acquired once)
    bool release_a_first;     // a then idles longer than b
    const char* evicted;      // entry that goes when the budget is lowered
  };
  const Case cases[] = {
      {"fewer uses goes first, whatever the age", 2, true, "b"},
      {"equal uses: the lower age goes first", 1, true, "a"},
      {"equal uses: the lower age goes first (other order)", 1, false, "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ItemCache cache(1 << 30, kMB);
    Item* a = nullptr;
    for (int i = 0; i < c.uses_a; ++i) a = cache.Acquire(nullptr, 0, "a");
    Item* b = cache.Acquire(nullptr, 0, "b");
    for (int i = 1; i < c.uses_a; ++i) cache.Release(a);
    if (c.release_a_first) {
      cache.Release(a);
      cache.Release(b);
    } else {
      cache.Release(b);
      cache.Release(a);
    }
    cache.SetCapacity(kMB + kMB / 2);  // two idle MB over a budget of 1.5
    ASSERT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.Find(c.evicted), nullptr);
    // An entry in use is never evicted, however large.
    cache.SetCapacity(0);
    EXPECT_EQ(cache.Count(), 0u);
  }
  ItemCache cache(0, kMB);
  cache.Acquire(nullptr, 0, "held");
  cache.SetCapacity(0);
  EXPECT_EQ(cache.Count(), 1u);
}

TEST(Cache, ByteSumsDoNotWrapAtFourGigabytes) {
  constexpr int64_t kUnit = int64_t{1} << 30;  // sizes in GiB
  ItemCache cache(int64_t{5} << 30, kUnit);
  MemoryStream s(std::string("\x03\x03", 2));
  Item* a = cache.Acquire(&s, 1, "a");
  Item* b = cache.Acquire(&s, 1, "b");
  cache.Release(a);
  EXPECT_EQ(cache.Count(), 2u);  // 3 GiB idle is within a 5 GiB budget
  cache.Release(b);
  EXPECT_EQ(cache.Count(), 1u);  // 6 GiB idle is over it
  EXPECT_EQ(cache.IdleBytes(), int64_t{3} << 30);
}

TEST(Cache, FailedLoadsMakeNoEntryAndForeignReleasesFree) {
  ItemCache cache(1000);
  EXPECT_EQ(cache.Acquire(nullptr, 0, "bad.png"), nullptr);
  EXPECT_EQ(cache.Acquire(nullptr, 0, "throw.png"), nullptr);
  EXPECT_EQ(cache.Count(), 0u);
  // A second request tries to decode again.
  EXPECT_EQ(cache.Acquire(nullptr, 0, "bad.png"), nullptr);
  EXPECT_EQ(cache.loads, 3);

  Item* held = cache.Acquire(nullptr, 0, "held");
  cache.Release(new Item(1, &cache.freed));
  EXPECT_EQ(cache.freed, 1);
  // Releasing more often than acquired stops at zero references.
  cache.Release(held);
  cache.Release(held);
  const auto* e = cache.Find("held");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->references, 0);
  EXPECT_EQ(cache.freed, 1);
}

}  // namespace
}  // namespace kel
