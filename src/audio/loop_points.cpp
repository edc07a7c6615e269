/*
 * Turns the text of an Ogg comment into a fixed table of loop points, placed by the index each
 * line gives. Unusable lines are skipped, indices without a line keep an all-zero point, and a
 * later line replaces an earlier one with the same index.
 */
#include "audio/loop_points.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "text/cp932.h"
#include "text/split.h"

namespace kel {

namespace {

// The whole field as a decimal integer, else def.
int32_t FieldInt(const std::string& s, int32_t def) {
  int32_t v = 0;
  const char* b = s.data();
  const char* e = b + s.size();
  // std::from_chars does not accept a leading plus sign, so it is skipped by hand.
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, v);
  // Text after the number, as in "12x", or a value too large for 32 bits also gives def.
  return (ec == std::errc() && p == e && b != e) ? v : def;
}

// The whole field as a finite decimal number, else def.
double FieldFloat(const std::string& s, double def, bool* ok) {
  double v = 0;
  const char* b = s.data();
  const char* e = b + s.size();
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, v, std::chars_format::fixed | std::chars_format::scientific);
  if (ec == std::errc() && p == e && b != e) {
    // std::from_chars reads "inf" and "nan" as numbers. The flag is only ever cleared, so one flag
    // can cover several fields.
    if (!std::isfinite(v)) *ok = false;
    return v;
  }
  return def;
}

}  // namespace

std::array<LoopPoint, kLoopPointCount> ParseLoopPoints(const std::vector<std::string>& comments) {
  std::array<LoopPoint, kLoopPointCount> points{};
  const std::string* value = nullptr;
  static constexpr std::string_view kName = "COMMENT=";
  for (const std::string& c : comments) {
    if (text::StartsWithNoCase(c, kName)) {
      value = &c;
      break;
    }
  }
  if (!value) return points;
  for (const std::string& line : text::SplitLines(std::string_view(*value).substr(kName.size()))) {
    std::vector<std::string> f = text::SplitList(',', text::LowerAscii(line), true, 5, true);
    if (f[0] != "*loop") continue;
    int32_t index = FieldInt(f[1], 0);
    if (index < 0 || index >= kLoopPointCount) continue;
    bool finite = true;
    LoopPoint p;
    p.target = FieldFloat(f[2], 0, &finite);
    p.trigger = FieldFloat(f[3], 0, &finite);
    p.limit = FieldInt(f[4], -1);
    if (!finite) continue;
    points[index] = p;
  }
  return points;
}

}  // namespace kel
