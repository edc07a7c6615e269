/*
 * Keeps the variables of one table, finds them by name and scope, and checks element access
 * against each variable's flags. ReadValue and WriteValue look the name up and pass the index, or
 * -1, on to ReadAt and WriteAt, which report failures. Variables leave through FreeVariable, where
 * destroying the array may call the object hooks and so come back into the table. Changes to the
 * set of variables raise generation_, which tells callers that an index they kept is out of date.
 */
#include "script/variable_table.h"

#include <utility>

#include "script/error_log.h"
#include "script/script_messages.h"
#include "script/text_utils.h"
#include "script/value_text.h"
#include "storage/record_io.h"
#include "text/cp932.h"

namespace kel {

TValue::~TValue() { Clear(); }

void TValue::Report(std::string_view message, std::string_view name) const {
  if (!ErrorsOn || !log_) return;
  std::string line(message);
  line += name;
  log_->Report(line);
}

int TValue::FindVariable(std::string_view name, int32_t scope) const {
  return FindVariable(name, NameHashNoCase(name), scope);
}

int TValue::FindVariable(std::string_view name, int32_t hash, int32_t scope) const {
  for (size_t i = 0; i < vars_.size(); ++i) {
    const TValueData& d = *vars_[i];
    // Comparing the hash first avoids needless text comparisons; the text then settles equal
    // hashes. A record without an array is not found by name.
    if (d.hash == hash && d.scope == scope && d.array && text::EqualsNoCase(d.array->name, name))
      return static_cast<int>(i);
  }
  return -1;
}

bool TValue::Declare(std::string_view name, std::string_view objectType, bool nonOwning,
                     uint16_t flags, uint8_t elementKind, int32_t scope, int32_t d3, int32_t d2,
                     int32_t d1, int32_t d0) {
  if (name.empty() || elementKind > kValueObject) return false;
  if (scope < INT16_MIN || scope > INT16_MAX) return false;
  int32_t hash = NameHashNoCase(name);
  // The same name may be declared again at another scope.
  if (FindVariable(name, hash, scope) >= 0) return false;
  auto data = std::make_unique<TValueData>();
  data->array =
      MakeValueArray(elementKind, std::string(name), std::string(objectType), nonOwning, this);
  // An owning array creates its objects during this call, before the record is in vars_, so a hook
  // that looks the variable up does not find it yet. A refused shape has created nothing, and the
  // record is simply dropped.
  if (!data->array->SetShape(d3, d2, d1, d0)) {
    Report(script_text::ArrayTooLarge(), name);
    return false;
  }
  data->scope = static_cast<int16_t>(scope);
  data->flags = flags;
  data->hash = hash;
  vars_.push_back(std::move(data));
  ++generation_;
  return true;
}

void TValue::FreeVariable(size_t i) {
  // Take the record out first: deleting objects may call back into the table.
  std::unique_ptr<TValueData> gone = std::move(vars_[i]);
  vars_.erase(vars_.begin() + static_cast<std::ptrdiff_t>(i));
  // Later variables have just moved down by one. Raising the count before the objects are deleted
  // lets a callback see that its kept index is stale.
  ++generation_;
  gone.reset();
}

bool TValue::Undeclare(std::string_view name, int32_t scope, bool force) {
  int i = FindVariable(name, scope);
  if (i < 0) return false;
  if (!force && !(vars_[static_cast<size_t>(i)]->flags & kVarUndeclare)) return false;
  FreeVariable(static_cast<size_t>(i));
  return true;
}

bool TValue::ReadValue(std::string_view name, const ValueIndex& index, bool ignoreLocks,
                       TReturnValue& out, int32_t scope) const {
  return ReadAt(FindVariable(name, scope), name, index, ignoreLocks, out);
}

bool TValue::ReadAt(int variable, std::string_view name, const ValueIndex& index, bool ignoreLocks,
                    TReturnValue& out) const {
  if (variable < 0 || variable >= Count()) {
    Report(script_text::VariableUndeclared(), name);
    out = MakeNoneValue();
    return false;
  }
  const TValueData& d = *vars_[static_cast<size_t>(variable)];
  if (!ignoreLocks && !(d.flags & kVarRead)) {
    Report(script_text::ReadLocked(), name);
    out = MakeNoneValue();
    return false;
  }
  // A position out of range arrives as -1 from LinearIndex, and ReadElement refuses it.
  if (!d.array || !d.array->ReadElement(d.array->LinearIndex(index), out)) {
    Report(script_text::ReadOutOfRange(), name);
    out = MakeNoneValue();
    return false;
  }
  // Fills in the other view of the value: 12 gets the text "12", the text "$1F" gets 31 and "abc"
  // gets 0. Object names keep IntValue 0.
  if (out.ValueKind == kValueInteger) {
    AppendDecimal(out.TextValue, out.IntValue);
  } else if (out.ValueKind == kValueString) {
    out.IntValue = IntOfText(out.TextValue, 0);
  }
  return true;
}

bool TValue::WriteValue(std::string_view name, const ValueIndex& index, bool ignoreLocks,
                        TReturnValue value, int32_t scope) {
  return WriteAt(FindVariable(name, scope), name, index, ignoreLocks, value);
}

bool TValue::WriteAt(int variable, std::string_view name, const ValueIndex& index, bool ignoreLocks,
                     const TReturnValue& value) {
  if (variable < 0 || variable >= Count()) {
    Report(script_text::VariableUndeclared(), name);
    return false;
  }
  TValueData& d = *vars_[static_cast<size_t>(variable)];
  if (!ignoreLocks && !(d.flags & kVarWrite)) {
    Report(script_text::WriteLocked(), name);
    return false;
  }
  bool stored = false;
  if (d.array) {
    // The kind becomes the variable's own; the payload is not converted.
    const int64_t at = d.array->LinearIndex(index);
    if (value.ValueKind == d.array->ElementKind) {
      stored = d.array->WriteElement(at, value);
    } else {
      // The copy is needed because value is const. A string "$1F" read through ReadAt already
      // carries IntValue 31, so writing it to an integer variable stores 31.
      TReturnValue as = value;
      as.ValueKind = d.array->ElementKind;
      stored = d.array->WriteElement(at, as);
    }
  }
  if (!stored) {
    Report(script_text::WriteOutOfRange(), name);
    return false;
  }
  return true;
}

void TValue::DropScopesAbove(int32_t level) {
  for (size_t i = 0; i < vars_.size();) {
    if (vars_[i]->scope > level) {
      // No step forward here: erasing moves the next variable into position i.
      FreeVariable(i);
    } else {
      ++i;
    }
  }
}

// Tests for emptiness again after each variable, since a delete hook may change the table
// meanwhile.
void TValue::Clear() {
  while (!vars_.empty()) FreeVariable(0);
  ++generation_;
}

// ---- saved form ----

namespace {

// What is stored of a variable before its array block.
struct VariableHeader {
  int16_t scope = 0;
  uint16_t flags = 0;
  int32_t hash = 0;
  uint8_t kind = 0;
  uint8_t nonOwning = 0;
  std::string name;
  std::string objectType;
};

// Every stored variable takes at least 14 bytes.
constexpr size_t kMinStoredVariable = 2 + 2 + 4 + 1 + 1 + 2 + 2;

// The order of these calls is the stored layout for saving and loading alike, so changing it makes
// existing saved tables unreadable.
template <typename Io, RecordOf<VariableHeader> R>
void Sync(Io& io, R& h) {
  io.Field(h.scope);
  io.Field(h.flags);
  io.Field(h.hash);
  io.Field(h.kind);
  io.Field(h.nonOwning);
  io.Str16(h.name);
  io.Str16(h.objectType);
}

}  // namespace

void TValue::SaveToStream(MemoryStream& stream) const {
  RecordWriter out(stream);
  out.Count(static_cast<int32_t>(vars_.size()), kMinStoredVariable, INT32_MAX);
  for (const auto& p : vars_) {
    const TValueData& d = *p;
    VariableHeader h;
    h.scope = d.scope;
    h.flags = d.flags;
    h.hash = d.hash;
    // A variable without array (an unknown kind) is written as kind 3.
    h.kind = d.array ? d.array->ElementKind : 3;
    h.nonOwning = d.array ? d.array->NonOwning : 1;
    h.name = d.array ? d.array->name : d.orphanName;
    h.objectType = d.array ? d.array->ObjectType : d.orphanObjectType;
    Sync(out, std::as_const(h));
    if (d.array) d.array->SaveToStream(out);
  }
}

bool TValue::LoadFromStream(MemoryStream& stream) {
  // Loading never reports: neither the deletes of the old objects nor damage.
  uint8_t errorsWere = ErrorsOn;
  // Arrays report failed deletes through this table, so the switch has to be off before Clear. The
  // loop below leaves by break, not return, so that the old setting is put back.
  ErrorsOn = 0;
  Clear();
  RecordReader in(stream);
  int32_t count = 0;
  // A count the stream cannot hold is damage, refused before anything is
  // reserved.
  in.Count(count, kMinStoredVariable, INT32_MAX);
  for (int32_t k = 0; in.Ok() && k < count; ++k) {
    VariableHeader h;
    Sync(in, h);
    if (!in.Ok()) break;
    auto data = std::make_unique<TValueData>();
    data->scope = h.scope;
    data->flags = h.flags;
    data->hash = h.hash;
    if (h.kind <= kValueObject) {
      data->array = MakeValueArray(h.kind, std::move(h.name), std::move(h.objectType),
                                   h.nonOwning != 0, this);
      // The array must be a new one: an object array drops the names it holds before reading,
      // without calling the delete hook for them.
      if (!data->array->LoadFromStream(in)) {
        in.Fail();
        break;
      }
    } else {
      // An unknown kind gives a variable without array (and without block).
      data->orphanName = std::move(h.name);
      data->orphanObjectType = std::move(h.objectType);
    }
    vars_.push_back(std::move(data));
  }
  // Raised after a failure too, since variables may have been added before the damage.
  ++generation_;
  ErrorsOn = errorsWere;
  return in.Ok();
}

}  // namespace kel
