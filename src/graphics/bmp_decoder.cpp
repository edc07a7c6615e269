// Our own reader of Windows BMP files. Every offset, stride, palette and run
// is checked against the bytes present; anything that does not fit is a
// decode failure rather than a read outside the buffer.
#include <algorithm>
#include <cstring>

#include "graphics/image_decode.h"

namespace kel {
namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// These values are compared directly with the header's compression field, so the numbers belong to
// the file format.
enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// One colour field of a bit-field pixel, scaled to 8 bits.
struct Field {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // Splits a mask into the position and length of its run of ones: 0x07E0 gives shift 5 and 6
  // bits. A mask with a gap, such as 0x05, leaves a remainder and returns false. Zero must return
  // early, since the search for the lowest set bit needs one to exist.
  bool Set(uint32_t m) {
    mask = m;
    shift = bits = 0;
    if (m == 0) return true;
    while (!((m >> shift) & 1)) ++shift;
    uint32_t v = m >> shift;
    while (v & 1) {
      ++bits;
      v >>= 1;
    }
    return v == 0;  // contiguous
  }
  int Get(uint32_t px) const {
    if (bits == 0) return 0;  // a zero mask: the channel is absent
    uint32_t v = (px & mask) >> shift;
    // Wider fields keep their top 8 bits.
    if (bits >= 8) return static_cast<int>(v >> (bits - 8));
    uint32_t max = (1u << bits) - 1;
    // Rounds to nearest: 16 in a 5-bit field gives (16 * 255 + 15) / 31 = 132, and the field's
    // maximum gives 255.
    return static_cast<int>((v * 255 + max / 2) / max);
  }
};

DecodedImage Fail(const char* why) {
  DecodedImage r;
  r.error = why;
  return r;
}

struct Header {
  int64_t width = 0, height = 0;
  bool top_down = false;
  int bpp = 0;
  uint32_t compression = kRgb;
  uint32_t colours_used = 0;
  size_t palette_offset = 0;
  int palette_entry = 4;  // bytes per palette entry (3 in core headers)
  Field r, g, b, a;
  bool has_masks = false;
  bool has_alpha_mask = false;
};

// Decodes RLE4 / RLE8 runs into indices (bottom-up rows unless top-down).
const char* DecodeRle(const uint8_t* p, size_t n, int bpp, int w, int h, bool top_down,
                      std::vector<uint8_t>& idx) {
  size_t i = 0;
  int x = 0, row = 0;  // row counts from the first stored row
  // Pixels past the right edge are dropped but still move x, so an overlong run does not spill
  // into the next row. For bottom-up files, stored row 0 of a 10-row picture lands in row 9.
  auto put = [&](uint8_t v) {
    if (x < w && row < h) idx[static_cast<size_t>(top_down ? row : h - 1 - row) * w + x] = v;
    ++x;
  };
  while (row < h) {
    if (i + 2 > n) return nullptr;  // data ends without an end marker: keep what came
    uint8_t count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      // An RLE4 run alternates the two halves of its byte, high half first: count 5 with value
      // 0xAB gives A B A B A.
      for (int k = 0; k < count; ++k)
        put(bpp == 8 ? value : static_cast<uint8_t>((k & 1) ? value & 0x0F : value >> 4));
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      return nullptr;
    } else if (value == 2) {  // delta
      if (i + 2 > n) return "truncated RLE delta";
      // The pixels jumped over are not written and keep the index the caller filled in.
      x += p[i];
      row += p[i + 1];
      i += 2;
    } else {  // absolute run of `value` pixels, padded to 16 bits
      // A 5-pixel RLE4 run takes 3 bytes and is padded to 4.
      size_t bytes = bpp == 8 ? value : (value + 1u) / 2;
      size_t padded = (bytes + 1) & ~size_t{1};
      if (i + bytes > n) return "truncated RLE run";
      for (int k = 0; k < value; ++k) {
        uint8_t v = bpp == 8 ? p[i + k] : p[i + k / 2];
        put(bpp == 8 ? v : static_cast<uint8_t>((k & 1) ? v & 0x0F : v >> 4));
      }
      // The padding byte may be absent at the very end of the data, so the step is limited to what
      // is left and i does not pass n.
      i += std::min(padded, n - i);
    }
  }
  return nullptr;
}

}  // namespace

// Goes through the file in order: headers, masks, palette, pixels. pos marks the end of the parts
// read so far, and each stage fails before reading bytes that are not there. The size limits are
// applied before any buffer is sized from the header. The result is ARGB with the top row first;
// palette indices are also kept, for 8-bit pictures only.
DecodedImage DecodeBmp(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  const uint8_t* d = bytes.data();
  const size_t size = bytes.size();
  // The 14-byte file header and the smallest info header make 26 bytes, enough for every read in
  // the 12-byte branch, and size - 14 below cannot wrap.
  if (size < 14 + 12 || d[0] != 'B' || d[1] != 'M') return Fail("not a BMP file");
  const uint32_t off_bits = U32(d + 10);
  const uint32_t hsize = U32(d + 14);
  Header h;
  if (hsize == 12) {
    h.width = U16(d + 18);
    h.height = U16(d + 20);
    h.bpp = U16(d + 24);
    h.palette_entry = 3;
  } else if (hsize >= 40 && hsize <= size - 14) {
    // Width and height are signed in this header; a negative height marks rows stored from the top
    // down.
    h.width = static_cast<int32_t>(U32(d + 18));
    h.height = static_cast<int32_t>(U32(d + 22));
    h.bpp = U16(d + 28);
    h.compression = U32(d + 30);
    h.colours_used = U32(d + 46);
  } else {
    return Fail("unknown BMP header");
  }
  size_t pos = 14 + static_cast<size_t>(hsize);
  if (h.height < 0) {
    h.top_down = true;
    // Held in 64 bits, so even the lowest 32-bit height can be negated.
    h.height = -h.height;
  }
  if (h.width < 1 || h.height < 1) return Fail("empty BMP picture");
  if (h.width > limits.max_side || h.height > limits.max_side ||
      h.width * h.height > limits.max_pixels)
    return Fail("BMP picture too large");
  const int w = static_cast<int>(h.width), ht = static_cast<int>(h.height);

  // Later code relies on these pairings: run-length data always has a palette, and masks occur
  // only with 16 or 32 bits.
  switch (h.compression) {
    case kRgb:
      if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32)
        return Fail("unsupported BMP depth");
      break;
    case kRle8:
      if (h.bpp != 8) return Fail("RLE8 needs 8 bits");
      break;
    case kRle4:
      if (h.bpp != 4) return Fail("RLE4 needs 4 bits");
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (h.bpp != 16 && h.bpp != 32) return Fail("bit fields need 16 or 32 bits");
      h.has_masks = true;
      break;
    default:
      return Fail("unsupported BMP compression");
  }

  // Bit-field masks: inside a version 2+ header, or after a 40-byte one.
  if (h.has_masks) {
    const int count = h.compression == kAlphaBitFields ? 4 : 3;
    // The masks start at byte 54 in either layout. After a 40-byte header they are extra data and
    // pos must move past them; in a longer header pos already covers them.
    size_t at = 14 + 40;
    if (hsize == 40) {
      if (pos + 4u * count > size) return Fail("truncated BMP masks");
      pos += 4u * count;
    } else if (hsize < 40u + 4u * count) {
      return Fail("truncated BMP masks");
    }
    if (!h.r.Set(U32(d + at)) || !h.g.Set(U32(d + at + 4)) || !h.b.Set(U32(d + at + 8)))
      return Fail("BMP mask not contiguous");
    uint32_t amask = 0;
    // A header of 56 bytes or more has room for a fourth mask even when the compression value
    // calls for three.
    if (count == 4 || hsize >= 56) amask = U32(d + at + 12);
    if (amask != 0) {
      if (!h.a.Set(amask)) return Fail("BMP mask not contiguous");
      h.has_alpha_mask = true;
    }
  } else if (h.bpp == 16) {
    // Without masks, 16-bit pixels hold five bits per channel, and the top bit is ignored.
    h.r.Set(0x7C00);
    h.g.Set(0x03E0);
    h.b.Set(0x001F);
  }

  // Palette (up to 2^bpp entries; missing entries are black).
  std::vector<uint32_t> palette;
  if (h.bpp <= 8) {
    const size_t max_entries = size_t{1} << h.bpp;
    size_t entries = h.colours_used ? std::min<size_t>(h.colours_used, max_entries) : max_entries;
    // The 12-byte header has no colour count, so its table is always full length.
    if (hsize == 12) entries = max_entries;
    const size_t bytes_needed = entries * h.palette_entry;
    if (pos > size || bytes_needed > size - pos) return Fail("truncated BMP palette");
    // Filling all 256 entries whatever the depth keeps every possible index inside the table.
    palette.assign(256, 0xFF000000u);
    for (size_t i = 0; i < entries; ++i) {
      const uint8_t* e = d + pos + i * h.palette_entry;
      // Entries are stored blue, green, red. The fourth byte of the longer form is ignored and the
      // colour made opaque.
      palette[i] = 0xFF000000u | static_cast<uint32_t>(e[2]) << 16 | e[1] << 8 | e[0];
    }
    pos += bytes_needed;
  }

  // Pixel data: at the stated offset, or right after the palette when the
  // offset is missing or points into the headers.
  size_t data = off_bits >= pos ? off_bits : pos;
  if (data >= size) return Fail("BMP pixel data missing");
  const uint8_t* p = d + data;
  const size_t avail = size - data;

  DecodedImage out;
  out.width = w;
  out.height = ht;

  if (h.compression == kRle4 || h.compression == kRle8) {
    out.pixels.assign(static_cast<size_t>(w) * ht, 0);
    // Pixels the runs do not reach keep index 0 and so take the first palette colour.
    std::vector<uint8_t> idx(static_cast<size_t>(w) * ht, 0);
    if (const char* err = DecodeRle(p, avail, h.bpp, w, ht, h.top_down, idx)) return Fail(err);
    for (size_t i = 0; i < idx.size(); ++i) out.pixels[i] = palette[idx[i]];
    if (h.bpp == 8) out.indices = std::move(idx);
    return out;
  }

  // Rows are padded to 4 bytes: 5 pixels at 24 bits fill 15 bytes but take a stride of 16.
  const uint64_t stride = ((static_cast<uint64_t>(w) * h.bpp + 31) / 32) * 4;
  const uint64_t row_bytes = (static_cast<uint64_t>(w) * h.bpp + 7) / 8;
  // The last row needs only its own bytes, so a file that ends without the final padding is
  // accepted.
  if (stride * (ht - 1) + row_bytes > avail) return Fail("truncated BMP pixel data");
  out.pixels.assign(static_cast<size_t>(w) * ht, 0);
  if (h.bpp == 8) out.indices.resize(static_cast<size_t>(w) * ht);
  for (int row = 0; row < ht; ++row) {
    const uint8_t* s = p + stride * row;
    const int y = h.top_down ? row : ht - 1 - row;
    uint32_t* o = out.pixels.data() + static_cast<size_t>(y) * w;
    switch (h.bpp) {
      case 1:
      case 4:
      case 8: {
        const int per_byte = 8 / h.bpp;
        const int mask = (1 << h.bpp) - 1;
        for (int x = 0; x < w; ++x) {
          // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
          // 0.
          int shift = 8 - h.bpp * (x % per_byte + 1);
          uint8_t v = static_cast<uint8_t>((s[x / per_byte] >> shift) & mask);
          o[x] = palette[v];
          if (h.bpp == 8) out.indices[static_cast<size_t>(y) * w + x] = v;
        }
        break;
      }
      case 16:
      case 32:
        for (int x = 0; x < w; ++x) {
          uint32_t v = h.bpp == 16 ? U16(s + 2 * x) : U32(s + 4 * x);
          if (h.bpp == 32 && !h.has_masks) {
            o[x] = v;  // the stored fourth byte is the alpha
            continue;
          }
          // Without an alpha mask the spare bits are not alpha: opaque.
          const int a = h.has_alpha_mask ? h.a.Get(v) : 255;
          o[x] = static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(h.r.Get(v)) << 16 |
                 static_cast<uint32_t>(h.g.Get(v)) << 8 | static_cast<uint32_t>(h.b.Get(v));
        }
        break;
      case 24:
        for (int x = 0; x < w; ++x)
          o[x] = 0xFF000000u | static_cast<uint32_t>(s[3 * x + 2]) << 16 | s[3 * x + 1] << 8 |
                 s[3 * x];
        break;
    }
  }
  return out;
}

}  // namespace kel
