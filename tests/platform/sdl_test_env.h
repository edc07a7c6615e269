// SDL tests run without a display: the dummy video driver and the software
// renderer, unless the caller chose others (xvfb runs).
#pragma once
#include <cstdlib>

namespace kel::test {
inline const bool kSdlTestEnvironment = [] {
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_RENDER_DRIVER", "software", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();
}  // namespace kel::test
