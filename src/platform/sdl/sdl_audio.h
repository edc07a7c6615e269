// The SDL2 sound device: one device at 44100 Hz, 16-bit stereo (SDL converts
// to whatever the hardware wants). Without a sound card, opening the default
// device fails; the device then falls back to SDL's silent "dummy" driver, so
// start-up never fails for want of sound.
#pragma once
#include <memory>

#include "platform/audio_out.h"

namespace kel::platform {

std::unique_ptr<AudioOut> CreateSdlAudioOut();

}  // namespace kel::platform
