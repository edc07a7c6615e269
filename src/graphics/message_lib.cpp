/*
 * Joins a text engine to an image layer so that the two show, hide, fade and save as one window.
 * Update runs the layer, then the text, and turns the text's page state into a motion of the
 * layer. Changes come back through TextChanged, which either touches the surface for the frame
 * animation or queues a mark for the changed rectangle. The layer's animation holds a bare pointer
 * to the text's surface, set in Reset and cleared in the destructor.
 */
#include "graphics/message_lib.h"

#include <algorithm>

#include "graphics/cell_draw.h"
#include "graphics/image_error.h"
#include "storage/record_io.h"
#include "text/cp932.h"

namespace kel {

namespace {
constexpr const char* kOnScroll = "*OnScroll";
constexpr const char* kOffScroll = "*OffScroll";
}  // namespace

// The text engine only stores the host pointer while it is built; its first calls back come from
// Reset below, when messages_ is already bound.
TMessageLib::TMessageLib(TARGB8888CellDraw& renderer, PictureHost& host, MessageHost& messages)
    : TImageLib(renderer, host),
      messages_(messages),
      text_(messages.Fonts(), this, messages.Backlog()) {
  Reset();
}

// text_ is destroyed before the TImageLib base, so the pointer has to go first.
TMessageLib::~TMessageLib() { Animation().MessageSurface = nullptr; }

void TMessageLib::Reset() {
  // Clearing can call TextChanged, which needs the file name and position the layer still has
  // here.
  text_.Reset();  // clears the page first
  TImageLib::Reset();
  Animation().MessageSurface = &text_.Surface();
  SetHitRect(0, 0, 0, 0);
  Hide();
}

void TMessageLib::Update(int32_t elapsed) {
  TImageLib::Update(elapsed);
  text_.Update(elapsed);
  if (text_.GetState() == TMessageText::kPageFull) {
    SetMotionByName(kOnScroll, false);
  } else {
    const int scrolling = Animation().FindMotion(kOnScroll);
    // Only a window showing the scroll motion is switched to kOffScroll; other motions are left
    // alone.
    if (scrolling >= 0 && CurrentMotion() == scrolling) SetMotionByName(kOffScroll, true);
  }
}

void TMessageLib::Draw(int32_t bits, int32_t ox, int32_t oy) {
  TImageLib::Draw(bits, ox, oy);
  // Without a frame picture the window shows the drawn part of its text
  // itself, in front of where a frame would be.
  if ((bits & Record().draw_mask) == 0 || !FileName().empty() || text_.FadeLevel() <= 0) return;
  const TMessageText::Rect& d = text_.Dirty();
  if (d.Empty()) return;
  const FloatRect src{static_cast<float>(d.left), static_cast<float>(d.top),
                      static_cast<float>(d.right), static_cast<float>(d.bottom)};
  const int64_t x = int64_t{X()} + text_.AreaLeft() + d.left + ox;
  const int64_t y = int64_t{Y()} + text_.AreaTop() + d.top + oy;
  // A fade level of 512 gives alpha 127. Depth Z + 10 also keeps the text above the bands
  // TMessageSelect draws at Z + 8 and Z + 9.
  renderer_.QueueDraw(&text_.Surface(), text_.FadeLevel() * 255 / 1024, kBmAlpha, 0xFFFFFF, 0,
                      static_cast<double>(Z()) + 10, src, static_cast<float>(x),
                      static_cast<float>(y));
}

void TMessageLib::Show() {
  TImageLib::Show();
  text_.FadeIn();
}

void TMessageLib::Hide() {
  TImageLib::Hide();
  text_.FadeOut();
}

void TMessageLib::Enable() {
  text_.FadeStep(true);
  TImageLib::Enable();
}

void TMessageLib::Disable() {
  TImageLib::Disable();
  text_.FadeStep(false);
}

bool TMessageLib::HitTest(int32_t bits, int32_t&, int32_t&) {
  if ((bits & Record().input_mask) != 0) text_.Click();
  return true;
}

void TMessageLib::TextChanged(int left, int top, int right, int bottom) {
  if (!FileName().empty()) {
    // The frame animation shows the surface: a new stamp redraws it.
    text_.Surface().Touch();
    return;
  }
  const float x = static_cast<float>(int64_t{X()} + text_.AreaLeft());
  const float y = static_cast<float>(int64_t{Y()} + text_.AreaTop());
  renderer_.QueueMark({x + static_cast<float>(left), y + static_cast<float>(top),
                       x + static_cast<float>(right), y + static_cast<float>(bottom)});
}

void TMessageLib::TextAdded() {
  // ClearMessage leaves the fade at 0 and running out, so an active window is enabled again to
  // fade its new text in.
  if (text_.EnableOnText() || Active()) Enable();
}

void TMessageLib::StartVoice(const std::string& file, const std::string& speaker, bool play,
                             int volume, int silenceThreshold, int startMs) {
  messages_.StartVoice(Record().sound_channel, file, speaker, play, volume, silenceThreshold,
                       startMs);
}

// Null with an empty error means the file did not open; null with a message means it could not be
// decoded. SetIconSheet treats the two differently.
std::unique_ptr<TARGB8888> TMessageLib::LoadPicture(const std::string& resolved,
                                                    std::string& error) {
  std::optional<MemoryStream> file = host_.OpenFile(resolved);
  if (!file) return nullptr;
  const std::string lower = text::LowerAscii(resolved);
  const size_t dot = lower.rfind('.');
  const std::string kind = dot == std::string::npos ? std::string() : lower.substr(dot);
  auto picture = std::make_unique<TARGB8888>();
  try {
    picture->LoadFromStream(&*file, kind);
  } catch (const ImageError& e) {
    error = e.what();
    return nullptr;
  }
  return picture;
}

void TMessageLib::SaveState(RecordWriter& out) {
  TImageLib::SaveState(out);
  text_.SaveState(out);
}

bool TMessageLib::LoadState(RecordReader& in) {
  ImageLayerRecord r;
  // Read into a local record first, so a failed read here leaves the window as it was.
  SyncImageLayerRecord(in, r);
  if (!in.Ok()) return false;
  // The window starts afresh, then takes the layer's record and its page.
  Reset();
  RestoreRecord(r);
  return text_.LoadState(in);
}

}  // namespace kel
