// The optional filter applied to every script line before the replacement
// table (an extension library may provide one, installed in the engine's
// ScriptServices). Absent by default.
#pragma once
#include <string>
#include <string_view>

namespace kel {

class LineFilter {
 public:
  virtual ~LineFilter() = default;
  // The rewritten line.
  virtual std::string Replace(std::string_view line) = 0;
};

}  // namespace kel
