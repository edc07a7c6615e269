/*
 * Decodes a named picture from a stream for the cache and reports its weight as four bytes per
 * pixel.
 */
#include "graphics/argb8888_manager.h"

namespace kel {

std::unique_ptr<TARGB8888> TARGB8888Manager::LoadItem(MemoryStream* stream, int32_t length,
                                                      const std::string& key) {
  auto surface = std::make_unique<TARGB8888>();
  const size_t start = stream ? stream->Position() : 0;
  // Seeking in a destructor covers the early return for other extensions as well as an exception
  // from the decoder. With start 100 and length 50 the stream ends at 150; a negative length puts
  // it back at 100.
  struct Reposition {
    MemoryStream* s;
    size_t at;
    bool on;
    ~Reposition() {
      if (on) s->Seek(at);
    }
  } reposition{stream, start + static_cast<size_t>(length > 0 ? length : 0),
               stream != nullptr && length != 0};
  const size_t dot = key.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : key.substr(dot);
  if (ext != ".bmp" && ext != ".jpg" && ext != ".png") return surface;
  if (stream && length > 0) {
    // Decode only the object's own bytes.
    const size_t end = std::min(stream->Size(), start + static_cast<size_t>(length));
    MemoryStream part(std::vector<uint8_t>(stream->Data() + std::min(start, end), stream->Data() + end));
    surface->LoadFromStream(&part, ext);
  } else {
    surface->LoadFromStream(stream, ext);
  }
  return surface;
}

int64_t TARGB8888Manager::ItemSize(const TARGB8888& surface) const {
  // Widening the first factor makes the whole product 64-bit.
  return static_cast<int64_t>(surface.Width()) * surface.Height() * 4;
}

}  // namespace kel
