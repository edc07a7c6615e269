// TCamera: the view over the scene. The script gives it a target point and a
// duration; each tick it eases its position toward the target on one of the
// layer curves, or shakes on the way (curve 6). Objects below depth 1000 are
// drawn shifted by the negated position.
#pragma once
#include <cstdint>
#include <functional>

#include "storage/record_io.h"

namespace kel {

// The camera's saved block (33 bytes).
struct CameraRecord {
  static constexpr size_t kBytes = 33;
  int32_t x = 0, y = 0;
  int32_t start_x = 0, start_y = 0;
  int32_t target_x = 0, target_y = 0;
  int32_t elapsed = 0;
  int32_t duration = 0;
  uint8_t curve = 0;
};

template <class Io, RecordOf<CameraRecord> R>
void SyncCameraRecord(Io& io, R& r) {
  io.Field(r.x);
  io.Field(r.y);
  io.Field(r.start_x);
  io.Field(r.start_y);
  io.Field(r.target_x);
  io.Field(r.target_y);
  io.Field(r.elapsed);
  io.Field(r.duration);
  io.Field(r.curve);
}

class TCamera {
 public:
  // The random value for n of the shared random table (for n < 0: the next
  // value modulo -n, minus -n div 2).
  using Random = std::function<int32_t(int32_t)>;

  // Curves: 0 jumps at the end, 1 linear, 3 fast start, 4 slow start, 6 fast
  // start with a shake that settles as the camera arrives. Any other number
  // moves linearly.
  static constexpr uint8_t kShake = 6;

  explicit TCamera(Random random) : random_(std::move(random)) {}

  // Everything 0: the camera at rest at (0, 0).
  void ResetCamera() { r_ = CameraRecord{}; }
  // A move from where the camera is now to (x, y) over duration ms.
  void MoveCamera(int32_t x, int32_t y, int32_t duration);
  void SetCurve(int curve) { r_.curve = static_cast<uint8_t>(curve); }
  void AdvanceCamera(int32_t ms);

  int32_t X() const { return r_.x; }
  int32_t Y() const { return r_.y; }
  // The drawing offset of the object layer: -x and -y.
  int32_t OffsetX() const;
  int32_t OffsetY() const;
  const CameraRecord& Record() const { return r_; }

  void SaveState(RecordWriter& out) const { SyncCameraRecord(out, r_); }
  // False (camera unchanged) when the block cannot be read.
  bool LoadState(RecordReader& in);

  // The position between a and b at progress c (0 to 1024) on a curve; draws
  // one random value for curve 6.
  int32_t Interp(int32_t a, int32_t b, int curve, int32_t c);

 private:
  Random random_;
  CameraRecord r_;
};

}  // namespace kel
