// TMessageLib: a message window. An image layer (its frame picture, position,
// depth and motions) that also typesets text with its TMessageText: the text
// shows through the frame animation's "*messurface" layers, or, when the
// window has no frame picture, is drawn by the window itself at its text
// area with its own fade. A click on the window completes the page being
// typed or scrolls a full one. Finished messages go to the backlog store.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/argb8888_font.h"
#include "graphics/image_lib.h"
#include "graphics/message_text.h"

namespace kel {

class RecordReader;
class RecordWriter;
class TKelLogData;

// What message windows need besides the picture host: the font slots, the
// backlog store, the player's settings, and the voices.
class MessageHost {
 public:
  virtual ~MessageHost() = default;
  virtual TFontSlots& Fonts() = 0;
  virtual TKelLogData* Backlog() { return nullptr; }
  // "MessageSpeed" and "AutoPlayWaitTime", and the engine's automatic-play
  // wait that drawn characters add to.
  virtual int MessageSpeed() const { return 10; }
  virtual int AutoPlayWaitTime() const { return 100; }
  virtual void AddAutoPlayWait(int ms) { (void)ms; }
  virtual int ScreenWidth() const { return 800; }
  virtual int ScreenHeight() const { return 600; }
  // The window's voice on stream channel `channel`: stop what plays there,
  // then, unless play is false, the speaker's voice is switched off or the
  // engine skips, play file once for the speaker at volume (0-255, on top of
  // the speaker's own), skipping leading silence below silenceThreshold and
  // starting at startMs (each when above 0).
  virtual void StartVoice(int channel, const std::string& file, const std::string& speaker,
                          bool play, int volume, int silenceThreshold, int startMs) {
    (void)channel, (void)file, (void)speaker, (void)play, (void)volume, (void)silenceThreshold,
        (void)startMs;
  }
  // A new page: the speaker's voices still playing once fade out over 500 ms.
  virtual void FadeOutVoices(const std::string& speaker) { (void)speaker; }
};

class TMessageLib : public TImageLib, private MessageTextHost {
 public:
  TMessageLib(TARGB8888CellDraw& renderer, PictureHost& host, MessageHost& messages);
  ~TMessageLib() override;

  void Reset() override;
  void Update(int32_t elapsed) override;
  void Draw(int32_t bits, int32_t ox, int32_t oy) override;
  void Show() override;
  void Hide() override;
  void Enable() override;
  void Disable() override;
  // A click routed to the window: while typing the page completes at once,
  // a full page scrolls. The click is always taken.
  bool HitTest(int32_t bits, int32_t& x, int32_t& y) override;

  TMessageText& Text() { return text_; }
  const TMessageText& Text() const { return text_; }

  // The image layer's record, then the text's block and texts.
  void SaveState(RecordWriter& out) override;
  bool LoadState(RecordReader& in) override;

 private:
  // What the text engine asks of its window.
  void TextChanged(int left, int top, int right, int bottom) override;
  void TextAdded() override;
  int MessageSpeed() const override { return messages_.MessageSpeed(); }
  int AutoPlayWaitTime() const override { return messages_.AutoPlayWaitTime(); }
  void AddAutoPlayWait(int ms) override { messages_.AddAutoPlayWait(ms); }
  int ScreenWidth() const override { return messages_.ScreenWidth(); }
  int ScreenHeight() const override { return messages_.ScreenHeight(); }
  std::string ResolveFile(std::string_view file) override { return host_.ResolveFile(file); }
  void StartVoice(const std::string& file, const std::string& speaker, bool play, int volume,
                  int silenceThreshold, int startMs) override;
  void FadeOutVoices(const std::string& speaker) override { messages_.FadeOutVoices(speaker); }
  std::unique_ptr<TARGB8888> LoadPicture(const std::string& resolved, std::string& error) override;

  MessageHost& messages_;
  TMessageText text_;
};

}  // namespace kel
