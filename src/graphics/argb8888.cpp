#include "graphics/argb8888.h"

#include <algorithm>
#include <atomic>

#include "graphics/graphics_messages.h"
#include "graphics/image_decode.h"
#include "graphics/image_error.h"
#include "text/cp932.h"

namespace kel {

namespace {

// The change stamps of every picture in the process. A stamp tells one
// picture's versions apart and holds nothing of any engine's state, so the
// counter is deliberately shared: two engines in one process only get stamps
// more distinct from each other. It wraps at 0x1000000.
std::atomic<uint32_t> g_nextStamp{0};

uint32_t TakeChangeStamp() { return g_nextStamp.fetch_add(1, std::memory_order_relaxed) & 0xFFFFFF; }

// The bytes from the stream's position on (none when it is past the end).
std::span<const uint8_t> Unread(const MemoryStream& stream) {
  return stream.Bytes().subspan(std::min(stream.Position(), stream.Size()));
}

}  // namespace

std::string ImageLoadFailedMessage(std::string_view kind) {
  return std::string(kind) + graphics_text::ImageDecodeFailed();
}

TARGB8888::TARGB8888() : stamp_(TakeChangeStamp()) {}

void TARGB8888::SetSize(int width, int height) {
  Release();
  if (width < 1 || height < 1) return;
  width_ = width;
  height_ = height;
  // New storage starts zeroed: the fill below reaches only rows 0 to 1023.
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  Fill(0x00000000, Bounds());
}

void TARGB8888::Release() {
  pixels_.clear();
  pixels_.shrink_to_fit();
  width_ = height_ = 0;
  stamp_ = TakeChangeStamp();
  has_transparency_ = true;
}

void TARGB8888::Assign(const TARGB8888* source) {
  if (!source) return;
  if (source == this) {
    stamp_ = TakeChangeStamp();
    return;
  }
  Release();
  pixels_ = source->pixels_;
  width_ = source->width_;
  height_ = source->height_;
  has_transparency_ = source->has_transparency_;
}

void TARGB8888::AssignPixels(int width, int height, std::vector<uint32_t> pixels) {
  Release();
  if (width < 1 || height < 1 || pixels.size() != static_cast<size_t>(width) * height) return;
  width_ = width;
  height_ = height;
  pixels_ = std::move(pixels);
  UpdateTransparency();
}

void TARGB8888::Touch() { stamp_ = TakeChangeStamp(); }

void TARGB8888::UpdateTransparency() {
  if (Empty()) {
    has_transparency_ = true;
    return;
  }
  // Rows are ANDed together from the top; the scan stops at the first row
  // that shows an alpha below 255.
  uint32_t acc = 0xFF000000u;
  for (int y = 0; y < height_ && (acc >> 24) == 0xFF; ++y) {
    const uint32_t* r = Row(y);
    for (int x = 0; x < width_; ++x) acc &= r[x];
  }
  has_transparency_ = (acc >> 24) != 0xFF;
}

void TARGB8888::LoadFromStream(MemoryStream* stream, std::string_view kind_in) {
  Release();
  if (!stream) return;
  const std::string kind = text::LowerAscii(kind_in);
  std::span<const uint8_t> rest = Unread(*stream);
  DecodedImage img;
  if (kind == ".bmp") {
    img = DecodeBmp(rest);
    if (img.ok()) stream->Seek(stream->Size());
  } else if (kind == ".jpg") {
    std::optional<ByteRange> range = FindJpegExtent(rest);
    if (!range) return;  // no start or no end marker: empty, and no error
    img = DecodeJpeg(rest.subspan(range->begin, range->end - range->begin));
    stream->Seek(stream->Position() + range->end);
  } else if (kind == ".png") {
    // A four-byte prefix in front of the signature is skipped.
    static const uint8_t kSig[4] = {0x89, 'P', 'N', 'G'};
    if (rest.size() >= 4 && !std::equal(kSig, kSig + 4, rest.begin())) rest = rest.subspan(4);
    img = DecodePng(rest);
    stream->Seek(stream->Size());
  } else {
    return;
  }
  if (!img.ok()) {
    throw ImageError(ImageLoadFailedMessage(kind));
  }
  width_ = img.width;
  height_ = img.height;
  pixels_ = std::move(img.pixels);
  UpdateTransparency();
}

namespace {

// The mask's 8-bit value at pixel i: the palette index of an 8-bit picture
// (masks are grey pictures whose index is the grey level), else the grey of
// its colour.
uint32_t MaskValue(const DecodedImage& mask, size_t i) {
  if (!mask.indices.empty()) return mask.indices[i];
  const uint32_t p = mask.pixels[i];
  return (((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114 + 500) / 1000;
}

DecodedImage ReadMask(MemoryStream& stream) {
  DecodedImage mask = DecodeBmp(Unread(stream));
  if (!mask.ok()) throw ImageError(ImageLoadFailedMessage(".bmp"));
  stream.Seek(stream.Size());
  return mask;
}

// Mask values into the alpha of every pixel of the overlap, or, scaled,
// into every pixel of the surface (each takes the mask value under it).
void ApplyMask(TARGB8888& surface, const DecodedImage& mask, bool scaled) {
  if (mask.width < 1 || mask.height < 1) return;
  const int sw = surface.Width(), sh = surface.Height();
  const int w = scaled ? sw : std::min(sw, mask.width);
  const int h = scaled ? sh : std::min(sh, mask.height);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = surface.Row(y);
    const int64_t my = scaled ? int64_t{y} * mask.height / sh : y;
    for (int x = 0; x < w; ++x) {
      const int64_t mx = scaled ? int64_t{x} * mask.width / sw : x;
      const uint32_t v = MaskValue(mask, static_cast<size_t>(my * mask.width + mx));
      row[x] = (row[x] & 0x00FFFFFFu) | v << 24;
    }
  }
}

}  // namespace

void TARGB8888::LoadAlphaMask(MemoryStream* stream) {
  if (!stream) return;
  ApplyMask(*this, ReadMask(*stream), false);
  has_transparency_ = true;
}

void TARGB8888::LoadRuleMask(MemoryStream* stream) {
  if (!stream) return;
  ApplyMask(*this, ReadMask(*stream), true);
  has_transparency_ = true;
}

}  // namespace kel
