// TKelGraphic: the transition states and their ends, every pixel of the
// cross-fades, rule fades and colour effects at their midpoints computed from
// the formulas, rule pictures of other sizes, half-row frames, what is
// presented, and the saved record.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/anim_writer.h"
#include "fixtures/bmp_writer.h"
#include "fixtures/fake_picture_host.h"
#include "fixtures/hex_bytes.h"
#include "fixtures/png_writer.h"
#include "graphics/kel_graphic.h"
#include "graphics/surface_helpers.h"

namespace kel {
namespace {

constexpr int kW = 64, kH = 120;  // three bands

// Pictures whose every channel differs from pixel to pixel.
void Pattern(TARGB8888& s, int seed) {
  s.SetSize(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint32_t r = (x * 7 + seed * 31) & 0xFF, g = (y * 5 + seed * 17) & 0xFF;
      const uint32_t b = (x * 3 + y * 11 + seed) & 0xFF;
      s.SetPixel(x, y, 0xFF000000u | r << 16 | g << 8 | b);
    }
  s.UpdateTransparency();
}

int Ch(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// floor((b - a) * f / 128) added to a, per channel.
uint32_t Mix(uint32_t a, uint32_t b, int f) {
  uint32_t out = 0;
  for (int s = 0; s < 32; s += 8) {
    const int v = Ch(a, s) + static_cast<int>(std::floor((Ch(b, s) - Ch(a, s)) * f / 128.0));
    out |= static_cast<uint32_t>(v) << s;
  }
  return out;
}

struct Presented {
  bool whole = false;
  std::vector<FrameBand> bands;
  const TARGB8888* frame = nullptr;
};

struct Recorder : FramePresenter {
  std::vector<Presented> calls;
  void PresentFrame(const TARGB8888& frame, std::span<const FrameBand> bands, bool whole) override {
    calls.push_back({whole, {bands.begin(), bands.end()}, &frame});
  }
};

struct Scene {
  test::FakePictureHost host;
  TKelGraphic g{host};
  TARGB8888 a, b;

  Scene() {
    g.SetScreenSize(kW, kH);
    Pattern(a, 1);
    Pattern(b, 2);
  }
  // One frame showing picture p full screen.
  void Frame(const TARGB8888& p, bool interlace = false) {
    g.Renderer().QueueDraw(&p, 255, kBmCopy, 0xFFFFFF, 0, 0, p.Bounds(), 0, 0);
    g.RenderFrame(interlace);
  }
  // a frozen, then b live.
  void FreezeAThenB() {
    Frame(a);
    g.Freeze();
    Frame(b);
  }
  void Rule(const std::string& name, int w, int h, std::function<int(int, int)> value) {
    std::vector<uint32_t> idx(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) idx[static_cast<size_t>(y) * w + x] = value(x, y) & 0xFF;
    std::vector<uint32_t> grey(256);
    for (uint32_t i = 0; i < 256; ++i) grey[i] = i * 0x010101u;
    host.files[name] = test::WriteBmp(w, h, idx, test::BmpBits(8, 0, grey));
  }
};

int RuleAt(int x, int y) { return (x * 4 + y * 2) & 0xFF; }

// Every pixel of the shown picture against the formula.
void ExpectEveryPixel(const TKelGraphic& g, const std::function<uint32_t(int, int)>& want,
                      const std::string& what) {
  const TARGB8888& out = g.OutputSurface();
  int wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (out.Pixel(x, y) != want(x, y) && ++wrong <= 3)
        ADD_FAILURE() << what << " at " << x << "," << y << ": " << test::Hex(out.Pixel(x, y))
                      << " want " << test::Hex(want(x, y));
  EXPECT_EQ(wrong, 0) << what;
}

TEST(KelGraphic, FadesAtTheirMidpointsGiveTheFormulasValues) {
  // c = 500 * 255 div 1000 = 127: fading in the level is 128 (f = 63),
  // fading out it is 127 (f = 64).
  struct Case {
    const char* name;
    std::function<void(Scene&)> start;
    uint8_t state;
    std::function<uint32_t(Scene&, int, int)> want;
  };
  const auto rule = [](int level, uint32_t a, uint32_t b, int rho) {
    const int t = level * 288 / 255 - 32;
    const int g = std::clamp(8 * (rho - t), 0, 255);
    return Mix((a & 0xFFFFFF) | static_cast<uint32_t>(rho) << 24, b, g / 2);
  };
  const Case cases[] = {
      {"cross-fade in", [](Scene& s) { s.g.CrossFadeIn(1000); }, TKelGraphic::kFadeIn,
       [](Scene& s, int x, int y) { return Mix(s.a.Pixel(x, y), s.b.Pixel(x, y), 63); }},
      {"cross-fade out", [](Scene& s) { s.g.CrossFadeOut(1000); }, TKelGraphic::kFadeOut,
       [](Scene& s, int x, int y) { return Mix(s.a.Pixel(x, y), s.b.Pixel(x, y), 64); }},
      {"rule in",
       [](Scene& s) {
         s.Rule("rule.bmp", kW, kH, RuleAt);
         EXPECT_EQ(s.g.RuleFadeIn(1000, "rule.bmp"), TKelGraphic::RuleLoad::kLoaded);
       },
       TKelGraphic::kRuleIn,
       [rule](Scene& s, int x, int y) {
         return rule(128, s.a.Pixel(x, y), s.b.Pixel(x, y), RuleAt(x, y));
       }},
      {"rule out",
       [](Scene& s) {
         s.Rule("rule.bmp", kW, kH, RuleAt);
         s.g.RuleFadeOut(1000, "rule.bmp");
       },
       TKelGraphic::kRuleOut,
       [rule](Scene& s, int x, int y) {
         return rule(127, s.a.Pixel(x, y), s.b.Pixel(x, y), RuleAt(x, y));
       }},
  };
  for (const Case& c : cases) {
    Scene s;
    s.FreezeAThenB();
    c.start(s);
    s.g.Advance(500);
    s.Frame(s.b);
    EXPECT_EQ(s.g.CurrentState(), c.state) << c.name;
    ExpectEveryPixel(s.g, [&](int x, int y) { return c.want(s, x, y); }, c.name);
  }
}

TEST(KelGraphic, ColourEffectsAtTheirMidpointsGiveTheFormulasValues) {
  // From C1 to C2 over 1000 ms: at 500 ms c = 127 and the colour is
  // (C1 * 128 + C2 * 127) div 255 per channel, alpha included.
  const uint32_t c1 = 0x20FF8000, c2 = 0xE0103060;
  uint32_t colour = 0;
  for (int s = 0; s < 32; s += 8)
    colour |= static_cast<uint32_t>((Ch(c1, s) * 128 + Ch(c2, s) * 127) / 255) << s;
  const int ca = Ch(colour, 24);
  using Channel = std::function<int(int p, int c)>;
  struct Case {
    const char* name;
    int kind;
    Channel channel;
  };
  const Case cases[] = {
      {"tint", 0, [ca](int p, int c) { return p * (255 - ca) / 256 + c * ca / 256; }},
      {"add", 1, [ca](int p, int c) { return std::min(255, p + c * ca / 255); }},
      {"multiply", 2, [ca](int p, int c) { return p * (255 - (255 - c) * ca / 255) / 256; }},
      {"invert", 3,
       [ca](int p, int c) {
         const int f = c * ca / 255 / 2;
         return std::clamp(p + static_cast<int>(std::floor(((255 - p) - p) * f / 128.0)), 0, 255);
       }},
      {"none (an unknown kind)", 9, [](int p, int) { return p; }},
  };
  for (const Case& k : cases) {
    Scene s;
    s.Frame(s.b);
    s.g.ColourEffect(0, c1, k.kind);
    s.g.ColourEffect(1000, c2, k.kind);
    s.g.Advance(500);
    s.Frame(s.b);
    ExpectEveryPixel(
        s.g,
        [&](int x, int y) {
          const uint32_t p = s.b.Pixel(x, y);
          uint32_t out = 0;
          for (int sh = 0; sh < 32; sh += 8)
            out |= static_cast<uint32_t>(k.channel(Ch(p, sh), Ch(colour, sh))) << sh;
          return out;
        },
        k.name);
  }
}

TEST(KelGraphic, TransitionsEndWhereTheirStatesSay) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> start;
    int ms;
    uint8_t during, after;
    const char* shows;  // what the player sees afterwards: "a", "b" or "black"
  };
  const Case cases[] = {
      {"cross-fade in", [](Scene& s) { s.g.CrossFadeIn(300); }, 300, 2, 0, "b"},
      {"cross-fade out stays on the frozen picture", [](Scene& s) { s.g.CrossFadeOut(300); }, 300,
       3, 1, "a"},
      {"a rule fade without its rule file runs its time",
       [](Scene& s) {
         EXPECT_EQ(s.g.RuleFadeIn(300, "none.bmp"), TKelGraphic::RuleLoad::kMissing);
       },
       300, 4, 0, "b"},
      {"rule out", [](Scene& s) { s.g.RuleFadeOut(300, "none.bmp"); }, 300, 5, 1, "a"},
      {"towards a clear colour ends",
       [](Scene& s) {
         s.g.ColourEffect(0, 0xFF000000, 0);
         s.g.ColourEffect(300, 0x00000000, 0);
       },
       300, 8, 0, "b"},
      {"towards an opaque colour stays",
       [](Scene& s) {
         s.g.ColourEffect(0, 0x00000000, 0);
         s.g.ColourEffect(300, 0xFF000000, 0);
       },
       300, 8, 8, "black"},  // a tint of alpha 255 leaves alpha 254
      {"an animation transition needs a .b file",
       [](Scene& s) { s.g.AnimationTransition(300, "a.png"); }, 300, 1, 1, "a"},
  };
  for (const Case& c : cases) {
    Scene s;
    s.FreezeAThenB();
    c.start(s);
    EXPECT_EQ(s.g.CurrentState(), c.during) << c.name;
    s.g.Advance(c.ms - 1);
    EXPECT_EQ(s.g.CurrentState(), c.during) << c.name;
    s.g.Advance(1);
    EXPECT_EQ(s.g.CurrentState(), c.after) << c.name;
    s.Frame(s.b);
    const std::string shows = c.shows;
    ExpectEveryPixel(
        s.g,
        [&](int x, int y) {
          return shows == "a" ? s.a.Pixel(x, y) : shows == "b" ? s.b.Pixel(x, y) : 0xFE000000u;
        },
        c.name);
  }
}

TEST(KelGraphic, FreezeAndEndTransition) {
  Scene s;
  s.Frame(s.a);
  s.host.sceneSkip = true;  // deferred: nothing is frozen
  s.g.Freeze();
  EXPECT_EQ(s.g.CurrentState(), TKelGraphic::kLive);
  s.host.sceneSkip = false;
  s.g.Freeze();
  EXPECT_EQ(s.g.CurrentState(), TKelGraphic::kFrozen);
  EXPECT_EQ(s.g.Frozen().Pixel(5, 5), s.a.Pixel(5, 5));
  s.Frame(s.b);
  s.g.Freeze();  // already frozen: the first picture stays
  EXPECT_EQ(s.g.Frozen().Pixel(5, 5), s.a.Pixel(5, 5));
  EXPECT_EQ(&s.g.OutputSurface(), &s.g.Frozen());
  // Ending draws the frozen picture onto the screen and makes every band
  // draw again; frozen and work become opaque black.
  s.g.EndTransition();
  EXPECT_EQ(s.g.Screen().Pixel(5, 5), s.a.Pixel(5, 5));
  EXPECT_EQ(s.g.Frozen().Pixel(5, 5), 0xFF000000u);
  s.Frame(s.b);
  EXPECT_EQ(s.g.OutputSurface().Pixel(5, 5), s.b.Pixel(5, 5));
}

TEST(KelGraphic, MotionBlurBlendsEveryRedrawnBandIntoThePreviousPicture) {
  Scene s;
  s.Frame(s.a);
  s.g.SetMotionBlur(1);
  s.Frame(s.b);  // half of each
  const auto half = [](uint32_t p, uint32_t q) {
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8)
      out |= static_cast<uint32_t>(Ch(p, sh) / 2 + Ch(q, sh) / 2) << sh;
    return out;
  };
  EXPECT_EQ(s.g.Screen().Pixel(9, 70), half(s.b.Pixel(9, 70), s.a.Pixel(9, 70)));
  // Ending the transition ends the blur too; the bands settle on the new
  // picture within the renderer's 16 frames of blending.
  s.g.EndTransition();
  EXPECT_EQ(s.g.Record().motion_blur, 0);
  for (int i = 0; i < 20; ++i) s.Frame(s.b);
  EXPECT_EQ(s.g.Screen().Pixel(9, 70), s.b.Pixel(9, 70));
}

TEST(KelGraphic, TheSameScreenSizeKeepsTheSurfacesAndANewOneClearsThem) {
  Scene s;
  s.Frame(s.a);
  s.g.SetScreenSize(kW, kH);
  EXPECT_EQ(s.g.Screen().Pixel(3, 3), s.a.Pixel(3, 3));
  s.g.SetScreenSize(32, 40);
  EXPECT_EQ(s.g.Screen().Width(), 32);
  EXPECT_EQ(s.g.Screen().Pixel(3, 3), 0u);
  EXPECT_EQ(s.g.Work().Height(), 40);
}

TEST(KelGraphic, RulePicturesOfAnotherSizeAreScaledToTheScreen) {
  // A 2 x 2 rule over the 64 x 120 screen: each quarter takes its value; a
  // larger one is sampled. Nothing of the screen is left without a rule.
  struct Case {
    int w, h;
    std::function<int(int, int)> value;
    std::function<int(int, int)> want;
  };
  const Case cases[] = {
      {2, 2, [](int x, int y) { return 10 + x * 100 + y * 50; },
       [](int x, int y) { return 10 + (x * 2 / kW) * 100 + (y * 2 / kH) * 50; }},
      {kW * 2, kH * 3, [](int x, int y) { return x + y; },
       [](int x, int y) { return (x * 2 + y * 3) & 0xFF; }},
      {kW, kH, RuleAt, RuleAt},
  };
  for (const Case& c : cases) {
    Scene s;
    s.FreezeAThenB();
    s.Rule("r.bmp", c.w, c.h, c.value);
    ASSERT_EQ(s.g.RuleFadeIn(1000, "r.bmp"), TKelGraphic::RuleLoad::kLoaded);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        wrong += Ch(s.g.Frozen().Pixel(x, y), 24) != c.want(x, y);
    EXPECT_EQ(wrong, 0) << c.w << "x" << c.h;
    EXPECT_EQ(s.g.Frozen().Pixel(7, 9) & 0xFFFFFF, s.a.Pixel(7, 9) & 0xFFFFFF);
  }
  // A rule file that does not decode is told apart from a missing one; the
  // fade runs either way.
  Scene s;
  s.FreezeAThenB();
  s.host.files["bad.bmp"] = "BM not a picture";
  EXPECT_EQ(s.g.RuleFadeIn(100, "bad.bmp"), TKelGraphic::RuleLoad::kDamaged);
  EXPECT_EQ(s.g.CurrentState(), TKelGraphic::kRuleIn);
}

TEST(KelGraphic, HalfRowFramesWriteOnlyRowsOfTheParity) {
  for (int parity : {0, 1}) {
    Scene s;
    s.FreezeAThenB();
    s.g.CrossFadeIn(1000);
    s.g.Advance(500);
    s.g.Renderer().SetInterlaceParity(parity);
    s.Frame(s.b, true);
    // Nothing wrote the work picture before (it is as the new screen size
    // made it); rows of the other parity stay so.
    for (int y : {10, 11, 40, 41}) {
      const uint32_t want = (y & 1) == parity ? Mix(s.a.Pixel(20, y), s.b.Pixel(20, y), 63) : 0u;
      EXPECT_EQ(s.g.OutputSurface().Pixel(20, y), want) << "parity " << parity << " row " << y;
    }
    EXPECT_FALSE(s.g.Work().Interlaced());
  }
}

TEST(KelGraphic, PresentsOnlyWhatChanged) {
  Scene s;
  Recorder r;
  s.Frame(s.a);
  s.g.Present(r, false);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_TRUE(r.calls[0].whole);  // the first present is whole
  s.g.Freeze();
  s.g.Present(r, false);
  s.Frame(s.b);
  s.g.Present(r, false);  // the frozen picture again: nothing to send
  ASSERT_EQ(r.calls.size(), 2u);
  EXPECT_EQ(r.calls[1].frame, &s.g.Frozen());
  s.g.CrossFadeIn(1000);
  s.Frame(s.b);
  s.g.Present(r, false);
  ASSERT_EQ(r.calls.size(), 3u);
  EXPECT_TRUE(r.calls[2].whole);
  EXPECT_EQ(r.calls[2].frame, &s.g.Work());
  // The level moves: the whole work picture is new.
  s.g.Advance(100);
  s.Frame(s.b);
  s.g.Present(r, false);
  ASSERT_EQ(r.calls.size(), 4u);
  EXPECT_TRUE(r.calls[3].whole);
  // Less than one level later only the band that changed goes, and it is
  // right; with nothing changed nothing goes.
  s.g.Advance(1);
  s.g.Renderer().QueueDraw(&s.b, 255, kBmCopy, 0xFFFFFF, 0, 0, s.b.Bounds(), 0, 0);
  s.g.Renderer().QueueFillColour(0xFF00FF00, kBmCopy, 1, {0, 45, 10, 50});
  s.g.RenderFrame(false);
  s.g.Present(r, false);
  ASSERT_EQ(r.calls.size(), 5u);
  EXPECT_FALSE(r.calls[4].whole);
  ASSERT_EQ(r.calls[4].bands.size(), 1u);
  EXPECT_EQ(r.calls[4].bands[0].top, 40);
  EXPECT_EQ(s.g.Work().Pixel(5, 47), Mix(s.a.Pixel(5, 47), 0xFF00FF00, 12));
  EXPECT_EQ(s.g.Work().Pixel(15, 47), Mix(s.a.Pixel(15, 47), s.b.Pixel(15, 47), 12));
  for (int i = 0; i < 4; ++i) {  // the changed band is drawn for three frames
    s.g.Renderer().QueueDraw(&s.b, 255, kBmCopy, 0xFFFFFF, 0, 0, s.b.Bounds(), 0, 0);
    s.g.Renderer().QueueFillColour(0xFF00FF00, kBmCopy, 1, {0, 45, 10, 50});
    s.g.RenderFrame(false);
    s.g.Present(r, false);
  }
  EXPECT_EQ(r.calls.size(), 7u);
  // Forced: whole.
  s.g.Present(r, true);
  EXPECT_TRUE(r.calls.back().whole);
}

TEST(KelGraphic, AnAnimationTransitionCarriesTheFrozenPictureAndEndsWithIt) {
  // One layer drawing image 0 at (0, 0) for 200 ms, then the animation ends.
  test::FixAnim f;
  test::FixKey draw = test::DrawKey(0, kW, kH);
  test::FixKey last = draw;
  last.time = 200;
  f.motions.push_back({"m", {{"p", {test::FixKey{}}}, {"d", {draw, last}}}});
  f.images = {{"ImgDat0", 3, test::WritePng(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF))}};
  Scene s;
  s.host.files["wipe.B"] = test::WriteAbmp10Fixture(f);  // the extension in any case
  s.FreezeAThenB();
  s.g.AnimationTransition(1000, "wipe.B");
  EXPECT_EQ(s.g.CurrentState(), TKelGraphic::kAnimation);
  s.g.Advance(100);
  s.Frame(s.b);
  EXPECT_EQ(&s.g.OutputSurface(), &s.g.Screen());
  EXPECT_EQ(s.g.OutputSurface().Pixel(9, 9), s.a.Pixel(9, 9));  // the frozen picture on top
  s.g.Advance(100);
  EXPECT_EQ(s.g.CurrentState(), TKelGraphic::kLive);
  s.Frame(s.b);
  EXPECT_EQ(s.g.OutputSurface().Pixel(9, 9), s.b.Pixel(9, 9));
}

TEST(KelGraphic, TheSavedRecordIsItsFieldsInTheirPlaces) {
  Scene s;
  s.Rule("r.bmp", 4, 4, [](int, int) { return 0; });
  s.g.SetBackground(0x123456);
  s.g.SetMotionBlur(1);
  s.g.RuleFadeOut(1000, "r.bmp");
  s.g.Advance(250);
  s.g.SetTransitionDSoundChannel(3);
  s.g.SetTransitionSoundChannel(5);
  MemoryStream out;
  RecordWriter w(out);
  s.g.SaveState(w);
  const std::string bytes(out.View());
  ASSERT_EQ(bytes.size(), KelGraphicRecord::kBytes + ImageLayerRecord::kBytes);
  EXPECT_EQ(bytes.substr(0, KelGraphicRecord::kBytes),
            test::HexBytes("563412ff 01"      // background, motion blur
                           "05 722e626d70 00*122 "  // the rule file "r.bmp"
                           "05 0000"               // state, reserved
                           "fa000000 e8030000"     // elapsed 250, duration 1000
                           "00000000 00000000"     // target and start colours
                           "00 03 05 00"));        // kind, dsnd, snd, reserved

  // Loaded back: the rule is read again into an opaque black frozen picture.
  Scene t;
  t.host.files = s.host.files;
  MemoryStream in(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  RecordReader r(in);
  std::string warning = "x";
  ASSERT_TRUE(t.g.LoadState(r, &warning));
  EXPECT_EQ(warning, "");
  EXPECT_EQ(t.g.CurrentState(), TKelGraphic::kRuleOut);
  EXPECT_EQ(t.g.ElapsedMs(), 250);
  EXPECT_EQ(t.g.Background(), 0xFF123456u);
  EXPECT_EQ(t.g.Frozen().Pixel(1, 1), 0x00000000u);  // rule value 0, black
  EXPECT_EQ(t.g.Frozen().Pixel(60, 100), 0x00000000u);
}

TEST(KelGraphic, UnknownStatesAndEffectKindsLoadAsLiveAndNone) {
  struct Case {
    uint8_t state, kind;
    uint8_t wantState, wantKind;
    const char* said;
  };
  const Case cases[] = {
      {7, 0, 0, 0, "unknown transition state 7 taken as live"},
      {255, 0, 0, 0, "unknown transition state 255 taken as live"},
      {8, 200, 8, 4, "unknown colour effect 200 taken as none"},
      {6, 5, 0, 4, "unknown transition state 6 taken as live; unknown colour effect 5 taken as none"},
      {8, 4, 8, 4, ""},
  };
  for (const Case& c : cases) {
    Scene s;
    MemoryStream out;
    RecordWriter w(out);
    s.g.SaveState(w);
    std::vector<uint8_t> bytes = out.Buffer();
    bytes[133] = c.state;
    bytes[152] = c.kind;
    MemoryStream in(bytes);
    RecordReader r(in);
    std::string warning;
    ASSERT_TRUE(s.g.LoadState(r, &warning));
    EXPECT_EQ(s.g.CurrentState(), c.wantState) << int{c.state};
    EXPECT_EQ(s.g.CurrentEffectKind(), c.wantKind) << int{c.kind};
    EXPECT_EQ(warning, c.said);
    s.Frame(s.b);  // draws without reading anything it should not
  }
  // A record cut short is refused.
  Scene s;
  MemoryStream cut(std::vector<uint8_t>(100, 0));
  RecordReader r(cut);
  EXPECT_FALSE(s.g.LoadState(r));
}

}  // namespace
}  // namespace kel
