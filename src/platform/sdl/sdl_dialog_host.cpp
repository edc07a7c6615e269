/*
 * Runs a modal message dialog over the game picture and returns the result code of the button
 * picked. Run owns the loop: it gives SDL events to its own key and pad handling or to
 * WindowEvent, and to the ImGui layer as well, then builds one ImGui frame that Present finishes
 * and shows. Keys and pad act on a focus index kept in Run, while clicks come from ImGui's
 * buttons. The layer must be Ready before the first frame.
 */
#include "platform/sdl/sdl_dialog_host.h"

#include <imgui.h>

#include <cstdio>
#include <string>

#include "platform/sdl/sdl_window.h"

namespace kel::platform {

SdlDialogHost::SdlDialogHost(SdlWindow& window) : window_(window), layer_(window) {}

// Only ever sets closed to true, so a caller can pass the same flag for event after event. A
// device reset also goes to layer_, whose font texture is lost with the device; a targets reset
// loses only the contents of render targets, so the font stays.
void SdlDialogHost::WindowEvent(const SDL_Event& e, bool& closed) {
  switch (e.type) {
    case SDL_QUIT:
      closed = true;
      break;
    case SDL_WINDOWEVENT:
      window_.HandleEvent(e);
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      window_.HandleEvent(e);
      layer_.DeviceReset();
      break;
    case SDL_RENDER_TARGETS_RESET:
      window_.HandleEvent(e);
      break;
    default:
      break;
  }
}

// Expects a frame opened by layer_.BeginFrame, since EndFrame here finishes it. The order is back
// to front: picture, dimming, dialog.
void SdlDialogHost::Present() {
  window_.DrawPicture();
  // Dim the game behind the dialog.
  SDL_SetRenderDrawBlendMode(window_.renderer(), SDL_BLENDMODE_BLEND);
  // Black at alpha 96 of 255 leaves 159/255 of the picture, so a channel at 255 comes out at 159.
  SDL_SetRenderDrawColor(window_.renderer(), 0, 0, 0, 96);
  SDL_RenderFillRect(window_.renderer(), nullptr);
  SDL_SetRenderDrawBlendMode(window_.renderer(), SDL_BLENDMODE_NONE);
  layer_.EndFrame();
  SDL_RenderPresent(window_.renderer());
}

int SdlDialogHost::Run(const DialogRequest& request) {
  // Without buttons the clamp below would get an upper bound of -1, under its lower bound, and the
  // focus steps would divide by zero.
  if (request.buttons.empty()) return request.closeResult;
  std::string error;
  if (!layer_.Ready(&error)) {
    std::fprintf(stderr, "kel: %s\n", error.c_str());
    return request.closeResult;
  }
  window_.Show();
  const int count = static_cast<int>(request.buttons.size());
  int focus = std::clamp(request.focusButton, 0, count - 1);
  int chosen = -1;
  bool closed = false;
  std::string text;  // ImGui wants no carriage returns
  for (char c : request.text)
    if (c != '\r') text += c;
  // ImGui takes the window's ID from ### onwards, so a different caption does not make it a
  // different window.
  const std::string title =
      (request.caption.empty() ? std::string(" ") : request.caption) + "###kel_dialog";
  SDL_GameControllerEventState(SDL_ENABLE);

  for (int frame = 0; chosen < 0 && !closed; ++frame) {
    if (frameHook_) frameHook_(frame);
    SDL_Event e;
    // Wait for something to happen, but keep drawing now and then so that
    // hover colours follow the pointer.
    bool have = SDL_WaitEventTimeout(&e, frame < 2 ? 1 : 50) != 0;
    while (have && chosen < 0 && !closed) {
      switch (e.type) {
        case SDL_KEYDOWN:
          switch (e.key.keysym.scancode) {
            case SDL_SCANCODE_ESCAPE:
              closed = true;
              break;
            case SDL_SCANCODE_RETURN:
            case SDL_SCANCODE_KP_ENTER:
            case SDL_SCANCODE_SPACE:
              chosen = focus;
              break;
            case SDL_SCANCODE_TAB:
              // Adding count before the modulo keeps the step back from going negative: with 3
              // buttons, focus 0 gives (0 + 3 - 1) % 3 = 2.
              focus = (e.key.keysym.mod & KMOD_SHIFT) ? (focus + count - 1) % count
                                                      : (focus + 1) % count;
              break;
            case SDL_SCANCODE_LEFT:
            case SDL_SCANCODE_UP:
              focus = (focus + count - 1) % count;
              break;
            case SDL_SCANCODE_RIGHT:
            case SDL_SCANCODE_DOWN:
              focus = (focus + 1) % count;
              break;
            default:
              break;
          }
          break;
        case SDL_CONTROLLERBUTTONDOWN:
          switch (e.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_A:
              chosen = focus;
              break;
            case SDL_CONTROLLER_BUTTON_B:
              closed = true;
              break;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            case SDL_CONTROLLER_BUTTON_DPAD_UP:
              focus = (focus + count - 1) % count;
              break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
              focus = (focus + 1) % count;
              break;
            default:
              break;
          }
          break;
        default:
          WindowEvent(e, closed);
          break;
      }
      layer_.ProcessEvent(e);
      have = SDL_PollEvent(&e) != 0;
    }
    // Leaving before BeginFrame means no ImGui frame is left open.
    if (chosen >= 0 || closed) break;

    layer_.BeginFrame();
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(425.0f * io.FontGlobalScale, 0),
                                        ImVec2(io.DisplaySize.x * 0.95f, io.DisplaySize.y));
    ImGui::Begin(title.c_str(), nullptr,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    // The text area is at least 65 pixels high, the text centred in it.
    const float minText = 65.0f * io.FontGlobalScale;
    const float textHeight = ImGui::CalcTextSize(text.c_str()).y;
    // Text 17 pixels high at scale 1 gets (65 - 17) / 2 = 24 pixels of padding above and again
    // below.
    if (textHeight < minText) ImGui::Dummy(ImVec2(0, (minText - textHeight) * 0.5f));
    ImGui::TextUnformatted(text.c_str());
    if (textHeight < minText) ImGui::Dummy(ImVec2(0, (minText - textHeight) * 0.5f));
    ImGui::Separator();
    const float ppp = window_.PixelsPerPoint();
    buttonRects_.clear();
    for (int i = 0; i < count; ++i) {
      if (i > 0) ImGui::SameLine();
      // Kept for the whole pass because hovering can change focus before the pops, which must
      // match the pushes.
      const bool focused = i == focus;
      if (focused) {
        ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
      }
      // The index after ## is not shown; it gives buttons with equal labels separate IDs.
      const std::string label =
          request.buttons[static_cast<size_t>(i)].label + "##" + std::to_string(i);
      if (ImGui::Button(label.c_str(), ImVec2(120.0f * io.FontGlobalScale, 0))) chosen = i;
      if (ImGui::IsItemHovered()) focus = i;
      const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
      // Pixels become window coordinates: at 2 pixels per point, an x of 300 is stored as 150.
      buttonRects_.push_back({static_cast<int>(a.x / ppp), static_cast<int>(a.y / ppp),
                              static_cast<int>((b.x - a.x) / ppp),
                              static_cast<int>((b.y - a.y) / ppp)});
      if (focused) {
        ImGui::PopStyleVar();
        ImGui::PopStyleColor();
      }
    }
    ImGui::End();
    Present();
  }
  // The game's own picture again, without the dialog.
  window_.DrawPicture();
  SDL_RenderPresent(window_.renderer());
  if (closed || chosen < 0) return request.closeResult;
  return request.buttons[static_cast<size_t>(chosen)].result;
}

}  // namespace kel::platform
