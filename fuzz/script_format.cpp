// The \fmt formatter on arbitrary formats, with an integer and a text value:
// it must neither crash nor make a text larger than its directives allow.
#include "script/script_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view format(reinterpret_cast<const char*>(data), size);
  const kel::TReturnValue values[] = {kel::MakeIntValue(size ? -static_cast<int32_t>(data[0]) : 0),
                                      kel::MakeStringValue(std::string(format.substr(size / 2))),
                                      kel::MakeNoneValue()};
  for (const auto& v : values) {
    auto out = kel::FormatValue(format, v);
    // Every directive takes at least two bytes of the format and gives at
    // most the capped width plus its field.
    const size_t bound = size * (kel::kMaxFormatWidth + 16 + v.TextValue.size());
    if (out && out->size() > bound) std::abort();
  }
  return 0;
}
