// The game window over SDL2: a renderer with a streaming ARGB8888 texture of
// the game's size that receives the changed rows of each frame. The picture
// is shown at its game size, or scaled with its aspect kept and centred on
// black when the window or screen is larger (whole multiples stay pixel
// exact; other sizes go through the next whole multiple and a smooth
// reduction, so the picture stays sharp without uneven pixels).
#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"

namespace kel::platform {

class SdlWindow : public Display {
 public:
  // Creates the hidden window (640 × 480) and its renderer. Needs SDL's video
  // subsystem (SdlVideo). Null with a reason in error when it cannot.
  static std::unique_ptr<SdlWindow> Create(std::string* error);
  ~SdlWindow() override;

  bool SetMode(const DisplayMode& mode) override;
  bool FullScreen() const override;
  DisplayFacts Describe() const override;
  void SetTitle(std::string_view utf8) override;
  void SetIcon(const PixelView& icon) override;
  void Show() override;
  PresentResult Present(const PixelView& frame, std::span<const RowRange> changed) override;
  ViewMapping Mapping() const override;
  void SetCursorVisible(bool visible) override;
  void MovePointer(int windowX, int windowY) override;
  bool Active() const override;
  void KeepFrames(bool on) override { keepFrames_ = on; }
  bool CopyFrame(std::vector<uint32_t>& pixels, int& width, int& height) const override;

  // For the event pump and the dialog host.
  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  uint32_t windowId() const { return SDL_GetWindowID(window_); }
  // Window events (size, exposure) and render resets.
  void HandleEvent(const SDL_Event& e);
  // Draws the picture into the renderer (black bars included), no present.
  void DrawPicture();
  // Re-shows the last picture when the window asked for it (exposed, resized).
  void RedrawIfNeeded();
  // The renderer's whole output as shown (tests): false when it cannot be read.
  bool ReadScreen(std::vector<uint32_t>& pixels, int& width, int& height);
  // Where the picture lies in renderer pixels.
  SDL_Rect PictureRect() const;
  // Renderer pixels per window point (above 1 on high-density screens); 1
  // while either size is unknown.
  float PixelsPerPoint() const;
  // The video driver has no focus or pointer of its own (dummy, offscreen).
  bool DriverWithoutFocus() const { return noFocusModel_; }

 private:
  SdlWindow() = default;
  bool CreateTexture(int width, int height);
  void DestroyTextures();
  bool Upload(const PixelView& frame, std::span<const RowRange> changed, bool whole);
  // The frame's changed rows into picture_ (every row when whole).
  void KeepPicture(const PixelView& frame, std::span<const RowRange> changed, bool whole);
  // With the software renderer the picture is drawn straight into the window
  // surface the renderer itself draws into, scaled by whole window rows, and
  // only the rows that changed reach the window system. The surface when
  // that applies now (a 32-bit surface, a window at least the game's size),
  // else null.
  SDL_Surface* DirectSurface();
  void PresentDirect(SDL_Surface* s, std::span<const RowRange> changed, bool whole);
  void DrawWholeDirect(SDL_Surface* s);
  // Window rows [y0, y1) of the picture rectangle dst, from picture_.
  void DrawRowsDirect(SDL_Surface* s, const SDL_Rect& dst, int y0, int y1);
  void BuildScaleMaps(const SDL_Rect& dst);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;   // game size, streaming
  SDL_Texture* enlarged_ = nullptr;  // whole multiple of the game size, render target
  int enlargedFactor_ = 0;
  DisplayMode mode_{640, 480, false};
  bool noFocusModel_ = false;  // drivers without focus (dummy, offscreen)
  bool softwareRenderer_ = false;
  bool deviceLost_ = false;
  bool needRedraw_ = false;
  bool havePicture_ = false;
  bool keepFrames_ = false;
  std::vector<uint32_t> picture_;  // the last frame presented, game size
  bool textureStale_ = false;      // the texture does not hold picture_ (direct presents)
  // The direct path: the surface the whole picture was last drawn on, and
  // whether something else (a dialog, the renderer) has drawn there since.
  SDL_Surface* shownSurface_ = nullptr;
  int shownW_ = 0, shownH_ = 0;
  bool surfaceDirty_ = true;
  // Nearest-pixel maps of the picture rectangle: game column of each window
  // column, game row of each window row, first window row of each game row.
  int mapW_ = 0, mapH_ = 0, mapGameW_ = 0, mapGameH_ = 0;
  std::vector<int> columns_, rowOf_, firstRow_;
  std::vector<SDL_Rect> rects_;
};

}  // namespace kel::platform
