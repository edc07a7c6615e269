// PNG through libpng. libpng reports errors by longjmp to the setjmp point of
// each call below, so no error ends the process; warnings are dropped.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "graphics/image_decode.h"
#include "graphics/png_encode.h"

namespace kel {
namespace {

// The most bytes deflate unpacks from one byte.
constexpr uint64_t kMaxDeflateRatio = 1032;

struct ReadSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
  if (n > src->size - src->pos) png_error(png, "unexpected end of PNG data");
  std::memcpy(out, src->data + src->pos, n);
  src->pos += n;
}

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// Keeps the state of one decode outside the setjmp frame.
struct PngRead {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_bytep> rows;
  ~PngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWrite() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

void WriteBytes(png_structp png, png_bytep in, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), in, in + n);
}
void FlushNothing(png_structp) {}

}  // namespace

DecodedImage DecodePng(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  DecodedImage out;
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    out.error = "not a PNG file";
    return out;
  }
  PngRead r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!r.png) {
    out.error = "out of memory";
    return out;
  }
  r.info = png_create_info_struct(r.png);
  if (!r.info) {
    out.error = "out of memory";
    return out;
  }
  ReadSource src{bytes.data(), bytes.size(), 0};
  // Everything changed after setjmp and used after a longjmp is reached
  // through its address (out, r, src), and no object with a destructor is
  // created after setjmp, so the jump skips nothing.
  if (setjmp(png_jmpbuf(r.png))) {
    out.pixels.clear();
    out.width = out.height = 0;
    out.error = "damaged PNG data";
    return out;
  }
  png_set_read_fn(r.png, &src, ReadBytes);
  png_set_user_limits(r.png, static_cast<png_uint_32>(limits.max_side),
                      static_cast<png_uint_32>(limits.max_side));
  png_set_chunk_malloc_max(r.png, 64u << 20);
  // Damaged ancillary chunks are skipped; a bad critical chunk is an error.
  if (limits.check_crc)
    png_set_crc_action(r.png, PNG_CRC_DEFAULT, PNG_CRC_WARN_DISCARD);
  else
    png_set_crc_action(r.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_read_info(r.png, r.info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(r.png, r.info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
  if (w == 0 || h == 0 || w > static_cast<png_uint_32>(limits.max_side) ||
      h > static_cast<png_uint_32>(limits.max_side) ||
      static_cast<int64_t>(w) * h > limits.max_pixels) {
    out.error = "PNG picture too large";
    return out;
  }
  const uint64_t rowBits = uint64_t{w} * png_get_channels(r.png, r.info) * static_cast<unsigned>(depth);
  if (h * ((rowBits + 7) / 8 + 1) / kMaxDeflateRatio > bytes.size() - src.pos) {
    out.error = "PNG picture larger than its data";
    return out;
  }
  // Everything becomes 8-bit B, G, R, A in memory.
  png_set_expand(r.png);  // palette to RGB, low grey depths to 8, tRNS to alpha
  png_set_strip_16(r.png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(r.png);
  png_set_bgr(r.png);
  png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);  // no alpha channel: opaque
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != static_cast<size_t>(w) * 4) {
    out.error = "unsupported PNG layout";
    return out;
  }
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.pixels.assign(static_cast<size_t>(w) * h, 0);
  r.rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y)
    r.rows[y] = reinterpret_cast<png_bytep>(out.pixels.data() + static_cast<size_t>(y) * w);
  png_read_image(r.png, r.rows.data());
  png_read_end(r.png, nullptr);
  return out;
}

std::vector<uint8_t> EncodePngPixels(int width, int height, const uint32_t* pixels,
                                     bool keep_alpha) {
  std::vector<uint8_t> out;
  if (width < 1 || height < 1 || !pixels) return out;
  PngWrite wr;
  wr.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!wr.png) return out;
  wr.info = png_create_info_struct(wr.png);
  if (!wr.info) return out;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  if (setjmp(png_jmpbuf(wr.png))) {
    out.clear();
    return out;
  }
  png_set_write_fn(wr.png, &out, WriteBytes, FlushNothing);
  png_set_IHDR(wr.png, wr.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               8, keep_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(wr.png, 6);
  png_write_info(wr.png, wr.info);
  for (int y = 0; y < height; ++y) {
    const uint32_t* p = pixels + static_cast<size_t>(y) * width;
    uint8_t* o = row.data();
    for (int x = 0; x < width; ++x) {
      *o++ = static_cast<uint8_t>(p[x] >> 16);
      *o++ = static_cast<uint8_t>(p[x] >> 8);
      *o++ = static_cast<uint8_t>(p[x]);
      if (keep_alpha) *o++ = static_cast<uint8_t>(p[x] >> 24);
    }
    png_write_row(wr.png, row.data());
  }
  png_write_end(wr.png, nullptr);
  return out;
}

std::vector<uint8_t> EncodePng(const TARGB8888& surface, bool keep_alpha) {
  return EncodePngPixels(surface.Width(), surface.Height(), surface.Pixels(), keep_alpha);
}

}  // namespace kel
