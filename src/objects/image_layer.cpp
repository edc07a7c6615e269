/*
 * Builds a new image layer, owning its own TImageLib, for the two image kinds; others get null.
 */
#include "objects/image_layer.h"

#include "objects/object_kinds.h"

namespace kel {

std::unique_ptr<ObjectLayer> ImageLayerFactory::MakeLayer(uint8_t kind) {
  if (kind != kKindImage && kind != kKindSysImage) return nullptr;
  return std::make_unique<ImageObjectLayer>(std::make_unique<TImageLib>(renderer_, host_));
}

}  // namespace kel
