/*
 * Runs Dear ImGui on the window's SDL renderer: input events go in, textured triangles come out.
 * Ready must succeed first, as it creates the context and the font texture that the rest relies
 * on. ProcessEvent then gathers mouse, wheel and key state between frames, BeginFrame hands that
 * state to ImGui and starts the frame, and EndFrame draws what was built in between. BeginFrame
 * and EndFrame do not check for readiness themselves. After the renderer loses its device,
 * DeviceReset uploads the font atlas again while the context lives on.
 */
#include "platform/sdl/imgui_layer.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/font_files.h"
#include "platform/sdl/sdl_window.h"
#include "platform/text_codec.h"

namespace kel::platform {

namespace {

constexpr float kFontPixels = 16.0f;

// Glyph ranges of every character CP932 can hold (the stock Japanese range
// of ImGui lacks many, such as the circled numbers ① and the NEC symbols).
const ImWchar* Cp932Ranges() {
  // Built once and kept static because ImGui stores the pointer, not a copy, and reads the ranges
  // later, when the atlas is built.
  static std::vector<ImWchar> ranges = [] {
    std::string all;
    for (int c = 0x20; c < 0x7F; ++c) all += static_cast<char>(c);
    // The single-byte half-width katakana.
    for (int c = 0xA1; c <= 0xDF; ++c) all += static_cast<char>(c);
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      // 0xA0 to 0xDF never start a pair; the katakana among them were added above as single bytes.
      if (lead >= 0xA0 && lead < 0xE0) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        all += static_cast<char>(lead);
        all += static_cast<char>(trail);
        // A pair CP932 does not assign is skipped a byte at a time; the line
        // feed keeps its trail byte from pairing with the next lead byte.
        all += '\n';
      }
    }
    // Printable characters of the Basic Multilingual Plane (CP932 has no
    // others).
    std::vector<ImWchar> cps;
    // The lower bound also drops the line feeds added above, and 0xFFFD is the replacement
    // character for undecodable bytes.
    for (uint32_t cp : Cp932CodePoints(all))
      if (cp >= 0x20 && cp <= 0xFFFF && cp != 0xFFFD) cps.push_back(static_cast<ImWchar>(cp));
    cps.push_back(0x2026);  // the ellipsis of long texts
    // Sorting and removing duplicates lets the loop below find runs by comparing neighbours.
    std::sort(cps.begin(), cps.end());
    cps.erase(std::unique(cps.begin(), cps.end()), cps.end());
    std::vector<ImWchar> r;
    // Folds consecutive code points into inclusive first/last pairs: 0x41, 0x42, 0x43, 0x50 become
    // 0x41-0x43 and 0x50-0x50.
    for (size_t i = 0; i < cps.size();) {
      size_t j = i;
      while (j + 1 < cps.size() && cps[j + 1] == cps[j] + 1) ++j;
      r.push_back(cps[i]);
      r.push_back(cps[j]);
      i = j + 1;
    }
    // ImGui finds the end of the list by this zero.
    r.push_back(0);
    return r;
  }();
  return ranges.data();
}

}  // namespace

ImGuiLayer::ImGuiLayer(SdlWindow& window) : window_(window) {}

// The texture belongs to the window's renderer, so the layer has to go while that renderer still
// exists. A context exists here only if Ready succeeded, since a failed Ready destroys its own.
ImGuiLayer::~ImGuiLayer() {
  if (fontTexture_) SDL_DestroyTexture(fontTexture_);
  if (ready_) ImGui::DestroyContext();
}

// Does its work on the first successful call and returns at once afterwards; after a failure the
// next call starts over. A true result can still come with error filled in, when the Japanese font
// was missing and ImGui's default font took its place.
bool ImGuiLayer::Ready(std::string* error) {
  if (ready_) return true;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Null names keep ImGui from writing its settings and log files.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.BackendPlatformName = "kel_sdl";
  io.BackendRendererName = "kel_sdl_geometry";
  // Lets ImGui put more vertices in one list than a 16-bit index can reach; EndFrame keeps the
  // promise by adding each command's VtxOffset.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  // The keys a text field needs, by scancode.
  const std::pair<ImGuiKey, SDL_Scancode> keys[] = {
      {ImGuiKey_Tab, SDL_SCANCODE_TAB},           {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
      {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT},  {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
      {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},    {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
      {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN}, {ImGuiKey_Home, SDL_SCANCODE_HOME},
      {ImGuiKey_End, SDL_SCANCODE_END},           {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
      {ImGuiKey_Delete, SDL_SCANCODE_DELETE},     {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
      {ImGuiKey_Space, SDL_SCANCODE_SPACE},       {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
      {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},     {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
      {ImGuiKey_A, SDL_SCANCODE_A},               {ImGuiKey_C, SDL_SCANCODE_C},
      {ImGuiKey_V, SDL_SCANCODE_V},               {ImGuiKey_X, SDL_SCANCODE_X},
      {ImGuiKey_Y, SDL_SCANCODE_Y},               {ImGuiKey_Z, SDL_SCANCODE_Z},
  };
  // KeyMap holds indices into KeysDown, which BeginFrame fills by scancode.
  for (const auto& [key, sc] : keys) io.KeyMap[key] = sc;
  io.SetClipboardTextFn = [](void*, const char* text) { SDL_SetClipboardText(text); };
  io.GetClipboardTextFn = [](void*) -> const char* {
    // ImGui copies the text at once; the last one SDL gave is freed here.
    static char* last = nullptr;
    // SDL hands over ownership of the string, so it has to outlive this call but be freed by the
    // next one; freeing null the first time is harmless.
    SDL_free(last);
    last = SDL_GetClipboardText();
    return last;
  };
  ImGui::StyleColorsDark();
  ImGui::GetStyle().WindowRounding = 4.0f;
  ImGui::GetStyle().FrameRounding = 3.0f;

  InstallFontAliases();
  const auto start = std::chrono::steady_clock::now();
  const std::filesystem::path file = FindFontFile("IPAGothic");
  ImFontConfig config;
  // One sample per pixel keeps the atlas small despite the thousands of glyphs.
  config.OversampleH = 1;
  config.OversampleV = 1;
  config.PixelSnapH = true;
  ImFont* font = nullptr;
  if (!file.empty())
    font = io.Fonts->AddFontFromFileTTF(file.c_str(), kFontPixels, &config, Cp932Ranges());
  if (!font) {
    if (error) *error = "no Japanese font for dialogs (install fonts-ipafont-gothic)";
    io.Fonts->AddFontDefault();
  }
  // Must be set before CreateFontTexture, whose first call builds the atlas. A wide texture keeps
  // the many glyphs from making it too tall.
  io.Fonts->TexDesiredWidth = 4096;
  if (!CreateFontTexture()) {
    if (error) *error = std::string("cannot make the font texture: ") + SDL_GetError();
    ImGui::DestroyContext();
    return false;
  }
  // Covers finding the font, building the atlas and uploading it.
  atlasMs_ =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  lastTicks_ = SDL_GetTicks64();
  ready_ = true;
  return true;
}

// Builds the atlas if that has not happened yet, then uploads it as a new texture in place of any
// old one.
bool ImGuiLayer::CreateFontTexture() {
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  if (fontTexture_) SDL_DestroyTexture(fontTexture_);
  // ABGR8888 names a packed 32-bit word; on a little-endian machine its bytes lie in the order R,
  // G, B, A that ImGui delivers.
  fontTexture_ = SDL_CreateTexture(window_.renderer(), SDL_PIXELFORMAT_ABGR8888,
                                   SDL_TEXTUREACCESS_STATIC, w, h);
  if (!fontTexture_) return false;
  SDL_UpdateTexture(fontTexture_, nullptr, pixels, 4 * w);
  SDL_SetTextureBlendMode(fontTexture_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(fontTexture_, SDL_ScaleModeLinear);
  // Draw commands carry this ID, and EndFrame casts it back to the SDL texture.
  io.Fonts->SetTexID(static_cast<ImTextureID>(fontTexture_));
  return true;
}

// Looks in the first font loaded, without the fallback, so a character that would show as a
// substitute glyph counts as absent.
bool ImGuiLayer::HasGlyph(unsigned cp) const {
  if (!ready_ || cp > 0xFFFF) return false;
  ImFont* font = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
  return font && font->FindGlyphNoFallback(static_cast<ImWchar>(cp)) != nullptr;
}

void ImGuiLayer::DeviceReset() {
  if (!ready_) return;
  // Cleared first so that CreateFontTexture does not destroy a texture that no longer exists.
  fontTexture_ = nullptr;  // gone with the device
  CreateFontTexture();
}

void ImGuiLayer::ProcessEvent(const SDL_Event& e) {
  if (!ready_) return;
  ImGuiIO& io = ImGui::GetIO();
  const float ppp = window_.PixelsPerPoint();
  // ImGui numbers the buttons left 0, right 1, middle 2; -1 marks others, which are ignored.
  auto index = [](uint8_t b) {
    return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1;
  };
  switch (e.type) {
    case SDL_MOUSEMOTION:
      // Taken from the events (not SDL's own state), so that drivers without
      // a pointer of their own behave the same.
      mouseX_ = static_cast<float>(e.motion.x) * ppp;
      // Events count in window points, ImGui here in output pixels: at 2 pixels per point, y 100
      // becomes 200.
      mouseY_ = static_cast<float>(e.motion.y) * ppp;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int i = index(e.button.button);
      if (i < 0) break;
      mouseX_ = static_cast<float>(e.button.x) * ppp;
      mouseY_ = static_cast<float>(e.button.y) * ppp;
      mouseDown_[i] = e.type == SDL_MOUSEBUTTONDOWN;
      // Remembers a press until BeginFrame, so a click pressed and released between two frames
      // still shows as down for one frame.
      if (mouseDown_[i]) mousePressed_[i] = true;
      break;
    }
    case SDL_MOUSEWHEEL:
      // Adds up, as several wheel events can arrive before one frame.
      wheel_ += static_cast<float>(e.wheel.y);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const auto sc = static_cast<size_t>(e.key.keysym.scancode);
      // Scancodes beyond the table are dropped rather than written past its end.
      if (sc >= keyDown_.size()) break;
      keyDown_[sc] = e.type == SDL_KEYDOWN;
      if (keyDown_[sc]) keyPressed_[sc] = true;
      const Uint16 mod = e.key.keysym.mod;
      io.KeyShift = (mod & KMOD_SHIFT) != 0;
      io.KeyCtrl = (mod & KMOD_CTRL) != 0;
      io.KeyAlt = (mod & KMOD_ALT) != 0;
      io.KeySuper = (mod & KMOD_GUI) != 0;
      break;
    }
    case SDL_TEXTINPUT:
      io.AddInputCharactersUTF8(e.text.text);
      break;
    case SDL_WINDOWEVENT:
      // A position outside the display leaves no widget hovered.
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) mouseX_ = mouseY_ = -1;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) io.AddFocusEvent(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) io.AddFocusEvent(false);
      break;
    default:
      break;
  }
}

void ImGuiLayer::BeginFrame() {
  ImGuiIO& io = ImGui::GetIO();
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(window_.renderer(), &ow, &oh);
  // At least 1 x 1, even when the output size is reported as zero.
  io.DisplaySize = ImVec2(static_cast<float>(std::max(ow, 1)), static_cast<float>(std::max(oh, 1)));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  // Dialog text grows with the picture on large screens.
  const SDL_Rect pic = window_.PictureRect();
  const ViewMapping m = window_.Mapping();
  const float scale = m.gameWidth > 0 ? static_cast<float>(pic.w) / m.gameWidth : 1.0f;
  // A 1920 pixel wide picture of a 640 wide game gives 3; a picture smaller than the game stays at
  // 1, so text never shrinks.
  io.FontGlobalScale = std::clamp(scale, 1.0f, 4.0f);
  const uint64_t now = SDL_GetTicks64();
  // ImGui needs a time step above zero, so two frames within the same millisecond count as 1/60 s.
  io.DeltaTime = now > lastTicks_ ? static_cast<float>(now - lastTicks_) / 1000.0f : 1.0f / 60.0f;
  lastTicks_ = now;
  io.MousePos = ImVec2(mouseX_, mouseY_);
  for (int i = 0; i < 3; ++i) {
    // The latch is cleared once handed over, so a short click reads as released in the next frame.
    io.MouseDown[i] = mouseDown_[i] || mousePressed_[i];
    mousePressed_[i] = false;
  }
  io.MouseWheel = wheel_;
  wheel_ = 0;
  for (size_t k = 0; k < keyDown_.size(); ++k) {
    io.KeysDown[k] = keyDown_[k] || keyPressed_[k];
    keyPressed_[k] = false;
  }
  ImGui::NewFrame();
}

// Draws each command with its own clip rectangle and texture, then puts the renderer's clipping
// back as it was.
void ImGuiLayer::EndFrame() {
  ImGui::Render();
  const ImDrawData* data = ImGui::GetDrawData();
  SDL_Renderer* r = window_.renderer();
  if (!data || data->CmdListsCount == 0) return;
  SDL_Rect oldClip;
  const bool hadClip = SDL_RenderIsClipEnabled(r);
  SDL_RenderGetClipRect(r, &oldClip);
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    const ImDrawVert* vtx = list->VtxBuffer.Data;
    const ImDrawIdx* idx = list->IdxBuffer.Data;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        cmd.UserCallback(list, &cmd);
        continue;
      }
      const ImVec4 c = cmd.ClipRect;
      // ClipRect holds two corners, SDL wants a corner and a size: (10, 20, 110, 70) becomes 100 x
      // 50 at (10, 20).
      SDL_Rect clip{static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.z - c.x),
                    static_cast<int>(c.w - c.y)};
      if (clip.w <= 0 || clip.h <= 0) continue;
      SDL_RenderSetClipRect(r, &clip);
      // Indices count from the command's offset, so the vertex pointer moves up and the count
      // passed shrinks: offset 65000 in a list of 70000 leaves 5000.
      const ImDrawVert* v = vtx + cmd.VtxOffset;
      const int stride = static_cast<int>(sizeof(ImDrawVert));
      SDL_RenderGeometryRaw(r, static_cast<SDL_Texture*>(cmd.GetTexID()), &v->pos.x, stride,
                            reinterpret_cast<const SDL_Color*>(&v->col), stride, &v->uv.x, stride,
                            list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset),
                            idx + cmd.IdxOffset, static_cast<int>(cmd.ElemCount),
                            static_cast<int>(sizeof(ImDrawIdx)));
    }
  }
  // A null rectangle turns clipping off again if it was off before.
  SDL_RenderSetClipRect(r, hadClip ? &oldClip : nullptr);
}

}  // namespace kel::platform
