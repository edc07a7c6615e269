// The picture of a save slot: the screen shrunk by whole blocks (the box
// average of Shrink) to the configured thumbnail size, held to at least one
// pixel and at most the screen each way.
#pragma once
#include "graphics/argb8888.h"
#include "storage/save_data.h"

namespace kel {

// Empty when the screen is.
ThumbnailPicture MakeThumbnail(const TARGB8888& screen, int width, int height);

}  // namespace kel
