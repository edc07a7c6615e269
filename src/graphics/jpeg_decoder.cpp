// JPEG through libjpeg. Its errors longjmp back to the setjmp point below (the
// default handler would end the process); its warnings are dropped.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "graphics/image_decode.h"

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace kel {
namespace {

constexpr int kMaxScans = 1000;                 // progressive files with more are refused
constexpr long kMaxDecoderMemory = 768L << 20;  // bytes libjpeg may allocate

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

void OnError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }
void OnMessage(j_common_ptr) {}
// Warnings are dropped, except that a progressive scan out of order is an
// error: the least data a picture needs is counted from its first DC scan.
void OnEmit(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_BOGUS_PROGRESSION) cinfo->err->error_exit(cinfo);
}

// Whether the bytes can hold the picture: at least one bit per block of the
// component with the fewest (arithmetic coding can spend less: not counted).
bool EnoughDataFor(const jpeg_decompress_struct& c, size_t bytes) {
  if (c.arith_code) return true;
  uint64_t fewest = UINT64_MAX;
  for (int i = 0; i < c.num_components; ++i) {
    const jpeg_component_info& k = c.comp_info[i];
    fewest = std::min<uint64_t>(fewest, uint64_t{k.width_in_blocks} * k.height_in_blocks);
  }
  return fewest / 8 <= bytes;
}

void OnProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    cinfo->err->error_exit(cinfo);
  }
}

// The decoder's state, kept outside the frame that calls setjmp.
struct JpegRead {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  jpeg_progress_mgr progress;
  std::vector<uint8_t> cmyk_row;
  bool created = false;
  ~JpegRead() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

bool IsStandalone(uint8_t m) { return m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7); }

}  // namespace

std::optional<ByteRange> FindJpegExtent(std::span<const uint8_t> b) {
  const size_t n = b.size();
  size_t i = 0, start = 0;
  // Start: FF, then D8, then FF. A failed comparison consumes the bytes read,
  // except that an FF read there may itself begin the start marker.
  for (;;) {
    while (i < n && b[i] != 0xFF) ++i;
    if (i >= n) return std::nullopt;
    start = i++;
    if (i >= n) return std::nullopt;
    if (b[i] != 0xD8) {
      if (b[i] != 0xFF) ++i;
      continue;
    }
    ++i;
    if (i >= n) return std::nullopt;
    if (b[i] != 0xFF) {
      ++i;
      continue;
    }
    break;
  }
  // Segments up to each scan are skipped by their lengths; inside a scan's
  // entropy-coded data FF 00 and the restart markers are data.
  size_t pos = i;
  for (;;) {
    if (pos + 1 >= n) return std::nullopt;
    if (b[pos] != 0xFF) {
      // Not a marker where one belongs: look for the end marker byte by byte.
      for (; pos + 1 < n; ++pos)
        if (b[pos] == 0xFF && b[pos + 1] == 0xD9) return ByteRange{start, pos + 2};
      return std::nullopt;
    }
    uint8_t m = b[pos + 1];
    if (m == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    pos += 2;
    if (m == 0xD9) return ByteRange{start, pos};
    if (IsStandalone(m)) continue;
    if (pos + 2 > n) return std::nullopt;
    size_t len = static_cast<size_t>(b[pos]) << 8 | b[pos + 1];
    if (len < 2 || len > n - pos) return std::nullopt;
    pos += len;
    if (m != 0xDA) continue;
    // Entropy-coded data of a scan.
    for (;;) {
      while (pos < n && b[pos] != 0xFF) ++pos;
      if (pos + 1 >= n) return std::nullopt;
      uint8_t d = b[pos + 1];
      if (d == 0x00 || (d >= 0xD0 && d <= 0xD7)) {
        pos += 2;
      } else if (d == 0xFF) {
        ++pos;
      } else {
        break;  // a marker: the end, or the tables and header of the next scan
      }
    }
  }
}

DecodedImage DecodeJpeg(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  DecodedImage out;
  if (bytes.size() < 4) {
    out.error = "not a JPEG file";
    return out;
  }
  JpegRead r;
  r.cinfo.err = jpeg_std_error(&r.err.pub);
  r.err.pub.error_exit = OnError;
  r.err.pub.output_message = OnMessage;
  r.err.pub.emit_message = OnEmit;
  if (setjmp(r.err.jump)) {
    out.pixels.clear();
    out.width = out.height = 0;
    out.error = "damaged JPEG data";
    return out;
  }
  jpeg_create_decompress(&r.cinfo);
  r.created = true;
  r.cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
  r.progress.progress_monitor = OnProgress;
  r.cinfo.progress = &r.progress;
  jpeg_mem_src(&r.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&r.cinfo, TRUE);
  if (r.cinfo.image_width < 1 || r.cinfo.image_height < 1 ||
      r.cinfo.image_width > static_cast<JDIMENSION>(limits.max_side) ||
      r.cinfo.image_height > static_cast<JDIMENSION>(limits.max_side) ||
      static_cast<int64_t>(r.cinfo.image_width) * r.cinfo.image_height > limits.max_pixels) {
    out.error = "JPEG picture too large";
    return out;
  }
  if (!EnoughDataFor(r.cinfo, bytes.size())) {
    out.error = "JPEG picture larger than its data";
    return out;
  }
  const bool cmyk = r.cinfo.jpeg_color_space == JCS_CMYK || r.cinfo.jpeg_color_space == JCS_YCCK;
  r.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  r.cinfo.dct_method = JDCT_ISLOW;
  r.cinfo.do_fancy_upsampling = TRUE;
  jpeg_start_decompress(&r.cinfo);
  const int w = static_cast<int>(r.cinfo.output_width), h = static_cast<int>(r.cinfo.output_height);
  if (r.cinfo.output_components != 4) {
    out.error = "unsupported JPEG colour layout";
    return out;
  }
  out.width = w;
  out.height = h;
  out.pixels.assign(static_cast<size_t>(w) * h, 0);
  if (cmyk) r.cmyk_row.resize(static_cast<size_t>(w) * 4);
  while (r.cinfo.output_scanline < r.cinfo.output_height) {
    const int y = static_cast<int>(r.cinfo.output_scanline);
    uint32_t* row = out.pixels.data() + static_cast<size_t>(y) * w;
    JSAMPROW target = cmyk ? r.cmyk_row.data() : reinterpret_cast<JSAMPROW>(row);
    jpeg_read_scanlines(&r.cinfo, &target, 1);
    if (cmyk) {
      // Adobe files store the inks inverted: each channel times K.
      const uint8_t* c = r.cmyk_row.data();
      for (int x = 0; x < w; ++x, c += 4) {
        uint32_t k = c[3];
        row[x] = 0xFF000000u | (c[0] * k / 255) << 16 | (c[1] * k / 255) << 8 | (c[2] * k / 255);
      }
    }
  }
  for (auto& p : out.pixels) p |= 0xFF000000u;
  jpeg_finish_decompress(&r.cinfo);
  return out;
}

}  // namespace kel
