// A surface drawn onto itself where the area read and the area written
// overlap gives the bytes of drawing from a copy taken before the draw, on
// every kernel level (layers and scrolling move pictures within a surface).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/argb8888.h"
#include "graphics/pixel_kernels.h"
#include "surface_helpers.h"

namespace kel {
namespace {

// A picture whose every pixel differs, with alphas of every kind, so that a
// pixel read after being overwritten shows.
void Pattern(TARGB8888& s, int w, int h, bool opaque) {
  s.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = static_cast<uint32_t>(x * 37 + y * 101) * 2654435761u;
      if (opaque) p |= 0xFF000000u;
      else if ((x + y) % 5 == 0) p &= 0x00FFFFFFu;
      s.SetPixel(x, y, p);
    }
  s.UpdateTransparency();
}

std::vector<uint32_t> PixelsOf(const TARGB8888& s) {
  return {s.Pixels(), s.Pixels() + s.Width() * s.Height()};
}

// Draws src onto dest (both surfaces given; the same one for a self-draw).
using Draw = std::function<void(const TARGB8888& src, TARGB8888& dest)>;

struct Case {
  std::string name;
  Draw draw;
  bool opaque;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  const FloatRect all{0, 0, 24, 10};
  struct Shift {
    const char* name;
    float dx, dy;
  };
  const Shift shifts[] = {{"right1", 1, 0},   {"right3", 3, 0}, {"left2", -2, 0},
                          {"down1", 0, 1},    {"up2", 0, -2},   {"downright", 5, 1},
                          {"upleft", -1, -1}};
  for (const Shift& s : shifts) {
    for (int mode = 1; mode <= 7; ++mode) {
      cases.push_back({std::string(s.name) + " blend", [=](const TARGB8888& a, TARGB8888& d) {
                         a.DrawEx(&d, s.dx, s.dy, all, mode, 200, 0xC0E0FF, 0x102030, {});
                       }, false});
    }
    // Exact copies: row by row, and the whole-row block of equal widths.
    cases.push_back({std::string(s.name) + " copy", [=](const TARGB8888& a, TARGB8888& d) {
                       a.DrawEx(&d, s.dx, s.dy, FloatRect{0, 0, 20, 10}, 1, 255, 0xFFFFFF, 0, {});
                     }, false});
    cases.push_back({std::string(s.name) + " copy-rows", [=](const TARGB8888& a, TARGB8888& d) {
                       a.DrawEx(&d, 0, s.dy, all, 1, 255, 0xFFFFFF, 0, {});
                     }, false});
    // Mode 2 at full opacity from an opaque picture copies.
    cases.push_back({std::string(s.name) + " alpha-as-copy", [=](const TARGB8888& a, TARGB8888& d) {
                       a.DrawEx(&d, s.dx, s.dy, all, 2, 255, 0xFFFFFF, 0, {});
                     }, true});
    cases.push_back({std::string(s.name) + " plain-alpha", [=](const TARGB8888& a, TARGB8888& d) {
                       a.DrawEx(&d, s.dx, s.dy, all, 2, 255, 0xFFFFFF, 0, {});
                     }, false});
    cases.push_back({std::string(s.name) + " half", [=](const TARGB8888& a, TARGB8888& d) {
                       a.BlendHalf(&d, s.dx, s.dy, all);
                     }, false});
    cases.push_back({std::string(s.name) + " stretch", [=](const TARGB8888& a, TARGB8888& d) {
                       a.StretchDraw(&d, FloatRect{s.dx, s.dy, s.dx + 20, s.dy + 9},
                                     FloatRect{0, 0, 12, 6}, 2, 255, 0xFFFFFF, 0, {});
                     }, false});
  }
  return cases;
}

TEST(SelfDraw, OverlappingSelfDrawEqualsDrawingFromACopyOnEveryKernel) {
  const std::vector<KernelLevel> levels = AvailableKernelLevels();
  for (bool interlace : {false, true}) {
    for (const Case& c : Cases()) {
      for (KernelLevel level : levels) {
        SetKernelLevel(level);
        TARGB8888 self, copy, want;
        Pattern(self, 24, 10, c.opaque);
        want.Assign(&self);
        copy.Assign(&self);
        self.SetInterlace(interlace, 1);
        want.SetInterlace(interlace, 1);
        c.draw(copy, want);  // the reference: read from a separate copy
        c.draw(self, self);
        ASSERT_EQ(PixelsOf(self), PixelsOf(want))
            << c.name << " level " << static_cast<int>(level) << " interlace " << interlace;
      }
    }
  }
  SetKernelLevel(BestKernelLevel());
}

}  // namespace
}  // namespace kel
