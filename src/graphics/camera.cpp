/*
 * Eases a camera position from a start point to a target. MoveCamera fixes both ends and restarts
 * the clock, AdvanceCamera turns elapsed time into a progress of 0 to 1024, and Interp maps that
 * to a position, once for each axis.
 */
#include "graphics/camera.h"

#include <algorithm>

#include "graphics/easing.h"

namespace kel {

namespace {

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

void TCamera::MoveCamera(int32_t x, int32_t y, int32_t duration) {
  // Starting from the current position lets a new move interrupt a running one without a jump.
  r_.start_x = r_.x;
  r_.start_y = r_.y;
  r_.target_x = x;
  r_.target_y = y;
  r_.elapsed = 0;
  r_.duration = duration;
}

int32_t TCamera::Interp(int32_t a, int32_t b, int curve, int32_t c) {
  c = std::clamp(c, 0, 1024);
  const int64_t A = a, B = b;
  switch (curve) {
    case 0:
      return c >= 1024 ? b : a;
    case 3:
    case kShake: {
      const int64_t k = easing::CurveWeight(1024 - c);
      int64_t v = (A * k + B * (1024 - k)) / 1024;
      // At c = 512 a random value of -20 adds 512 * -20 / 1024 = -10; at 1024 the term is 0.
      if (curve == kShake) v += (int64_t{1024 - c} * (random_ ? random_(-40) : 0)) / 1024;
      return Saturate(v);
    }
    case 4: {
      const int64_t k = easing::CurveWeight(c);
      return Saturate((A * (1024 - k) + B * k) / 1024);
    }
    default:
      return Saturate((A * (1024 - c) + B * c) / 1024);
  }
}

void TCamera::AdvanceCamera(int32_t ms) {
  r_.elapsed = Saturate(std::min<int64_t>(int64_t{r_.elapsed} + ms, r_.duration));
  // 500 ms of 2000 give 500 * 1024 / 2000 = 256; a duration of 0 or less counts as arrived, which
  // also avoids a division by zero.
  const int32_t c =
      r_.duration <= 0 ? 1024 : Saturate(int64_t{r_.elapsed} * 1024 / r_.duration);
  r_.x = Interp(r_.start_x, r_.target_x, r_.curve, c);
  r_.y = Interp(r_.start_y, r_.target_y, r_.curve, c);
}

// Negated in 64 bits because -INT32_MIN does not fit an int32.
int32_t TCamera::OffsetX() const { return Saturate(-int64_t{r_.x}); }
int32_t TCamera::OffsetY() const { return Saturate(-int64_t{r_.y}); }

bool TCamera::LoadState(RecordReader& in) {
  CameraRecord r;
  SyncCameraRecord(in, r);
  if (!in.Ok()) return false;
  r_ = r;
  return true;
}

}  // namespace kel
