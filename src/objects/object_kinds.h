// The script object kinds: their codes and groups, and the kind registry
// (one row per kind: type name, group, factory, command set, system objects).
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "script/script_members.h"

namespace kel {

// Kind codes (24 is not used).
enum ObjectKind : uint8_t {
  kKindSystem = 1,       // sys
  kKindGameData = 2,     // dat
  kKindSystemData = 3,   // sdat
  kKindSound = 4,        // snd: a stream sound channel
  kKindDirectSound = 5,  // dsnd: a buffered (effect) sound channel
  kKindImage = 6,        // img
  kKindMessage = 7,      // msg
  kKindButton = 8,       // btn
  kKindEffect = 9,       // eff
  kKindSysCursor = 10,   // scsr
  kKindCursor = 11,      // csr
  kKindLog = 12,         // log
  kKindCamera = 13,      // cam
  kKindReplace = 14,     // rep
  kKindPath = 15,        // path
  kKindDirectShow = 16,  // show
  kKindSysImage = 17,    // simg
  kKindSysButton = 18,   // sbtn
  kKindFile = 19,        // file
  kKindTcp = 20,         // tcp
  kKindDialog = 21,      // dlg
  kKindSkipLog = 22,     // slog (the predeclared llog too)
  kKindFileLog = 23,     // flog
  kKindMath = 25,        // math
  kKindExtend = 26,      // ext
};

// Group codes; a group set (GroupSet) has bit g for group g, and a group
// above 15 is never a member.
enum ObjectGroup : uint8_t {
  kGroupNone = 0,
  kGroupImage = 1,
  kGroupMessage = 2,
  kGroupButton = 3,
  kGroupEffect = 4,
  kGroupSysCursor = 5,
  kGroupCursor = 6,
  kGroupSysImage = 7,
  kGroupSysButton = 8,
  kGroupExtend = 9,
  kGroupCamera = 10,
  kGroupMovie = 11,
  kGroupNetwork = 12,
};

constexpr GroupSet GroupBit(int group) {
  return (group >= 0 && group <= 15) ? static_cast<GroupSet>(1u << group) : GroupSet{0};
}
constexpr bool InGroupSet(GroupSet set, int group) { return (set & GroupBit(group)) != 0; }
// What the update and draw passes select: groups 1 to 12.
inline constexpr GroupSet kAllObjectGroups = kGroupsAllScripted;
static_assert(kAllObjectGroups == 0x1FFE);
// Every group an object can have.
inline constexpr GroupSet kEveryGroup = 0xFFFF;

class TKelObjectDataCustom;
struct ObjectCommandSet;
struct ObjectEnvironment;

// Makes a new object of its row's kind under name, with what the environment
// provides (layers, sound channels).
using ObjectFactory = std::unique_ptr<TKelObjectDataCustom> (*)(std::string name,
                                                              const ObjectEnvironment& env);

// How many system objects a kind's predeclared variable holds.
enum class SystemObjects : uint8_t {
  kNone,              // scripts declare objects of this kind
  kOne,               // one object, "<variable>,0"
  kPerStreamChannel,  // one per stream sound channel
  kPerEffectChannel,  // one per effect sound channel
};

// One row of the kind registry: everything the object library knows of a
// kind. The factory, the command dispatch, the predeclared system objects and
// the types scripts may declare (those without system objects) all read it,
// so a new kind is one row (object_kinds.cpp).
struct ObjectKindRow {
  uint8_t Kind;
  std::string_view TypeName;  // the word scripts declare variables with
  uint8_t Group;              // selects the per-frame passes
  ObjectFactory Make;
  const ObjectCommandSet* Commands;
  std::string_view SystemVariable;  // the predeclared variable; empty for none
  SystemObjects SystemCount;
};

// The 25 rows in the order of the predeclared system variables (kind order,
// except that csr precedes scsr); rows of kinds without system objects stand
// between them and declare nothing.
std::span<const ObjectKindRow> ObjectKindRows();
// The row of a kind, or null for an unused code.
const ObjectKindRow* KindRow(uint8_t kind);
// The row of a type name (any case), or null for an unknown one.
const ObjectKindRow* KindRowOfTypeName(std::string_view typeName);

// The kind of a type name (any case), or 0 for an unknown one.
uint8_t KindOfTypeName(std::string_view typeName);
// The type name of a kind, or empty for an unused code.
std::string_view TypeNameOfKind(uint8_t kind);
// The group of a kind (0 for an unused code).
uint8_t GroupOfKind(uint8_t kind);

}  // namespace kel
