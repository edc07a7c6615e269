// Draws the two full-screen pictures of the cross-fade benchmark game:
//   a.png  a vertical colour gradient with fine diagonal stripes,
//   b.png  rings around the centre,
// 800 x 600, opaque, every channel varying from pixel to pixel.
// Usage: make_crossfade_pictures OUT_DIR
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "fixtures/png_writer.h"

namespace {

constexpr int kW = 800, kH = 600;

uint32_t Rgb(int r, int g, int b) {
  auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

bool Write(const std::filesystem::path& file, const std::vector<uint32_t>& pixels) {
  std::ofstream out(file, std::ios::binary);
  const std::string png = kel::test::WritePng(kW, kH, pixels);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_crossfade_pictures OUT_DIR\n";
    return 1;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  std::vector<uint32_t> a(kW * kH), b(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int stripe = ((x + y) / 6) % 2 ? 24 : 0;
      a[y * kW + x] = Rgb(40 + y * 180 / kH + stripe, 60 + x * 120 / kW, 200 - y * 150 / kH);
      const double d = std::hypot(x - kW / 2.0, y - kH / 2.0);
      const int ring = static_cast<int>(127 + 127 * std::sin(d / 9.0));
      b[y * kW + x] = Rgb(ring, 255 - ring / 2, 90 + x * 100 / kW);
    }
  if (!Write(out / "a.png", a) || !Write(out / "b.png", b)) {
    std::cerr << "make_crossfade_pictures: cannot write to " << out << "\n";
    return 2;
  }
  return 0;
}
