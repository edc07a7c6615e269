/*
 * Collects a frame's draw commands, sorts them by depth and repaints only the screen bands that
 * need it. The queueing methods fill queue_; ComposeFrame deals the commands out to the bands,
 * compares each band's next list with prev, replays bands into the target or by way of back_, and
 * empties the queue. PresentBands reads the change flags ComposeFrame left behind, so it belongs
 * after it. Without a non-empty target, ComposeFrame only drops the queue and PresentBands does
 * nothing.
 */
#include "graphics/cell_draw.h"

#include <algorithm>
#include <cmath>

#include "graphics/pixel_math.h"

namespace kel {
namespace {

bool SameRect(const FloatRect& a, const FloatRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// trunc(depth) as a 64-bit integer, saturated so that the key cannot overflow.
int64_t DepthKey(double depth) {
  // Queue multiplies the result by 1024, and 4e15 * 1024 is about 4.1e18, under the int64 limit of
  // about 9.2e18. NaN needs its own test because clamp would pass it on to the cast.
  constexpr double kLimit = 4.0e15;  // |key| stays far below 2^63
  if (std::isnan(depth)) return 0;
  return static_cast<int64_t>(std::trunc(std::clamp(depth, -kLimit, kLimit)));
}

CellCommand Command(int type, const TARGB8888* surface, int opacity, int blend, uint32_t multiply,
                    uint32_t add, const FloatRect& src, const FloatRect& dst, int32_t tag) {
  CellCommand c;
  c.type = type;
  c.blend = blend;
  c.surface = surface;
  c.src = src;
  c.dst = dst;
  c.opacity = opacity;
  c.add = add;
  c.multiply = multiply;
  c.tag = tag;
  return c;
}

}  // namespace

// Decides whether a band's list counts as changed. The stamp catches a surface that changed under
// an otherwise equal command. sort_key contains the queue position, so the same drawing queued at
// another position also counts as different.
bool CellCommand::operator==(const CellCommand& o) const {
  return type == o.type && blend == o.blend && surface == o.surface && SameRect(src, o.src) &&
         SameRect(dst, o.dst) && opacity == o.opacity && add == o.add && multiply == o.multiply &&
         sort_key == o.sort_key && stamp == o.stamp && tag == o.tag;
}

TARGB8888CellDraw::TARGB8888CellDraw() {
  back_.SetSize(64, kBandHeight);
  bands_.resize(1);
}

void TARGB8888CellDraw::SetTarget(TARGB8888* screen) {
  target_ = screen;
  width_ = screen && !screen->Empty() ? screen->Width() : 64;
  height_ = screen && !screen->Empty() ? screen->Height() : 64;
  back_.SetSize(width_, kBandHeight);
  // Rounds up: 610 rows give (610 + 39) / 40 = 16 bands, the last with only 10 rows on the screen.
  bands_.assign(static_cast<size_t>((height_ + kBandHeight - 1) / kBandHeight), Band{});
  queue_.clear();
}

void TARGB8888CellDraw::Queue(CellCommand c, double depth) {
  if (queue_.size() >= static_cast<size_t>(kMaxQueue)) return;
  if (std::fabs(c.dst.right - c.dst.left) < 0.001f && std::fabs(c.dst.bottom - c.dst.top) < 0.001f)
    return;
  // The cap on the queue keeps the position below 1024, so it cannot spill into the depth part and
  // only orders commands of equal truncated depth. Depths 2.9 and 2.1 queued at positions 5 and 6
  // get the keys 2053 and 2054, so the second lies on top.
  c.sort_key = DepthKey(depth) * 1024 + static_cast<int64_t>(queue_.size());
  c.stamp = c.surface ? c.surface->ChangeStamp() : 0;
  queue_.push_back(c);
}

void TARGB8888CellDraw::QueueFill(int opacity, uint32_t add, int blend, uint32_t multiply,
                                  double depth, const FloatRect& dst, int32_t tag) {
  Queue(Command(CellCommand::kFill, nullptr, opacity, blend, multiply, add, {}, dst, tag), depth);
}

void TARGB8888CellDraw::QueueFillColour(uint32_t argb, int blend, double depth,
                                        const FloatRect& dst) {
  // 0x80FF0000, for example, becomes opacity 128 with multiply 0xFF0000 and add 0.
  QueueFill(static_cast<int>(argb >> 24), 0, blend, argb & 0xFFFFFF, depth, dst);
}

void TARGB8888CellDraw::QueueDraw(const TARGB8888* surface, int opacity, int blend,
                                  uint32_t multiply, uint32_t add, double depth,
                                  const FloatRect& src, float dst_left, float dst_top,
                                  int32_t tag) {
  // A draw command, replayed as a draw at the destination's left and top: as a
  // stretch of "equal" size it would depend on dst_left + width - dst_left
  // coming out exactly as the width in floats, which fractional positions
  // (moving layers) miss, and the picture would then lose a column to the
  // stretch's truncation.
  Queue(Command(CellCommand::kDraw, surface, opacity, blend, multiply, add, src,
                {dst_left, dst_top, dst_left + (src.right - src.left),
                 dst_top + (src.bottom - src.top)},
                tag),
        depth);
}

void TARGB8888CellDraw::QueueStretch(const TARGB8888* surface, int opacity, int blend,
                                     uint32_t multiply, uint32_t add, double depth,
                                     const FloatRect& src, const FloatRect& dst, int32_t tag) {
  Queue(Command(CellCommand::kStretch, surface, opacity, blend, multiply, add, src, dst, tag),
        depth);
}

// A mark travels through the queue like a drawing, but ComposeFrame uses only its rectangle, to
// set next_changed, and never puts it in a band's list.
void TARGB8888CellDraw::QueueMark(const FloatRect& rect) {
  CellCommand c;
  c.type = CellCommand::kMark;
  c.dst = rect;
  Queue(c, 0);
}

void TARGB8888CellDraw::MarkAll() { QueueMark({0, 0, 4096, 4096}); }

void TARGB8888CellDraw::QueueBlendAll() {
  CellCommand c;
  c.type = CellCommand::kBlendAll;
  c.dst = {0, 0, 4095, 4095};
  Queue(c, 0);
}

void TARGB8888CellDraw::ClearQueue() { queue_.clear(); }

// With prev emptied, a band differs as soon as it receives a command, so the next ComposeFrame
// repaints it.
void TARGB8888CellDraw::ResetBands() {
  queue_.clear();
  for (Band& b : bands_) {
    b.next.clear();
    b.prev.clear();
    b.blend_counter = 0;
  }
}

// 0 draws nothing, 1 opaque over its rectangle, 2 translucent.
int TARGB8888CellDraw::Classify(const CellCommand& c) const {
  if (c.opacity <= 0) return 0;
  // Class 1 lets ComposeFrame discard what lies beneath, so a case that might leave anything
  // visible below must come out as 2.
  const uint32_t colour = px::AddColoursSaturated(c.multiply, c.add);
  const bool full = c.opacity >= 255;
  if (c.type == CellCommand::kFill) {
    switch (c.blend) {
      case 1:
      case 2: return full ? 1 : 2;
      case 3:
      case 6: return full && colour == 0xFFFFFF ? 1 : 2;
      case 4:
      case 7: return full && colour == 0 ? 1 : 2;
      default: return 2;
    }
  }
  if (c.type == CellCommand::kDraw || c.type == CellCommand::kStretch) {
    if (!c.surface) return 0;
    int cls = 2;
    switch (c.blend) {
      case 1:
      case 2: cls = full ? 1 : 2; break;
      case 3:
      case 6: cls = full && (c.add & 0xFFFFFF) == colour ? 1 : 2; break;
      case 4:
      case 7: cls = full && colour == 0 ? 1 : 2; break;
      default: cls = 2;
    }
    // A source rectangle reaching past its surface leaves part of the destination unpainted, so it
    // cannot hide what is below.
    if (cls == 1 && (c.surface->HasTransparency() || c.src.left < 0 || c.src.top < 0 ||
                     c.src.right > c.surface->Width() || c.src.bottom > c.surface->Height()))
      cls = 2;
    return cls;
  }
  return 2;
}

void TARGB8888CellDraw::Replay(const Band& band, int b, TARGB8888* target, int y_offset) const {
  const int top = b * kBandHeight;
  // On the target the commands keep their screen rows and the window confines them to the band.
  // For the back picture, band b is moved up by b * 40 rows, so the window is rows 0 to 40. For
  // band 0 both cases are the same.
  const RowWindow window = y_offset ? RowWindow{0, kBandHeight} : RowWindow{top, top + kBandHeight};
  const float dy = static_cast<float>(y_offset);
  for (const CellCommand& c : band.next) {
    FloatRect d = c.dst;
    d.top -= dy;
    d.bottom -= dy;
    switch (c.type) {
      case CellCommand::kFill:
        target->FillRectEx(c.multiply, c.add, c.opacity, c.blend, d, window);
        break;
      case CellCommand::kDraw:
        if (c.surface)
          c.surface->DrawEx(target, d.left, d.top, c.src, c.blend, c.opacity, c.multiply, c.add,
                            window);
        break;
      case CellCommand::kStretch:
        if (c.surface)
          c.surface->StretchDraw(target, d, c.src, c.blend, c.opacity, c.multiply, c.add, window);
        break;
      default:
        break;
    }
  }
}

void TARGB8888CellDraw::ComposeFrame(uint32_t background, bool interlace) {
  if (!target_ || target_->Empty()) {
    queue_.clear();
    return;
  }
  // The back picture's rows stand for target rows of the same parity (bands
  // are an even number of rows high).
  target_->SetInterlace(interlace, parity_);
  back_.SetInterlace(interlace, parity_);
  // Queued last, yet its low depth sorts it beneath commands of greater depth. It passes through
  // the band lists like another fill, so the list comparison notices a new colour.
  QueueFillColour(background, 2, -65536, {0, 0, 2048, 2048});
  for (Band& b : bands_) {
    b.next.clear();
    b.next_changed = false;
  }
  // The queue position makes the keys unique, so the unstable sort still gives one fixed order,
  // from back to front.
  std::sort(queue_.begin(), queue_.end(),
            [](const CellCommand& a, const CellCommand& b) { return a.sort_key < b.sort_key; });

  const float W = static_cast<float>(width_), H = static_cast<float>(height_);
  const int last_band = static_cast<int>(bands_.size()) - 1;
  bool blend_all = false;
  for (const CellCommand& c : queue_) {
    const FloatRect& r = c.dst;
    // Either edge may be the smaller one, so mirrored rectangles pass these two tests when they
    // touch the screen.
    if (!((r.left >= 0 || r.right >= 0) && (r.top >= 0 || r.bottom >= 0))) continue;
    if (!((W >= r.left || W >= r.right) && (H >= r.top || H >= r.bottom))) continue;
    const float top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
    // Rows 50 to 120 give bands 1 to 3: an edge exactly on a boundary includes the band below it
    // as well.
    const int b0 = std::clamp(TruncSat(top / kBandHeight), 0, last_band);
    const int b1 = std::clamp(TruncSat(bottom / kBandHeight), 0, last_band);
    const int cls = Classify(c);
    for (int b = b0; b <= b1; ++b) {
      Band& band = bands_[b];
      if (c.type == CellCommand::kBlendAll) {
        blend_all = true;
        continue;
      }
      if (c.type == CellCommand::kMark) {
        band.next_changed = true;
        continue;
      }
      if (cls == 0) continue;
      int band_cls = cls;
      // An opaque command hides the rest only where it spans the full width and all 40 rows of the
      // band, even if the last band hangs over the bottom of the screen.
      if (band_cls == 1 && !(r.left <= 0 && r.right >= W && r.top <= b * kBandHeight &&
                             r.bottom >= b * kBandHeight + kBandHeight))
        band_cls = 2;
      if (band_cls == 1) band.next.clear();  // nothing below can show
      // Commands arrive from back to front, so once the list is full it is the nearer ones that
      // are left out.
      if (band.next.size() < static_cast<size_t>(kMaxBandCommands)) band.next.push_back(c);
    }
  }

  for (int b = 0; b <= last_band; ++b) {
    Band& band = bands_[b];
    const bool redraw = band.next != band.prev || band.next_changed || band.blend_counter > 0;
    // A change repaints the band in this frame and the next two. A running blend renews the count
    // each frame, so after 16 blended frames with no other change two plain repaints follow.
    if (redraw) band.keep_dirty = kKeepDirtyFrames;
    if (band.keep_dirty <= 0) continue;
    --band.keep_dirty;
    // Reached only by bands being repainted, so a band at rest does not start to blend.
    if (blend_all) band.blend_counter = kBlendFrames;
    band.next_changed = true;
    if (band.blend_counter == 0) {
      Replay(band, b, target_, 0);
    } else {
      // Drawn off the screen first, because the target still holds the earlier picture that the
      // new one is blended into.
      Replay(band, b, &back_, b * kBandHeight);
      back_.BlendHalf(target_, 0, static_cast<float>(b * kBandHeight), back_.Bounds());
      --band.blend_counter;
    }
  }

  for (Band& band : bands_) {
    // The list just composed becomes the one the next frame is compared with; swapping also keeps
    // the memory of both vectors for reuse.
    std::swap(band.prev, band.next);
    band.prev_changed = band.next_changed;
  }
  queue_.clear();
  target_->SetInterlace(false, 0);
  back_.SetInterlace(false, 0);
}

void TARGB8888CellDraw::PresentBands(FramePresenter& presenter, bool force) {
  if (!target_ || target_->Empty()) return;
  if (force) {
    presenter.PresentFrame(*target_, {}, true);
    return;
  }
  changed_.clear();
  for (int b = 0; b < BandCount(); ++b) {
    if (!bands_[b].prev_changed) continue;
    const int top = b * kBandHeight;
    changed_.push_back({top, std::min(kBandHeight, height_ - top)});
  }
  if (changed_.empty()) return;
  // With 15 bands the limit is 10: nine changed bands are handed over singly, ten as one whole
  // frame.
  if (static_cast<int>(changed_.size()) < BandCount() * 2 / 3)
    presenter.PresentFrame(*target_, changed_, false);
  else
    presenter.PresentFrame(*target_, {}, true);
}

}  // namespace kel
