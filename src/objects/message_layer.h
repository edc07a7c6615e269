// The factory that gives message objects (kind 7) their message windows, and
// image and system image objects their image layers.
#pragma once
#include <memory>

#include "graphics/message_lib.h"
#include "objects/image_layer.h"

namespace kel {

class TKelObjectDataCustom;

// Message windows type at the player's message speed.
class MessageLayerFactory : public ImageLayerFactory {
 public:
  MessageLayerFactory(TARGB8888CellDraw& renderer, PictureHost& host, MessageHost& messages)
      : ImageLayerFactory(renderer, host), messages_(messages) {}
  std::unique_ptr<ObjectLayer> MakeLayer(uint8_t kind) override;

 private:
  MessageHost& messages_;
};

// The message window of an object of kind 7, or null.
TMessageLib* MessageWindowOf(TKelObjectDataCustom& object);

}  // namespace kel
