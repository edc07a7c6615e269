// Loop points written by the author in an Ogg file's "COMMENT" comment, one
// per line: "*loop,index,target,trigger,limit" (when playback reaches the
// trigger time in seconds, jump to the target time; limit −1 = forever).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

inline constexpr int kLoopPointCount = 16;

struct LoopPoint {
  double target = 0;   // seconds
  double trigger = 0;  // seconds
  int32_t limit = 0;   // −1 = without limit
  int32_t counter = 0;
  bool operator==(const LoopPoint&) const = default;
};

// Reads the loop points from the comments ("NAME=value", CP932): the value of
// the first comment named "COMMENT" (any case), split into lines; each line
// lower-cased and split at "," into five fields (blanks dropped, quotes and
// brackets respected, "//" ends the line). Missing fields take their defaults
// (index 0, target 0, trigger 0, limit −1); points with an index outside
// 0–15 are ignored, and so are times that are not finite numbers.
std::array<LoopPoint, kLoopPointCount> ParseLoopPoints(const std::vector<std::string>& comments);

}  // namespace kel
