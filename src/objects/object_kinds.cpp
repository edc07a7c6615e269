// The kind registry. To add a kind: a code in ObjectKind, its class in
// object_data.h, its command set (command_sets.h) and one row below.
#include "objects/object_kinds.h"

#include <array>

#include "objects/command_sets.h"
#include "objects/object_data.h"
#include "text/cp932.h"

namespace kel {

namespace {

using Made = std::unique_ptr<TKelObjectDataCustom>;

// Kinds that hold nothing of the environment.
template <class T>
Made Plain(std::string name, const ObjectEnvironment&) {
  // The unused environment parameter stays in the signature because a row's Make is a plain
  // ObjectFactory pointer, and each factory here must have that type.
  return std::make_unique<T>(std::move(name));
}

// File objects: the lookup a loaded game reads their file through again.
Made FileObject(std::string name, const ObjectEnvironment& env) {
  return std::make_unique<TKelObjectDataFile>(std::move(name), env.Files);
}

// Image, message and button objects: a layer from the environment's maker.
template <class T>
Made WithLayer(std::string name, const ObjectEnvironment& env) {
  // The object is built with a null layer first, since the maker is asked by the Kind that the
  // finished object carries.
  auto object = std::make_unique<T>(std::move(name), nullptr);
  // Layer stays null when the environment has no maker, and MakeLayer itself may answer null, so
  // code that uses Layer must allow for null in both cases.
  if (env.Layers) object->Layer = env.Layers->MakeLayer(object->Kind);
  return object;
}

// Sound objects: the channel family they stand for.
template <class T, ObjectSoundChannels* ObjectEnvironment::*Family>
Made OnChannels(std::string name, const ObjectEnvironment& env) {
  // Family is a pointer to member fixed by the row, so the channels are looked up in the
  // environment passed at each call. The result is null when that family is absent.
  return std::make_unique<T>(std::move(name), env.*Family);
}

// Effect, camera and cursor objects: the service they stand for.
template <class T, auto Service>
Made OnService(std::string name, const ObjectEnvironment& env) {
  // Service is auto because the services differ in type (TKelGraphic, TCamera, TImageLib). Cursor
  // and SysCursor are both TImageLib pointers, so exchanging them in the rows would still compile.
  return std::make_unique<T>(std::move(name), env.*Service);
}

using SO = SystemObjects;
// Both channel constants have the same type, so the compiler does not notice a sound row that
// names the wrong one.
constexpr auto kStreams = &ObjectEnvironment::StreamChannels;
constexpr auto kEffects = &ObjectEnvironment::BufferedChannels;

// Declaration order of the system variables; see ObjectKindRows.
constexpr ObjectKindRow kRows[] = {
    // kind, type, group, factory, commands, system variable, how many
    {kKindSystem, "sys", kGroupNone, Plain<TKelObjectDataSystem>, &kSystemCommandSet, "sys",
     SO::kOne},
    {kKindGameData, "dat", kGroupNone, Plain<TKelObjectDataGameData>, &kGameDataCommandSet, "dat",
     SO::kOne},
    {kKindSystemData, "sdat", kGroupNone, Plain<TKelObjectDataSystemData>, &kSystemDataCommandSet,
     "sdat", SO::kOne},
    {kKindSound, "snd", kGroupNone, OnChannels<TKelObjectDataSound, kStreams>, &kSoundCommandSet,
     "snd", SO::kPerStreamChannel},
    {kKindDirectSound, "dsnd", kGroupNone, OnChannels<TKelObjectDataDirectSound, kEffects>,
     &kDirectSoundCommandSet, "dsnd", SO::kPerEffectChannel},
    {kKindImage,
     "img",
     kGroupImage,
     WithLayer<TKelObjectDataImage>,
     &kImageCommandSet,
     {},
     SO::kNone},
    {kKindMessage,
     "msg",
     kGroupMessage,
     WithLayer<TKelObjectDataMessage>,
     &kMessageCommandSet,
     {},
     SO::kNone},
    {kKindButton,
     "btn",
     kGroupButton,
     WithLayer<TKelObjectDataButton>,
     &kButtonCommandSet,
     {},
     SO::kNone},
    {kKindEffect, "eff", kGroupEffect,
     OnService<TKelObjectDataEffect, &ObjectEnvironment::Compositor>, &kEffectCommandSet, "eff",
     SO::kOne},
    {kKindCursor, "csr", kGroupCursor, OnService<TKelObjectDataCursor, &ObjectEnvironment::Cursor>, &kCursorCommandSet, "csr",
     SO::kOne},
    {kKindSysCursor, "scsr", kGroupSysCursor,
     OnService<TKelObjectDataSysCursor, &ObjectEnvironment::SysCursor>, &kSysCursorCommandSet,
     "scsr", SO::kOne},
    {kKindLog, "log", kGroupNone, Plain<TKelObjectDataLog>, &kLogCommandSet, "log", SO::kOne},
    {kKindCamera, "cam", kGroupCamera, OnService<TKelObjectDataCamera, &ObjectEnvironment::Camera>, &kCameraCommandSet, "cam",
     SO::kOne},
    {kKindReplace, "rep", kGroupNone, Plain<TKelObjectDataReplace>, &kReplaceCommandSet, "rep",
     SO::kOne},
    {kKindPath, "path", kGroupNone, Plain<TKelObjectDataPath>, &kPathCommandSet, "path", SO::kOne},
    {kKindDirectShow, "show", kGroupMovie, Plain<TKelObjectDataDirectShow>, &kDirectShowCommandSet,
     "show", SO::kOne},
    {kKindSysImage,
     "simg",
     kGroupSysImage,
     WithLayer<TKelObjectDataSysImage>,
     &kSysImageCommandSet,
     {},
     SO::kNone},
    {kKindSysButton,
     "sbtn",
     kGroupSysButton,
     WithLayer<TKelObjectDataSysButton>,
     &kSysButtonCommandSet,
     {},
     SO::kNone},
    {kKindFile, "file", kGroupNone, FileObject, &kFileCommandSet, {}, SO::kNone},
    {kKindTcp, "tcp", kGroupNetwork, Plain<TKelObjectDataTCP>, &kTcpCommandSet, "tcp", SO::kOne},
    {kKindDialog, "dlg", kGroupNone, Plain<TKelObjectDataDialog>, &kDialogCommandSet, "dlg",
     SO::kOne},
    // The read-position log's variable is llog.
    {kKindSkipLog, "slog", kGroupNone, Plain<TKelObjectDataSkipLog>, &kSkipLogCommandSet, "llog",
     SO::kOne},
    {kKindFileLog, "flog", kGroupNone, Plain<TKelObjectDataFileLog>, &kFileLogCommandSet, "flog",
     SO::kOne},
    {kKindMath, "math", kGroupNone, Plain<TKelObjectMath>, &kMathCommandSet, "math", SO::kOne},
    {kKindExtend, "ext", kGroupExtend, Plain<TKelObjectDataExtend>, &kExtendCommandSet, "ext",
     SO::kOne},
};

// Row index by kind code; -1 for unused codes.
constexpr std::array<int8_t, 256> kRowOfKind = [] {
  std::array<int8_t, 256> index{};
  // Zero would be a valid index, that of the sys row, so codes without a row need -1: kind 24
  // stays -1 and KindRow answers null for it.
  index.fill(-1);
  // Codes and row positions differ: kind 11 (csr) gets index 9, kind 10 (scsr) index 10 and kind
  // 25 (math) index 23. If two rows shared a code, the later one would win. The int8_t entries
  // limit the table to 128 rows.
  for (size_t i = 0; i < std::size(kRows); ++i) index[kRows[i].Kind] = static_cast<int8_t>(i);
  return index;
}();

}  // namespace

// The rows are static, so the span and pointers to its rows stay valid for the whole run.
std::span<const ObjectKindRow> ObjectKindRows() { return kRows; }

const ObjectKindRow* KindRow(uint8_t kind) {
  // No range check is needed: a uint8_t cannot exceed 255 and the index has 256 entries.
  const int8_t i = kRowOfKind[kind];
  return i < 0 ? nullptr : &kRows[i];
}

const ObjectKindRow* KindRowOfTypeName(std::string_view typeName) {
  // Compares the declared type name, not the system variable: "slog" finds its row, while "llog"
  // finds none. The loop variable must remain a reference, because its address is returned and has
  // to point into kRows.
  for (const ObjectKindRow& r : kRows)
    if (text::EqualsNoCase(r.TypeName, typeName)) return &r;
  return nullptr;
}

uint8_t KindOfTypeName(std::string_view typeName) {
  const ObjectKindRow* r = KindRowOfTypeName(typeName);
  // 0 can stand for unknown because kind codes start at 1.
  return r ? r->Kind : uint8_t{0};
}

std::string_view TypeNameOfKind(uint8_t kind) {
  const ObjectKindRow* r = KindRow(kind);
  return r ? r->TypeName : std::string_view();
}

uint8_t GroupOfKind(uint8_t kind) {
  const ObjectKindRow* r = KindRow(kind);
  // The fallback 0 equals kGroupNone, so the answer alone does not tell an unused code from a kind
  // without a group: 24 and 19 (file) both give 0. Use KindRow to tell them apart.
  return r ? r->Group : uint8_t{0};
}

}  // namespace kel
