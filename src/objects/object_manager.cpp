#include "objects/object_manager.h"

#include <algorithm>

#include "script/text_utils.h"
#include "text/cp932.h"

namespace kel {

TKelObjectManager::TKelObjectManager() = default;

TKelObjectManager::~TKelObjectManager() {
  uses_ = 0;
  Clear();
}

bool TKelObjectManager::Add(std::unique_ptr<TKelObjectDataCustom>& object) {
  if (!object) return false;
  auto [slot, fresh] = index_.try_emplace(text::LowerAscii(object->Name), object.get());
  if (!fresh) return false;
  objects_.push_back(std::move(object));
  return true;
}

int TKelObjectManager::IndexOf(std::string_view name) {
  const std::string lower = text::LowerAscii(name);
  const int32_t hash = WeightedHash(lower);
  for (size_t i = 0; i < objects_.size(); ++i) {
    TKelObjectDataCustom* o = objects_[i].get();
    if (o && o->NameHash == hash && text::EqualsNoCase(o->Name, lower)) {
      cache_.Put(lower, o);
      return static_cast<int>(i);
    }
  }
  return -1;
}

TKelObjectDataCustom* TKelObjectManager::Find(std::string_view name) {
  const std::string lower = text::LowerAscii(name);
  if (TKelObjectDataCustom* o = cache_.Get(lower)) return o;
  const auto it = index_.find(lower);
  if (it == index_.end()) return nullptr;
  cache_.Put(lower, it->second);
  return it->second;
}

void TKelObjectManager::Retire(size_t index) {
  if (uses_ > 0) {
    retired_.push_back(std::move(objects_[index]));
    has_holes_ = true;
  } else {
    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

int TKelObjectManager::Delete(std::string_view name) {
  const int i = IndexOf(name);
  if (i < 0) return 0;
  const std::string lower = text::LowerAscii(name);
  cache_.Remove(lower);
  index_.erase(lower);
  ++removals_;
  Retire(static_cast<size_t>(i));
  return 1;
}

void TKelObjectManager::Clear() {
  cache_.Clear();
  index_.clear();
  ++removals_;
  if (uses_ > 0) {
    // Slots stay (as holes) so that a running pass keeps its place.
    for (auto& o : objects_)
      if (o) retired_.push_back(std::move(o));
    has_holes_ = true;
  } else {
    // Freed one by one in list order; an object's destructor never reaches
    // back into the table.
    objects_.clear();
    retired_.clear();
  }
}

void TKelObjectManager::EndUse() {
  if (uses_ > 0) --uses_;
  if (uses_ > 0) return;
  if (has_holes_) {
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    has_holes_ = false;
  }
  retired_.clear();
}

template <typename F>
void TKelObjectManager::ForEachIn(GroupSet groups, F&& f) {
  ObjectUseGuard guard(*this);
  // By index, re-reading the size: objects may be added or deleted meanwhile.
  for (size_t i = 0; i < objects_.size(); ++i) {
    TKelObjectDataCustom* o = objects_[i].get();
    if (o && InGroupSet(groups, o->Group)) f(*o);
  }
}

void TKelObjectManager::UpdateAll(int32_t inputMask, int32_t elapsed, GroupSet groups) {
  ForEachIn(groups, [&](TKelObjectDataCustom& o) {
    o.OffsetX = offset_x_;
    o.OffsetY = offset_y_;
    o.Update(inputMask, elapsed);
  });
}

void TKelObjectManager::DrawAll(int32_t outputMask, bool drawOverlays, GroupSet groups) {
  ForEachIn(groups, [&](TKelObjectDataCustom& o) { o.Draw(outputMask, drawOverlays); });
}

void TKelObjectManager::MouseMoveAll(int32_t inputMask, int32_t x, int32_t y, GroupSet groups) {
  ForEachIn(groups, [&](TKelObjectDataCustom& o) { o.MouseMove(inputMask, x, y); });
}

TKelObjectDataCustom* TKelObjectManager::HitTestAll(int32_t inputMask, int32_t x, int32_t y,
                                                    GroupSet groups) {
  ObjectUseGuard guard(*this);
  TKelObjectDataCustom* hit = nullptr;
  // The point travels on from object to object: a button that takes the
  // click moves it away, so that no object after it sees the pointer.
  ForEachIn(groups, [&](TKelObjectDataCustom& o) {
    if (o.HitTest(inputMask, x, y)) hit = &o;
  });
  // An object deleted during the pass is not handed out.
  if (hit && Find(hit->Name) != hit) return nullptr;
  return hit;
}

void TKelObjectManager::ApplySkipStateAll() {
  ForEachIn(kEveryGroup, [](TKelObjectDataCustom& o) { o.ApplySkipState(); });
}

}  // namespace kel
