// The table of script objects: owns them in creation order, finds them by
// name ignoring case (through a 16-entry cache, then an index by lower-cased
// name; IndexOf scans the list comparing the precomputed name hash first),
// and runs the per-frame passes over the objects of chosen groups.
//
// Objects deleted while the table is in use (a pass running, or a command
// being offered to objects, see ObjectUseGuard) leave the lookup at once but
// are freed only when the last use ends, so no caller is left holding a freed
// object.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "objects/object_data.h"
#include "objects/object_kinds.h"
#include "script/string_cache.h"

namespace kel {

class TKelObjectManager {
 public:
  static constexpr int kNameCacheSize = 16;

  TKelObjectManager();
  ~TKelObjectManager();
  TKelObjectManager(const TKelObjectManager&) = delete;
  TKelObjectManager& operator=(const TKelObjectManager&) = delete;

  // False (object not taken; the caller frees it) for null or a name already
  // present in any case.
  bool Add(std::unique_ptr<TKelObjectDataCustom>& object);
  // List index of the object named name (any case), or -1.
  int IndexOf(std::string_view name);
  TKelObjectDataCustom* Find(std::string_view name);
  // 1 when the object existed and is gone, else 0.
  int Delete(std::string_view name);
  void Clear();

  void SetOffset(int32_t x, int32_t y) {
    offset_x_ = x;
    offset_y_ = y;
  }
  int32_t OffsetX() const { return offset_x_; }
  int32_t OffsetY() const { return offset_y_; }

  void UpdateAll(int32_t inputMask, int32_t elapsed, GroupSet groups);
  void DrawAll(int32_t outputMask, bool drawOverlays, GroupSet groups);
  void MouseMoveAll(int32_t inputMask, int32_t x, int32_t y, GroupSet groups);
  // The last object in list order whose HitTest answered true, or null.
  TKelObjectDataCustom* HitTestAll(int32_t inputMask, int32_t x, int32_t y, GroupSet groups);
  // Every object, whatever its group.
  void ApplySkipStateAll();

  // Objects in list order (slots of objects deleted during a use are null
  // until the use ends).
  int Count() const { return static_cast<int>(objects_.size()); }
  TKelObjectDataCustom* At(int index) const { return objects_[static_cast<size_t>(index)].get(); }

  // Counts deletions and clears, so a caller can tell that objects it looked
  // up may be gone.
  uint64_t RemovalCount() const { return removals_; }

  // While at least one use is open, deleted objects are kept alive.
  void BeginUse() { ++uses_; }
  void EndUse();

 private:
  template <typename F>
  void ForEachIn(GroupSet groups, F&& f);
  void Retire(size_t index);

  std::vector<std::unique_ptr<TKelObjectDataCustom>> objects_;
  std::vector<std::unique_ptr<TKelObjectDataCustom>> retired_;
  TStringCacheOf<TKelObjectDataCustom> cache_{kNameCacheSize};
  // Lower-cased name to object, for every object in the lookup.
  std::unordered_map<std::string, TKelObjectDataCustom*> index_;
  int32_t offset_x_ = 0;
  int32_t offset_y_ = 0;
  uint64_t removals_ = 0;
  int uses_ = 0;
  bool has_holes_ = false;
};

class ObjectUseGuard {
 public:
  explicit ObjectUseGuard(TKelObjectManager& m) : m_(m) { m_.BeginUse(); }
  ~ObjectUseGuard() { m_.EndUse(); }
  ObjectUseGuard(const ObjectUseGuard&) = delete;
  ObjectUseGuard& operator=(const ObjectUseGuard&) = delete;

 private:
  TKelObjectManager& m_;
};

}  // namespace kel
