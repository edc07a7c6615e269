/*
 * Brings the configured size and full-screen flag to the display and writes back what came of it;
 * readiness is dropped first and returns only once a mode has been set.
 */
#include "shell/display_pack.h"

#include "shell/message_table.h"
#include "shell/shell_dialogs.h"

namespace kel {

// Each side is held on its own: 1280 x 600 becomes 1024 x 600.
void TDirectXPack::LimitSize(int& width, int& height) {
  // Sizes of 0 and below are as unusable as the too large ones.
  if (width <= 0 || width > kMaxWidth) width = kMaxWidth;
  if (height <= 0 || height > kMaxHeight) height = kMaxHeight;
}

bool TDirectXPack::ApplyDisplayMode() {
  ready_ = false;
  LimitSize(settings_.screenWidth, settings_.screenHeight);
  if (settings_.fullScreen != 0) settings_.fullScreen = 1;
  platform::DisplayMode mode{settings_.screenWidth, settings_.screenHeight,
                             settings_.fullScreen == 1};
  if (!display_.SetMode(mode)) {
    if (mode.fullScreen) {
      if (dialogs_) dialogs_->NoticeByKey(msg::kFullScreenError);
      settings_.fullScreen = 0;
      mode.fullScreen = false;
      if (!display_.SetMode(mode)) return false;
    } else {
      return false;
    }
  }
  // The display's own answer replaces the request, so the configuration names the mode it reports.
  settings_.fullScreen = display_.FullScreen() ? 1 : 0;
  ready_ = true;
  return true;
}

bool TDirectXPack::ToggleFullScreen() {
  settings_.fullScreen = 1 - (settings_.fullScreen != 0 ? 1 : 0);
  return ApplyDisplayMode();
}

}  // namespace kel
