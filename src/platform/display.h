// The game's picture on the machine: one window (or the whole screen) that
// shows a 32-bit ARGB frame of the game's size. When the window or screen is
// larger the frame is scaled with its aspect kept, centred on black.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kel::platform {

// Pixels 0xAARRGGBB, rows `stride` pixels apart.
struct PixelView {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// Rows [top, bottom) of a frame.
struct RowRange {
  int top = 0;
  int bottom = 0;
};

struct DisplayMode {
  int width = 800;  // frame size in game pixels
  int height = 600;
  bool fullScreen = false;
};

// From window coordinates (as input events give them) to game coordinates:
// game = window / scale + offset. The picture covers game pixels
// 0..gameWidth-1 and 0..gameHeight-1.
struct ViewMapping {
  double scale = 1.0;
  double offsetX = 0.0;
  double offsetY = 0.0;
  int gameWidth = 0;
  int gameHeight = 0;
};

enum class PresentResult {
  kShown,     // the frame is on the screen
  kRestored,  // the display's surfaces had been lost; they were rebuilt and the
              // whole frame was shown
  kLost,      // the surfaces were lost and could not be rebuilt
};

// What the screen is, for the system information report.
struct DisplayFacts {
  std::string name;  // the screen's name (UTF-8)
  int width = 0, height = 0, bitsPerPixel = 0, refreshHz = 0;  // the desktop's mode
  std::string api;  // the layer that draws ("SDL 2.26.5 (x11)")
};

class Display {
 public:
  virtual ~Display() = default;

  // Frame size and window or full screen. False when full screen could not be
  // entered; the display then stays (or becomes) a window of that size.
  virtual bool SetMode(const DisplayMode& mode) = 0;
  // The screen the picture is on; empty fields when nothing is known.
  virtual DisplayFacts Describe() const { return {}; }
  virtual bool FullScreen() const = 0;

  // Window caption (UTF-8) and icon.
  virtual void SetTitle(std::string_view utf8) = 0;
  virtual void SetIcon(const PixelView& icon) = 0;
  // Makes the window visible (it starts hidden).
  virtual void Show() = 0;

  // Shows frame (of the mode's size). changed lists the rows that differ
  // from the previous frame; empty means the whole frame. After a loss of
  // the display's surfaces the whole frame is taken whatever changed says.
  virtual PresentResult Present(const PixelView& frame, std::span<const RowRange> changed) = 0;

  virtual ViewMapping Mapping() const = 0;
  virtual void SetCursorVisible(bool visible) = 0;
  // Moves the visible pointer to a window position (only while the window
  // has the focus; the game pad's pointer).
  virtual void MovePointer(int windowX, int windowY) = 0;
  // True while the window has the input focus.
  virtual bool Active() const = 0;

  // From now on keep a copy of what is shown, for CopyFrame.
  virtual void KeepFrames(bool on) = 0;
  // The frame on the screen as the game drew it (game size); false when
  // nothing has been shown or frames are not kept.
  virtual bool CopyFrame(std::vector<uint32_t>& pixels, int& width, int& height) const = 0;
};

}  // namespace kel::platform
