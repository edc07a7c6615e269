/*
 * Builds the layer that suits an object's kind and finds the text window or button inside it
 * again. The lookups test the kind first and only then cast, and they answer null when the kind
 * differs or the layer is absent.
 */
#include "objects/message_layer.h"

#include "objects/object_data.h"
#include "objects/object_kinds.h"

namespace kel {

std::unique_ptr<ObjectLayer> MessageLayerFactory::MakeLayer(uint8_t kind) {
  if (kind == kKindButton || kind == kKindSysButton)
    return std::make_unique<ImageObjectLayer>(
        std::make_unique<TButtonLib>(renderer_, host_, messages_));
  if (kind != kKindMessage) return ImageLayerFactory::MakeLayer(kind);
  auto window = std::make_unique<TMessageLib>(renderer_, host_, messages_);
  // Set for message windows only; buttons have already returned above.
  window->Text().SetFollowsSpeedSetting(true);
  return std::make_unique<ImageObjectLayer>(std::move(window));
}

namespace {

TImageLib* LayerImage(TKelObjectDataCustom& object) {
  // The cast is unchecked: callers must first have established a kind that is a layer object.
  ObjectLayer* layer = static_cast<TKelLayerObject&>(object).Layer.get();
  return layer ? layer->Image() : nullptr;
}

}  // namespace

TMessageLib* MessageWindowOf(TKelObjectDataCustom& object) {
  if (object.Kind != kKindMessage) return nullptr;
  return dynamic_cast<TMessageLib*>(LayerImage(object));
}

TMessageLib* TextWindowOf(TKelObjectDataCustom& object) {
  if (object.Kind == kKindMessage) return MessageWindowOf(object);
  if (object.Kind != kKindButton && object.Kind != kKindSysButton) return nullptr;
  // The button pointer converts to its message window base.
  return ButtonOf(object);
}

TButtonLib* ButtonOf(TKelObjectDataCustom& object) {
  if (object.Kind != kKindButton && object.Kind != kKindSysButton) return nullptr;
  return dynamic_cast<TButtonLib*>(LayerImage(object));
}

}  // namespace kel
