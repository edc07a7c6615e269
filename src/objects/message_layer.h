// The factory that gives message objects (kind 7) their message windows,
// button and system button objects (kinds 8 and 18) their buttons, and image
// and system image objects their image layers.
#pragma once
#include <memory>

#include "graphics/button_lib.h"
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
// The window of a message, button or system button object (a button is a
// message window too), or null.
TMessageLib* TextWindowOf(TKelObjectDataCustom& object);
// The button of an object of kind 8 or 18, or null.
TButtonLib* ButtonOf(TKelObjectDataCustom& object);

}  // namespace kel
