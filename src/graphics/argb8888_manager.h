// The cache of decoded pictures: TCache for TARGB8888 surfaces, decoding by
// the extension of the name (".bmp", ".jpg", ".png"; any other yields an empty
// surface). One per engine (its GraphicsContext), created with capacity 0.
#pragma once
#include "graphics/argb8888.h"
#include "storage/cache.h"

namespace kel {

class TARGB8888Manager : public TCache<TARGB8888> {
 public:
  explicit TARGB8888Manager(int64_t capacity = 0) : TCache(capacity) {}

 protected:
  // When length is not 0 the stream is left at its start + length, also after
  // a failed decode (which throws, so the cache makes no entry).
  std::unique_ptr<TARGB8888> LoadItem(MemoryStream* stream, int32_t length,
                                      const std::string& key) override;
  int64_t ItemSize(const TARGB8888& surface) const override;
};

}  // namespace kel
