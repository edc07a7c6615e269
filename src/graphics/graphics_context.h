// The graphics part of an engine context: what the layers, the message
// windows and the compositor of one engine share. One per engine; a new
// shared part joins it here as a member.
#pragma once
#include "graphics/argb8888_font.h"
#include "graphics/argb8888_manager.h"

namespace kel {

struct GraphicsContext {
  GraphicsContext() = default;
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  TARGB8888Manager images;  // decoded pictures, shared by the layers that show them
  // The eight font slots every message window draws with; ApplyFontSettings
  // sets them from the player's settings at start-up.
  TFontSlots fonts;
};

}  // namespace kel
