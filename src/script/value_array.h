// The elements of one variable: an array of one to four dimensions of a single
// element kind (integers, strings or object names).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/value.h"
#include "storage/record_io.h"

namespace kel {

class TValue;

// Subscripts of one element reference, numbered from the last one written:
// i[0] is the last subscript, i[1] the one before it; missing ones are 0.
struct ValueIndex {
  int32_t i[4] = {0, 0, 0, 0};

  // From subscripts in written order (at most four are used; the caller
  // refuses more).
  static ValueIndex FromWritten(const int32_t* subscripts, int count);
  static ValueIndex Single(int32_t i0) {
    ValueIndex v;
    v.i[0] = i0;
    return v;
  }
};

// Most elements one variable may hold. A declaration or a stored table asking
// for more is refused, never allocated.
inline constexpr int64_t kMaxVariableElements = int64_t{1} << 22;

class TValueArrayCustom {
 public:
  TValueArrayCustom(std::string name, uint8_t elementKind);
  virtual ~TValueArrayCustom() = default;
  TValueArrayCustom(const TValueArrayCustom&) = delete;
  TValueArrayCustom& operator=(const TValueArrayCustom&) = delete;

  // Slot 0: sets the element count (new integers 0, new strings empty; object
  // arrays create or delete objects). False when count is negative or above
  // kMaxVariableElements (nothing changes then).
  virtual bool Resize(int32_t count) = 0;
  // Slot 1: false when index is outside 0 .. size-1.
  virtual bool ReadElement(int64_t index, TReturnValue& out) const = 0;
  // Slot 2: false when index is outside or value's kind is not ElementKind.
  virtual bool WriteElement(int64_t index, const TReturnValue& value) = 0;
  // Slots 3 and 4: the array block of the saved form (dimensions, size,
  // elements). Load returns false (and stops the reader), leaving the array
  // empty, on data that does not fit (size unequal to the dimensions'
  // product, too large, short stream).
  virtual void SaveToStream(RecordWriter& out) const;
  virtual bool LoadFromStream(RecordReader& in);

  // Sets Dims (D0 is the size of the last subscript) and resizes to their
  // product. False when a dimension is below 1 or the product exceeds
  // kMaxVariableElements.
  bool SetShape(int32_t d3, int32_t d2, int32_t d1, int32_t d0);
  // i0 + i1*D0 + i2*D0*D1 + i3*D0*D1*D2, or -1 when outside 0 .. size-1.
  int64_t LinearIndex(const ValueIndex& index) const;

  std::string name;        // as written at declaration
  std::string ObjectType;  // object arrays only
  uint8_t ElementKind;
  int32_t size = 0;
  uint8_t NonOwning = 0;  // object arrays only
  int32_t Dims[4] = {1, 1, 1, 1};

 protected:
  // Element payload of the saved form, after the block header; size is set.
  virtual void SaveElements(RecordWriter& out) const = 0;
  virtual bool LoadElements(RecordReader& in) = 0;
  // Smallest stored size of one element, to refuse counts the stream cannot hold.
  virtual size_t MinStoredElementBytes() const = 0;
};

class TValueArrayInteger final : public TValueArrayCustom {
 public:
  explicit TValueArrayInteger(std::string name);
  bool Resize(int32_t count) override;
  bool ReadElement(int64_t index, TReturnValue& out) const override;
  bool WriteElement(int64_t index, const TReturnValue& value) override;
  // Direct access for the interpreter's own counters.
  const std::vector<int32_t>& Values() const { return values_; }

 protected:
  void SaveElements(RecordWriter& out) const override;
  bool LoadElements(RecordReader& in) override;
  size_t MinStoredElementBytes() const override { return 4; }

 private:
  std::vector<int32_t> values_;
};

class TValueArrayString final : public TValueArrayCustom {
 public:
  explicit TValueArrayString(std::string name);
  bool Resize(int32_t count) override;
  bool ReadElement(int64_t index, TReturnValue& out) const override;
  bool WriteElement(int64_t index, const TReturnValue& value) override;
  const std::vector<std::string>& Values() const { return values_; }

 protected:
  void SaveElements(RecordWriter& out) const override;
  bool LoadElements(RecordReader& in) override;
  size_t MinStoredElementBytes() const override { return 2; }

 private:
  std::vector<std::string> values_;
};

// Object names. An owning array creates an object per new element (named
// "<variable>,<i>") and deletes the objects of removed elements through the
// owner table's hooks; a non-owning one only holds names.
class TValueArrayObject final : public TValueArrayCustom {
 public:
  TValueArrayObject(std::string name, std::string objectType, bool nonOwning, const TValue* owner);
  ~TValueArrayObject() override;
  bool Resize(int32_t count) override;
  bool ReadElement(int64_t index, TReturnValue& out) const override;
  bool WriteElement(int64_t index, const TReturnValue& value) override;
  const std::vector<std::string>& Values() const { return values_; }

  // Drops every element without calling the delete hook (used when the
  // objects are gone already, as after a failed load).
  void ForgetElements();

 protected:
  void SaveElements(RecordWriter& out) const override;
  bool LoadElements(RecordReader& in) override;
  size_t MinStoredElementBytes() const override { return 2; }

 private:
  const TValue* owner_;
  std::vector<std::string> values_;
};

// A new, empty array of the element kind (0, 1 or 2), or null for another kind.
std::unique_ptr<TValueArrayCustom> MakeValueArray(uint8_t elementKind, std::string name,
                                                  std::string objectType, bool nonOwning,
                                                  const TValue* owner);

}  // namespace kel
