/*
 * Keeps a variable's elements in one flat vector and maps up to four subscripts onto it. SetShape
 * checks the dimensions and lets the kind's Resize make the elements; LinearIndex then turns a
 * ValueIndex into the position that ReadElement and WriteElement take, and its -1 is refused
 * there. Loading checks the stored dimensions against the stored count before LoadElements reads
 * the elements. Object arrays also go through their owner table to its hooks, which create,
 * delete, save and load the objects behind the names.
 */
#include "script/value_array.h"

#include <cstring>
#include <utility>

#include "script/script_messages.h"
#include "script/variable_table.h"
#include "text/cp932.h"

namespace kel {

// For a reference written as [5,7] count is 2, and the result is i[0] = 7 and i[1] = 5, with i[2]
// and i[3] left 0.
ValueIndex ValueIndex::FromWritten(const int32_t* subscripts, int count) {
  ValueIndex v;
  if (count > 4) count = 4;
  for (int k = 0; k < count; ++k) v.i[k] = subscripts[count - 1 - k];
  return v;
}

TValueArrayCustom::TValueArrayCustom(std::string n, uint8_t elementKind)
    : name(std::move(n)), ElementKind(elementKind) {}

// Elements keep their flat positions when the shape changes: if D0 goes from 3 to 4, what was at
// i1 = 1, i0 = 0 (position 3) is then found at i1 = 0, i0 = 3.
bool TValueArrayCustom::SetShape(int32_t d3, int32_t d2, int32_t d1, int32_t d0) {
  if (d0 < 1 || d1 < 1 || d2 < 1 || d3 < 1) return false;
  int64_t total = int64_t{d0};
  for (int32_t d : {d1, d2, d3}) {
    // Checking after each factor prevents overflow: total is at most 2^22 before it is multiplied
    // by a value below 2^31.
    total *= d;
    if (total > kMaxVariableElements) return false;
  }
  Dims[0] = d0;
  Dims[1] = d1;
  Dims[2] = d2;
  Dims[3] = d3;
  return Resize(static_cast<int32_t>(total));
}

int64_t TValueArrayCustom::LinearIndex(const ValueIndex& index) const {
  // Sizes are bounded by kMaxVariableElements, so every product fits easily.
  int64_t d0 = Dims[0], d01 = d0 * Dims[1], d012 = d01 * Dims[2];
  // With D0 = 3 and D1 = 2, i0 = 1 and i1 = 1 give 1 + 1*3 = 4. The range check is on the sum, not
  // on each subscript, so i0 = 4 and i1 = 0 reach the same element.
  int64_t k = int64_t{index.i[0]} + index.i[1] * d0 + index.i[2] * d01 + index.i[3] * d012;
  return (k >= 0 && k < size) ? k : -1;
}

namespace {

// The array block's header: D0 to D3, then the element count.
struct ArrayShape {
  int32_t dims[4] = {1, 1, 1, 1};
  int32_t size = 0;
};

// One template for both directions keeps the written and the read layout equal; saving passes a
// const shape, loading a mutable one.
template <typename Io, RecordOf<ArrayShape> R>
void Sync(Io& io, R& shape, size_t minStoredElementBytes) {
  for (auto& d : shape.dims) io.Field(d);
  io.Count(shape.size, minStoredElementBytes, kMaxVariableElements);
}

// String and object-name elements are Str16 texts.
template <typename Io, typename Texts>
void SyncTexts(Io& io, Texts& texts) {
  for (auto& t : texts) io.Str16(t);
}

}  // namespace

void TValueArrayCustom::SaveToStream(RecordWriter& out) const {
  ArrayShape shape;
  std::memcpy(shape.dims, Dims, sizeof(Dims));
  shape.size = size;
  Sync(out, std::as_const(shape), MinStoredElementBytes());
  SaveElements(out);
}

bool TValueArrayCustom::LoadFromStream(RecordReader& in) {
  ArrayShape shape;
  Sync(in, shape, MinStoredElementBytes());
  if (!in.Ok()) return false;
  int64_t product = 1;
  for (int32_t d : shape.dims) {
    if (d < 1 || (product *= d) > kMaxVariableElements) {
      in.Fail("array dimensions out of range");
      return false;
    }
  }
  if (product != shape.size) {
    in.Fail("array size unequal to its dimensions");
    return false;
  }
  std::memcpy(Dims, shape.dims, sizeof(Dims));
  // Has to be set before LoadElements, which takes from size how many elements to read.
  size = shape.size;
  return LoadElements(in);
}

// ---- integers ----

TValueArrayInteger::TValueArrayInteger(std::string n)
    : TValueArrayCustom(std::move(n), kValueInteger) {}

bool TValueArrayInteger::Resize(int32_t count) {
  if (count < 0 || count > kMaxVariableElements) return false;
  values_.resize(static_cast<size_t>(count), 0);
  size = count;
  return true;
}

bool TValueArrayInteger::ReadElement(int64_t index, TReturnValue& out) const {
  if (index < 0 || index >= size) return false;
  out.ValueKind = kValueInteger;
  out.IntValue = values_[static_cast<size_t>(index)];
  // TValue::ReadAt appends the decimal text to TextValue, so text left from an earlier read must
  // go first.
  out.TextValue.clear();
  return true;
}

bool TValueArrayInteger::WriteElement(int64_t index, const TReturnValue& value) {
  if (index < 0 || index >= size || value.ValueKind != kValueInteger) return false;
  values_[static_cast<size_t>(index)] = value.IntValue;
  return true;
}

void TValueArrayInteger::SaveElements(RecordWriter& out) const { out.Values(values_); }

bool TValueArrayInteger::LoadElements(RecordReader& in) {
  std::vector<int32_t> v;
  in.Values(v, static_cast<size_t>(size));
  if (!in.Ok()) {
    // values_ still holds the old numbers; with size 0, ReadElement and WriteElement refuse them.
    size = 0;
    return false;
  }
  values_ = std::move(v);
  return true;
}

// ---- strings and object names: both hold texts ----

namespace {

// Leaves out untouched on failure. IntValue stays 0 for object names; for strings TValue::ReadAt
// replaces it with the integer reading of the text.
bool ReadText(const std::vector<std::string>& values, int64_t index, uint8_t kind,
              TReturnValue& out) {
  if (index < 0 || index >= static_cast<int64_t>(values.size())) return false;
  out.ValueKind = kind;
  out.IntValue = 0;
  out.TextValue = values[static_cast<size_t>(index)];
  return true;
}

bool WriteText(std::vector<std::string>& values, int64_t index, uint8_t kind,
               const TReturnValue& value) {
  if (index < 0 || index >= static_cast<int64_t>(values.size()) || value.ValueKind != kind)
    return false;
  values[static_cast<size_t>(index)] = value.TextValue;
  return true;
}

}  // namespace

TValueArrayString::TValueArrayString(std::string n)
    : TValueArrayCustom(std::move(n), kValueString) {}

bool TValueArrayString::Resize(int32_t count) {
  if (count < 0 || count > kMaxVariableElements) return false;
  values_.resize(static_cast<size_t>(count));
  size = count;
  return true;
}

bool TValueArrayString::ReadElement(int64_t index, TReturnValue& out) const {
  return ReadText(values_, index, kValueString, out);
}

bool TValueArrayString::WriteElement(int64_t index, const TReturnValue& value) {
  return WriteText(values_, index, kValueString, value);
}

void TValueArrayString::SaveElements(RecordWriter& out) const { SyncTexts(out, values_); }

bool TValueArrayString::LoadElements(RecordReader& in) {
  std::vector<std::string> v(static_cast<size_t>(size));
  SyncTexts(in, v);
  if (!in.Ok()) {
    size = 0;
    values_.clear();
    return false;
  }
  values_ = std::move(v);
  return true;
}

// ---- object names ----

TValueArrayObject::TValueArrayObject(std::string n, std::string objectType, bool nonOwning,
                                     const TValue* owner)
    : TValueArrayCustom(std::move(n), kValueObject), owner_(owner) {
  ObjectType = std::move(objectType);
  NonOwning = nonOwning ? 1 : 0;
}

// Deletes the objects of an owning array, so the owner table must still be usable when the array
// is destroyed.
TValueArrayObject::~TValueArrayObject() { Resize(0); }

// A hook that refuses does not stop the resize: the refusal is reported and the new count still
// takes effect.
bool TValueArrayObject::Resize(int32_t count) {
  if (count < 0 || count > kMaxVariableElements) return false;
  ValueObjectHooks* hooks = owner_ ? owner_->ObjectHooks() : nullptr;
  size_t old = values_.size();
  size_t want = static_cast<size_t>(count);
  if (want < old) {
    if (!NonOwning && hooks) {
      for (size_t i = want; i < old; ++i) {
        if (!hooks->DeleteObject(ObjectType, name, values_[i]) && owner_)
          owner_->Report(script_text::ObjectReleaseFailed(), values_[i]);
      }
    }
    values_.resize(want);
  } else if (want > old) {
    values_.reserve(want);
    for (size_t i = old; i < want; ++i) {
      if (NonOwning) {
        values_.emplace_back();
        continue;
      }
      // The flat position goes into the name, whatever the dimensions: growing "btn" from 2 to 4
      // elements adds "btn,2" and "btn,3".
      std::string element = name;
      element += ',';
      AppendDecimal(element, static_cast<int32_t>(i));
      // The name is stored before the hook runs and stays if the object is refused, so values_
      // always reaches the full count.
      values_.push_back(element);
      if (hooks && !hooks->CreateObject(ObjectType, name, element) && owner_)
        owner_->Report(script_text::ObjectCreateFailed(), element);
    }
  }
  size = count;
  return true;
}

void TValueArrayObject::ForgetElements() {
  values_.clear();
  size = 0;
}

bool TValueArrayObject::ReadElement(int64_t index, TReturnValue& out) const {
  return ReadText(values_, index, kValueObject, out);
}

bool TValueArrayObject::WriteElement(int64_t index, const TReturnValue& value) {
  return WriteText(values_, index, kValueObject, value);
}

void TValueArrayObject::SaveElements(RecordWriter& out) const {
  ValueObjectHooks* hooks = owner_ ? owner_->ObjectHooks() : nullptr;
  for (const auto& element : values_) {
    out.Str16(element);
    // The array block has no mark telling whether object state follows a name, so loading needs
    // hooks installed, or not, just as they were when saving.
    if (!NonOwning && hooks) hooks->SaveObject(out, ObjectType, element);
  }
}

bool TValueArrayObject::LoadElements(RecordReader& in) {
  // The stored names are taken as they are; owning arrays let each object read
  // its state. No create hook and no message here.
  ValueObjectHooks* hooks = owner_ ? owner_->ObjectHooks() : nullptr;
  values_.clear();
  values_.reserve(static_cast<size_t>(size));
  for (int32_t i = 0; i < size; ++i) {
    std::string element;
    in.Str16(element);
    bool ok = in.Ok();
    if (ok && !NonOwning && hooks && !hooks->LoadObject(in, ObjectType, element)) {
      in.Fail("object state not readable");
      ok = false;
    }
    if (!ok) {
      if (!NonOwning && hooks) {
        // The failing element is not in values_ yet, so this deletes the objects of the elements
        // before it. Forgetting the names afterwards keeps the destructor from deleting them a
        // second time.
        for (const auto& loaded : values_) hooks->DeleteObject(ObjectType, name, loaded);
      }
      ForgetElements();
      return false;
    }
    values_.push_back(std::move(element));
  }
  return true;
}

// The array comes without elements; SetShape or LoadFromStream gives it some. objectType,
// nonOwning and owner matter to object arrays alone.
std::unique_ptr<TValueArrayCustom> MakeValueArray(uint8_t elementKind, std::string name,
                                                  std::string objectType, bool nonOwning,
                                                  const TValue* owner) {
  switch (elementKind) {
    case kValueInteger:
      return std::make_unique<TValueArrayInteger>(std::move(name));
    case kValueString:
      return std::make_unique<TValueArrayString>(std::move(name));
    case kValueObject:
      return std::make_unique<TValueArrayObject>(std::move(name), std::move(objectType), nonOwning,
                                                 owner);
    default:
      return nullptr;
  }
}

}  // namespace kel
