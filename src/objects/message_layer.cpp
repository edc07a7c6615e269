#include "objects/message_layer.h"

#include "objects/object_data.h"
#include "objects/object_kinds.h"

namespace kel {

std::unique_ptr<ObjectLayer> MessageLayerFactory::MakeLayer(uint8_t kind) {
  if (kind != kKindMessage) return ImageLayerFactory::MakeLayer(kind);
  auto window = std::make_unique<TMessageLib>(renderer_, host_, messages_);
  window->Text().SetFollowsSpeedSetting(true);
  return std::make_unique<ImageObjectLayer>(std::move(window));
}

TMessageLib* MessageWindowOf(TKelObjectDataCustom& object) {
  if (object.Kind != kKindMessage) return nullptr;
  ObjectLayer* layer = static_cast<TKelLayerObject&>(object).Layer.get();
  return layer ? dynamic_cast<TMessageLib*>(layer->Image()) : nullptr;
}

}  // namespace kel
