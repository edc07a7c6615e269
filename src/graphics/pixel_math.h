// The exact per-pixel formulas, one pixel at a time. The scalar kernels are
// built from these and the packed kernels use them for their tails, so every
// instruction set gives the same bytes. Channels are widened to int; all
// divisions by powers of two round toward minus infinity (arithmetic shift).
//
// Quirks kept on purpose (games' pictures were made against them):
// - modulation by 255 still lowers every non-zero channel by one;
// - the mixing weight a is at most 127/128, so an opaque source stops short
//   of its target (255 over 0 gives 253); mode 2 from an opaque surface at
//   full opacity is therefore drawn as a copy instead (see DrawEx);
// - difference gives D - S' - 1 when S' < D;
// - BlendHalf of white onto black settles at 253, never 255.
#pragma once
#include <cstdint>

namespace kel::px {

inline int Ch(uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); }
inline uint32_t Pack(int b, int g, int r, int a) {
  return static_cast<uint32_t>(b) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(r) << 16 |
         static_cast<uint32_t>(a) << 24;
}
inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Per colour channel min(255, a + b); the alpha byte is 0.
inline uint32_t AddColoursSaturated(uint32_t a, uint32_t b) {
  int ch[3];
  for (int c = 0; c < 3; ++c) {
    const int v = Ch(a, c) + Ch(b, c);
    ch[c] = v > 255 ? 255 : v;
  }
  return Pack(ch[0], ch[1], ch[2], 0);
}

// Modulation of a source pixel: S'c = min(255, floor(Sc * m_c / 256) + k_c).
// m[3] is the opacity and k[3] is 0.
struct Modulation {
  uint8_t m[4];
  uint8_t k[4];
  // m = 255 for every channel and k = 0: S'c = Sc - (Sc != 0).
  bool Plain() const {
    return m[0] == 255 && m[1] == 255 && m[2] == 255 && m[3] == 255 && k[0] == 0 && k[1] == 0 &&
           k[2] == 0;
  }
};

inline Modulation MakeModulation(uint32_t multiply, uint32_t add, int opacity) {
  Modulation m;
  for (int c = 0; c < 3; ++c) {
    m.m[c] = static_cast<uint8_t>(Ch(multiply, c));
    m.k[c] = static_cast<uint8_t>(Ch(add, c));
  }
  m.m[3] = static_cast<uint8_t>(opacity);
  m.k[3] = 0;
  return m;
}

inline uint32_t Modulate(uint32_t s, const Modulation& m) {
  int ch[4];
  for (int c = 0; c < 4; ++c) {
    int v = ((Ch(s, c) * m.m[c]) >> 8) + m.k[c];
    ch[c] = v > 255 ? 255 : v;
  }
  return Pack(ch[0], ch[1], ch[2], ch[3]);
}

// The mode's target T from modulated source s and destination d (modes 2-7).
inline int ModeTarget(int mode, int s, int d) {
  switch (mode) {
    case 3: {
      int t = s + d - ((s * d) >> 8);
      return t < 0 ? 0 : t;
    }
    case 4:
      return (s * d) >> 8;
    case 5:
      return s >= d ? s - d : d - s - 1;
    case 6:
      return s > d ? s : d;
    case 7:
      return s < d ? s : d;
    default:
      return s;
  }
}

// Mixing of modes 2-7 for an already modulated source pixel s over d:
// a = floor(s_A / 2); each channel D + floor((T - D) * a / 128), clamped.
inline uint32_t Mix(int mode, uint32_t s, uint32_t d) {
  int a = Ch(s, 3) >> 1;
  int ch[4];
  for (int c = 0; c < 4; ++c) {
    int dc = Ch(d, c);
    int t = ModeTarget(mode, Ch(s, c), dc);
    ch[c] = Clamp255(dc + (((t - dc) * a) >> 7));
  }
  return Pack(ch[0], ch[1], ch[2], ch[3]);
}

// One pixel of a blend: mode 1 writes S', modes 2-7 mix S' into d.
inline uint32_t Blend(int mode, uint32_t s, uint32_t d, const Modulation& m) {
  uint32_t sm = Modulate(s, m);
  return mode == 1 ? sm : Mix(mode, sm, d);
}

// Per-channel constants of the colour effects, computed once per call.
enum class Effect { kTint, kAddColour, kInvert, kMultiplyColour };
struct EffectConsts {
  uint16_t a[4];  // tint: 255 - C_A; add: floor(C*C_A/255); invert: f; multiply: m
  uint16_t b[4];  // tint: floor(C*C_A/256); otherwise 0
};

inline EffectConsts MakeEffectConsts(Effect e, uint32_t colour) {
  EffectConsts k{};
  int ca = Ch(colour, 3);
  for (int c = 0; c < 4; ++c) {
    int cc = Ch(colour, c);  // for c = 3 this is the alpha itself
    switch (e) {
      case Effect::kTint:
        k.a[c] = static_cast<uint16_t>(255 - ca);
        k.b[c] = static_cast<uint16_t>((cc * ca) >> 8);
        break;
      case Effect::kAddColour:
        k.a[c] = static_cast<uint16_t>(cc * ca / 255);
        break;
      case Effect::kInvert:
        k.a[c] = static_cast<uint16_t>((cc * ca / 255) >> 1);
        break;
      case Effect::kMultiplyColour:
        k.a[c] = static_cast<uint16_t>(255 - (255 - cc) * ca / 255);
        break;
    }
  }
  return k;
}

inline uint32_t ApplyEffect(Effect e, uint32_t p, const EffectConsts& k) {
  int ch[4] = {0, 0, 0, 0};  // every Effect is handled below; zeros keep the compiler sure of it
  for (int c = 0; c < 4; ++c) {
    int v = Ch(p, c);
    switch (e) {
      case Effect::kTint:
        ch[c] = ((v * k.a[c]) >> 8) + k.b[c];
        break;
      case Effect::kAddColour:
        ch[c] = v + k.a[c] > 255 ? 255 : v + k.a[c];
        break;
      case Effect::kInvert:
        ch[c] = Clamp255(v + ((((255 - v) - v) * k.a[c]) >> 7));
        break;
      case Effect::kMultiplyColour:
        ch[c] = (v * k.a[c]) >> 8;
        break;
    }
  }
  return Pack(ch[0], ch[1], ch[2], ch[3]);
}

// A + floor((B - A) * f / 128) per channel, f in 0..127.
inline uint32_t Fade(uint32_t a, uint32_t b, int f) {
  int ch[4];
  for (int c = 0; c < 4; ++c) {
    int ac = Ch(a, c);
    ch[c] = ac + (((Ch(b, c) - ac) * f) >> 7);
  }
  return Pack(ch[0], ch[1], ch[2], ch[3]);
}

// Rule fade factor from the rule value (A's alpha) and the threshold.
inline int RuleFactor(int rule, int threshold) { return Clamp255(8 * (rule - threshold)) >> 1; }

inline uint32_t Half(uint32_t s, uint32_t d) { return ((s >> 1) & 0x7F7F7F7Fu) + ((d >> 1) & 0x7F7F7F7Fu); }

}  // namespace kel::px
