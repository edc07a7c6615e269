// TARGB8888CellDraw: the dirty-band renderer. During a frame's draw pass the
// objects queue commands (fills and image draws with a depth); ComposeFrame
// sorts them by depth, gives each 40-row band of the screen the commands that
// touch it, and redraws only the bands whose command list differs from the
// previous frame's (or that were marked), for three frames after each change.
// PresentBands then hands only the changed bands to the display.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/argb8888.h"
#include "graphics/coords.h"
#include "graphics/frame_presenter.h"

namespace kel {

struct CellCommand {
  enum Type : int { kFill = 0, kDraw = 1, kStretch = 2, kBlendAll = 3, kMark = 4 };
  int type = kFill;
  int blend = 1;
  const TARGB8888* surface = nullptr;
  FloatRect src;
  FloatRect dst;  // screen coordinates
  int opacity = 255;
  uint32_t add = 0;
  uint32_t multiply = 0xFFFFFF;
  int64_t sort_key = 0;  // trunc(depth) * 1024 + queue position
  uint32_t stamp = 0;    // the surface's change stamp when queued
  int32_t tag = 0;       // carried with the command and compared, not drawn

  bool operator==(const CellCommand& o) const;
};

class TARGB8888CellDraw {
 public:
  static constexpr int kBandHeight = 40;
  static constexpr int kMaxQueue = 1024;
  static constexpr int kMaxBandCommands = 64;
  static constexpr int kBlendFrames = 16;
  static constexpr int kKeepDirtyFrames = 3;

  TARGB8888CellDraw();

  // Binds the screen (or none), sizes the back buffer and the band tables and
  // empties the queue; every band starts anew.
  void SetTarget(TARGB8888* screen);
  TARGB8888* Target() const { return target_; }

  void QueueFill(int opacity, uint32_t add, int blend, uint32_t multiply, double depth,
                 const FloatRect& dst, int32_t tag = 0);
  void QueueFillColour(uint32_t argb, int blend, double depth, const FloatRect& dst);
  // The source rectangle unscaled with its top-left at (dst_left, dst_top):
  // a draw command (its destination rectangle has the source's size), replayed
  // as DrawEx.
  void QueueDraw(const TARGB8888* surface, int opacity, int blend, uint32_t multiply, uint32_t add,
                 double depth, const FloatRect& src, float dst_left, float dst_top,
                 int32_t tag = 0);
  void QueueStretch(const TARGB8888* surface, int opacity, int blend, uint32_t multiply,
                    uint32_t add, double depth, const FloatRect& src, const FloatRect& dst,
                    int32_t tag = 0);
  // The bands the rectangle touches are redrawn this frame.
  void QueueMark(const FloatRect& rect);
  void MarkAll();
  // Every band redrawn this frame is blended into the previous picture over
  // the next 16 frames (motion blur).
  void QueueBlendAll();
  void ClearQueue();
  void ResetBands();

  // Interlaced, only the target's rows of the interlace parity are drawn.
  void ComposeFrame(uint32_t background, bool interlace);
  // The parity of the rows an interlaced frame draws; the engine flips it
  // once per tick.
  int InterlaceParity() const { return parity_; }
  void SetInterlaceParity(int parity) { parity_ = parity & 1; }
  void ToggleInterlaceParity() { parity_ ^= 1; }

  // Hands the frame to the presenter: the whole screen with force or when two
  // thirds of the bands or more changed, else each changed band; nothing when
  // no band changed.
  void PresentBands(FramePresenter& presenter, bool force);

  // Inspection (diagnostics and tests): the state after the last ComposeFrame.
  int BandCount() const { return static_cast<int>(bands_.size()); }
  bool BandChanged(int band) const { return bands_[band].prev_changed; }
  const std::vector<CellCommand>& BandCommands(int band) const { return bands_[band].prev; }
  size_t QueueSize() const { return queue_.size(); }
  // The commands queued since the last ComposeFrame, in queue order.
  const std::vector<CellCommand>& Queued() const { return queue_; }

 private:
  struct Band {
    std::vector<CellCommand> next, prev;
    bool next_changed = false, prev_changed = false;
    int blend_counter = 0;
    int keep_dirty = 0;
  };

  void Queue(CellCommand c, double depth);
  int Classify(const CellCommand& c) const;
  void Replay(const Band& band, int b, TARGB8888* target, int y_offset) const;

  TARGB8888* target_ = nullptr;
  int width_ = 64;
  int height_ = 64;
  TARGB8888 back_;
  int parity_ = 0;
  std::vector<CellCommand> queue_;
  std::vector<Band> bands_;
  std::vector<FrameBand> changed_;  // PresentBands' list, kept to spare an allocation a frame
};

}  // namespace kel
