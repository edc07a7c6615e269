// The text input dialog of SdlDialogHost: a one-line field in a dialog drawn
// with Dear ImGui over the game picture.
#include <imgui.h>

#include <cstdio>
#include <string>

#include "platform/sdl/sdl_dialog_host.h"
#include "platform/sdl/sdl_window.h"

namespace kel::platform {

namespace {

// Lets ImGui's field grow a std::string as the player types (the field has
// no length limit of its own: the check decides).
int GrowString(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* s = static_cast<std::string*>(data->UserData);
    s->resize(static_cast<size_t>(data->BufTextLen));
    data->Buf = s->data();
  }
  return 0;
}

bool InputString(const char* label, std::string& s) {
  // ImGui writes the terminating zero into the string's own storage.
  if (s.capacity() < s.size() + 1) s.reserve(s.size() + 1);
  return ImGui::InputText(label, s.data(), s.capacity() + 1, ImGuiInputTextFlags_CallbackResize,
                          GrowString, &s);
}

}  // namespace

TextInputResult SdlDialogHost::RunTextInput(const TextInputRequest& request) {
  TextInputResult result{false, request.text};
  std::string error;
  if (!layer_.Ready(&error)) {
    std::fprintf(stderr, "kel: %s\n", error.c_str());
    return result;
  }
  window_.Show();
  std::string text = request.text;
  refusal_.clear();
  bool closed = false, confirmed = false, okPressed = false;
  const std::string title =
      (request.caption.empty() ? std::string(" ") : request.caption) + "###kel_text_input";
  const std::string fieldName = "##text" + std::to_string(++textInputs_);
  SDL_StartTextInput();

  for (int frame = 0; !closed && !confirmed; ++frame) {
    if (frameHook_) frameHook_(frame);
    SDL_Event e;
    bool have = SDL_WaitEventTimeout(&e, frame < 2 ? 1 : 50) != 0;
    while (have && !closed && !okPressed) {
      if (e.type == SDL_KEYDOWN) {
        const SDL_Scancode sc = e.key.keysym.scancode;
        if (sc == SDL_SCANCODE_ESCAPE) closed = true;
        if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) okPressed = true;
      } else {
        WindowEvent(e, closed);
      }
      // Enter stays with the dialog: the field would take it as typing.
      if (!okPressed) layer_.ProcessEvent(e);
      have = SDL_PollEvent(&e) != 0;
    }
    if (closed) break;

    layer_.BeginFrame();
    const ImGuiIO& io = ImGui::GetIO();
    const float scale = io.FontGlobalScale;
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(std::min(553.0f * scale, io.DisplaySize.x * 0.95f), 0));
    ImGui::Begin(title.c_str(), nullptr,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    // The group box: its caption is the title, as the window's is.
    ImGui::TextUnformatted(request.caption.c_str());
    ImGui::Separator();
    ImGui::TextWrapped("%s", request.prompt.c_str());
    ImGui::PushItemWidth(-1);
    // A new field each time: ImGui keeps the editing state of an active field
    // by its name, which would bring back the text of the last dialog. The
    // field has the focus with its text selected, as dialogs have it.
    if (frame == 0) ImGui::SetKeyboardFocusHere();
    if (InputString(fieldName.c_str(), text)) refusal_.clear();
    ImGui::PopItemWidth();
    // Where the input method shows what is being composed.
    const ImVec2 field = ImGui::GetItemRectMin(), fieldEnd = ImGui::GetItemRectMax();
    const float ppp = window_.PixelsPerPoint();
    SDL_Rect imeRect{static_cast<int>(field.x / ppp), static_cast<int>(fieldEnd.y / ppp),
                     static_cast<int>((fieldEnd.x - field.x) / ppp), 1};
    SDL_SetTextInputRect(&imeRect);
    if (!request.limitLine.empty()) ImGui::TextUnformatted(request.limitLine.c_str());
    ImGui::TextWrapped("%s", request.notice.c_str());
    if (!refusal_.empty())
      ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.35f, 1.0f), "%s", refusal_.c_str());
    ImGui::Separator();
    const float w = 120.0f * scale;
    ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - 2 * w -
                         ImGui::GetStyle().ItemSpacing.x);
    buttonRects_.clear();
    auto button = [&](const std::string& label, const char* id) {
      const bool hit = ImGui::Button((label + id).c_str(), ImVec2(w, 0));
      const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
      buttonRects_.push_back({static_cast<int>(a.x / ppp), static_cast<int>(a.y / ppp),
                              static_cast<int>((b.x - a.x) / ppp),
                              static_cast<int>((b.y - a.y) / ppp)});
      return hit;
    };
    if (button(request.ok, "##ok")) okPressed = true;
    ImGui::SameLine();
    if (button(request.cancel, "##cancel")) closed = true;
    ImGui::End();
    Present();

    if (okPressed && !closed) {
      okPressed = false;
      refusal_ = request.check ? request.check(text) : std::string();
      confirmed = refusal_.empty();
    }
  }
  SDL_StopTextInput();
  window_.DrawPicture();
  SDL_RenderPresent(window_.renderer());
  result.text = text;
  result.confirmed = confirmed && !closed;
  return result;
}

}  // namespace kel::platform
