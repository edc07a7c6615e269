#include "platform/sdl/sdl_platform.h"

namespace kel::platform {

std::unique_ptr<SdlPlatform> SdlPlatform::Create(std::string* error) {
  std::unique_ptr<SdlPlatform> p(new SdlPlatform());
  // A pad must never act while another program has the focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
  // SIGTERM, SIGINT and SIGHUP are the engine's own (platform/end_signals.h):
  // SDL would turn them into a close request, which asks the close question.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("cannot start SDL video: ") + SDL_GetError();
    return nullptr;
  }
  p->video_ = true;
  p->window_ = SdlWindow::Create(error);
  if (!p->window_) return nullptr;
  p->pad_ = std::make_unique<SdlGamePad>();
  p->input_ = std::make_unique<SdlInput>(*p->window_, p->pad_.get());
  p->dialogs_ = std::make_unique<SdlDialogHost>(*p->window_);
  return p;
}

SdlPlatform::~SdlPlatform() {
  dialogs_.reset();
  input_.reset();
  pad_.reset();
  window_.reset();
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string SdlPlatform::driver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

}  // namespace kel::platform
