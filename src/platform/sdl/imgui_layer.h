// Dear ImGui in the game window: our own small platform and renderer glue
// (events in, triangles out through SDL_RenderGeometry), and a font atlas of
// IPAGothic covering every character of CP932, built the first time a
// dialog is shown.
#pragma once
#include <SDL.h>

#include <array>
#include <string>

namespace kel::platform {

class SdlWindow;

class ImGuiLayer {
 public:
  explicit ImGuiLayer(SdlWindow& window);
  ~ImGuiLayer();
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  // Creates the context and the font texture on first use; false with a
  // reason when no font could be loaded.
  bool Ready(std::string* error);
  void ProcessEvent(const SDL_Event& e);
  // ImGui::NewFrame with the window's size, time and pointer.
  void BeginFrame();
  // ImGui::Render and the draw lists into the window's renderer.
  void EndFrame();
  // The renderer lost its textures: the font texture is made again.
  void DeviceReset();
  // Milliseconds the font atlas took to build (measurements).
  double atlasMs() const { return atlasMs_; }
  // True when the dialog font has a glyph of its own for code point cp.
  bool HasGlyph(unsigned cp) const;

 private:
  bool CreateFontTexture();

  SdlWindow& window_;
  bool ready_ = false;
  SDL_Texture* fontTexture_ = nullptr;
  uint64_t lastTicks_ = 0;
  float mouseX_ = -1, mouseY_ = -1;
  bool mouseDown_[3] = {false, false, false};
  bool mousePressed_[3] = {false, false, false};  // down and up within one frame
  // Keys by scancode, for text fields; pressed: down and up within one frame.
  std::array<bool, 512> keyDown_{};
  std::array<bool, 512> keyPressed_{};
  float wheel_ = 0;
  double atlasMs_ = 0;
};

}  // namespace kel::platform
