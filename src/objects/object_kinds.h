// The script object kinds: their codes, the type names scripts declare them
// with, and the group that selects the per-frame passes they take part in.
#pragma once
#include <cstdint>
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

struct ObjectKindInfo {
  uint8_t Kind;
  std::string_view TypeName;
  uint8_t Group;
};

// The 25 kinds in code order.
inline constexpr ObjectKindInfo kObjectKinds[] = {
    {kKindSystem, "sys", kGroupNone},        {kKindGameData, "dat", kGroupNone},
    {kKindSystemData, "sdat", kGroupNone},   {kKindSound, "snd", kGroupNone},
    {kKindDirectSound, "dsnd", kGroupNone},  {kKindImage, "img", kGroupImage},
    {kKindMessage, "msg", kGroupMessage},    {kKindButton, "btn", kGroupButton},
    {kKindEffect, "eff", kGroupEffect},      {kKindSysCursor, "scsr", kGroupSysCursor},
    {kKindCursor, "csr", kGroupCursor},      {kKindLog, "log", kGroupNone},
    {kKindCamera, "cam", kGroupCamera},      {kKindReplace, "rep", kGroupNone},
    {kKindPath, "path", kGroupNone},         {kKindDirectShow, "show", kGroupMovie},
    {kKindSysImage, "simg", kGroupSysImage}, {kKindSysButton, "sbtn", kGroupSysButton},
    {kKindFile, "file", kGroupNone},         {kKindTcp, "tcp", kGroupNetwork},
    {kKindDialog, "dlg", kGroupNone},        {kKindSkipLog, "slog", kGroupNone},
    {kKindFileLog, "flog", kGroupNone},      {kKindMath, "math", kGroupNone},
    {kKindExtend, "ext", kGroupExtend},
};

// The kind of a type name (any case), or 0 for an unknown one.
uint8_t KindOfTypeName(std::string_view typeName);
// The type name of a kind, or empty for an unused code.
std::string_view TypeNameOfKind(uint8_t kind);
// The group of a kind (0 for an unused code).
uint8_t GroupOfKind(uint8_t kind);

}  // namespace kel
