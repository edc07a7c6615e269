// The object services that object variables call when their elements come and
// go. The interpreter's object manager implements them; the variable tables
// only hold a pointer (none installed: see TValue::SetObjectHooks).
#pragma once
#include <string_view>

#include "storage/record_io.h"

namespace kel {

class ValueObjectHooks {
 public:
  virtual ~ValueObjectHooks() = default;

  // Creates the object of type typeName named objectName and adds it to the
  // object table. False when refused (unknown type, name already taken).
  virtual bool CreateObject(std::string_view typeName, std::string_view variableName,
                            std::string_view objectName) = 0;
  // Deletes the object named objectName. False when there is none.
  virtual bool DeleteObject(std::string_view typeName, std::string_view variableName,
                            std::string_view objectName) = 0;
  // Appends the object's saved state; writes nothing when the object is missing.
  virtual void SaveObject(RecordWriter& out, std::string_view typeName,
                          std::string_view objectName) = 0;
  // Creates the object, lets it read its saved state and adds it (a refused
  // object is freed). False only when the state could not be read, which ends
  // the loading of the table.
  virtual bool LoadObject(RecordReader& in, std::string_view typeName,
                          std::string_view objectName) = 0;
};

}  // namespace kel
