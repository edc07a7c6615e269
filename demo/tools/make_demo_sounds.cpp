// Makes the demo game's sounds at build time, so no sound file made by
// another program is kept in the sources:
//   bgm/theme.ogg  a short tune: a one-second opening, then eight seconds
//                  that loop for ever (loop point from 9.0 s back to 1.0 s);
//   se/chime.ogg   a bell-like effect of 0.8 s.
// Usage: make_demo_sounds OUT_DIR
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>

#include "fixtures/ogg_writer.h"

namespace {

constexpr int kRate = 44100;
constexpr double kBeat = 0.5;     // seconds per beat (120 beats a minute)
constexpr double kOpening = 1.0;  // the part before the loop
constexpr double kLoopEnd = 9.0;  // where playback goes back to kOpening
constexpr double kLength = 9.5;   // the file runs on a little past the loop point

double Pitch(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A plucked tone: a few harmonics under a fast attack and an exponential decay.
double Pluck(double f, double t, double decay) {
  if (t < 0) return 0;
  const double attack = std::min(1.0, t / 0.005);
  double v = 0;
  const std::array<double, 4> partials = {1.0, 0.45, 0.2, 0.08};
  for (size_t k = 0; k < partials.size(); ++k)
    v += partials[k] * std::sin(2 * std::numbers::pi * f * (k + 1) * t);
  return attack * std::exp(-t / decay) * v;
}

// Melody (semitones from A4, one per half beat) and bass (one per beat) of
// the looping part; the bar repeats with one turn of phrase.
constexpr std::array<int, 32> kMelody = {3, 7, 10, 7,  12, 10, 7,  5, 3, 5, 7,  10, 7, 5, 3, 0,
                                         3, 7, 10, 12, 15, 12, 10, 7, 5, 7, 10, 7,  5, 3, 5, 3};
constexpr std::array<int, 16> kBass = {-21, -21, -14, -14, -16, -16, -19, -19,
                                       -21, -21, -14, -14, -16, -16, -19, -21};

float Theme(int, long frame) {
  const double t = static_cast<double>(frame) / kRate;
  double v = 0;
  if (t < kOpening) {
    // The opening: a chord swelling in.
    const double swell = t / kOpening;
    for (int s : {-9, -5, -2, 3}) v += 0.12 * swell * std::sin(2 * std::numbers::pi * Pitch(s) * t);
  } else {
    // Loop time: what plays after kLoopEnd is what plays after kOpening.
    double u = t - kOpening;
    const double loop = kLoopEnd - kOpening;
    if (u >= loop) u -= loop;
    const double half = kBeat / 2;
    for (int back = 0; back < 4; ++back) {  // ringing notes overlap
      const int n = static_cast<int>(u / half) - back;
      if (n >= 0) v += 0.22 * Pluck(Pitch(kMelody[n % kMelody.size()]), u - n * half, 0.18);
      const int b = static_cast<int>(u / kBeat) - back;
      if (b >= 0) v += 0.3 * Pluck(Pitch(kBass[b % kBass.size()]), u - b * kBeat, 0.35);
    }
  }
  return static_cast<float>(std::clamp(v, -0.95, 0.95));
}

float Chime(int, long frame) {
  const double t = static_cast<double>(frame) / kRate;
  const double attack = std::min(1.0, t / 0.002);
  const double v = 0.35 * std::sin(2 * std::numbers::pi * 1318.5 * t) * std::exp(-t / 0.25) +
                   0.2 * std::sin(2 * std::numbers::pi * 3517.0 * t) * std::exp(-t / 0.12) +
                   0.12 * std::sin(2 * std::numbers::pi * 1975.5 * t) * std::exp(-t / 0.18);
  return static_cast<float>(attack * v);
}

bool Write(const std::filesystem::path& file, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path part = file.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  std::filesystem::rename(part, file, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_demo_sounds OUT_DIR\n";
    return 1;
  }
  const std::filesystem::path out = argv[1];
  kel::test::OggSpec theme;
  theme.seconds = kLength;
  theme.signal = Theme;
  char loop[64];
  std::snprintf(loop, sizeof loop, "*loop,0,%.1f,%.1f,-1", kOpening, kLoopEnd);
  theme.comments = {kel::test::LoopComment({loop}), "TITLE=Kel demo theme"};
  kel::test::OggSpec chime;
  chime.seconds = 0.8;
  chime.signal = Chime;
  if (!Write(out / "bgm" / "theme.ogg", kel::test::MakeOgg(theme)) ||
      !Write(out / "se" / "chime.ogg", kel::test::MakeOgg(chime))) {
    std::cerr << "make_demo_sounds: cannot write below " << out.string() << "\n";
    return 1;
  }
  return 0;
}
