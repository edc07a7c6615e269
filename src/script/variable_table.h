// One variable table (system, global or local variables): the variables in
// declaration order with their scope, access flags and name hash, the by-name
// operations with their messages, and the saved form.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/value.h"
#include "script/value_array.h"
#include "script/value_object_hooks.h"
#include "storage/memory_stream.h"

namespace kel {

class ErrorLog;

// Access flags of a variable.
inline constexpr uint16_t kVarRead = 1;
inline constexpr uint16_t kVarWrite = 2;
inline constexpr uint16_t kVarUndeclare = 4;
inline constexpr uint16_t kVarAllFlags = 7;

struct TValueData {
  int16_t scope = 0;  // subroutine level; 0 in the system and global tables
  uint16_t flags = kVarAllFlags;
  int32_t hash = 0;
  std::unique_ptr<TValueArrayCustom> array;  // null only for a loaded record of unknown kind
  // Name and object type of a loaded record without array (an unknown element
  // kind), kept so that saving writes them back.
  std::string orphanName;
  std::string orphanObjectType;

  const std::string& Name() const { return array ? array->name : orphanName; }
};

// The hooks, when installed, must outlive the table or be removed first:
// clearing and destroying a table deletes the objects of owning arrays.
class TValue {
 public:
  TValue() = default;
  ~TValue();
  TValue(const TValue&) = delete;
  TValue& operator=(const TValue&) = delete;

  // While 0, none of the table's messages is written.
  uint8_t ErrorsOn = 1;

  // Object services for owning object arrays; null means none installed: new
  // elements still get their names (so the variable reads as those object
  // names) but no object is made, deleting does nothing, saving writes names
  // only and loading reads names only.
  void SetObjectHooks(ValueObjectHooks* hooks) { hooks_ = hooks; }
  ValueObjectHooks* ObjectHooks() const { return hooks_; }
  // Where the table's messages go; null (the default): nowhere.
  void SetErrorLog(ErrorLog* log) { log_ = log; }

  // Index of the first variable with this scope whose name equals name
  // ignoring ASCII case, or -1. hash is NameHashNoCase(name).
  int FindVariable(std::string_view name, int32_t scope) const;
  int FindVariable(std::string_view name, int32_t hash, int32_t scope) const;

  // False for an empty name, a name already declared at this scope, an element
  // kind other than 0-2, a scope outside 16 bits, or a shape refused by the
  // size limit (reported as "配列の要素数が大きすぎます:" with the name). Owning
  // object arrays create their objects (refusals are reported, the variable
  // stays).
  bool Declare(std::string_view name, std::string_view objectType, bool nonOwning, uint16_t flags,
               uint8_t elementKind, int32_t scope, int32_t d3, int32_t d2, int32_t d1, int32_t d0);
  // Removes the variable when found and (force or its undeclare flag); an
  // owning object array deletes its objects. No message.
  bool Undeclare(std::string_view name, int32_t scope, bool force);

  // Reads one element; see the messages in the source. On a failed lookup or
  // lock out is kind 4. Integers come with their decimal text, strings with
  // their integer reading.
  bool ReadValue(std::string_view name, const ValueIndex& index, bool ignoreLocks,
                 TReturnValue& out, int32_t scope) const;
  // Writes one element; the value takes the variable's element kind without
  // its payload being converted (integers store IntValue, strings and object
  // names TextValue).
  bool WriteValue(std::string_view name, const ValueIndex& index, bool ignoreLocks,
                  TReturnValue value, int32_t scope);
  // The same on a variable already found (index from FindVariable).
  bool ReadAt(int variable, std::string_view name, const ValueIndex& index, bool ignoreLocks,
              TReturnValue& out) const;
  bool WriteAt(int variable, std::string_view name, const ValueIndex& index, bool ignoreLocks,
               const TReturnValue& value);

  // Frees every variable whose scope is above level.
  void DropScopesAbove(int32_t level);
  // Frees every variable (owning object arrays delete their objects).
  void Clear();

  // The saved form: count, then per variable scope, flags, hash, element kind,
  // non-owning, name, object type (Str16) and the array block.
  void SaveToStream(MemoryStream& stream) const;
  // Empties the table and reads a saved table. Never reports messages. False
  // when the data is damaged or short: the variables read whole before the
  // damage stay, the damaged one is dropped (objects it loaded are deleted),
  // and the stream is never read past its end.
  bool LoadFromStream(MemoryStream& stream);

  int Count() const { return static_cast<int>(vars_.size()); }
  const TValueData& Data(int i) const { return *vars_[static_cast<size_t>(i)]; }
  TValueData& Data(int i) { return *vars_[static_cast<size_t>(i)]; }

  // Counts changes to the set of variables (declare, undeclare, clear, load),
  // so callers may keep a found index while it stays the same.
  uint64_t Generation() const { return generation_; }

  // Reports message + name when ErrorsOn is set and there is a log.
  void Report(std::string_view message, std::string_view name) const;

 private:
  void FreeVariable(size_t i);

  std::vector<std::unique_ptr<TValueData>> vars_;
  ValueObjectHooks* hooks_ = nullptr;
  ErrorLog* log_ = nullptr;
  uint64_t generation_ = 0;
};

}  // namespace kel
