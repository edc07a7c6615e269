// TMessageText: the text engine of a message window. Script text is queued;
// each update takes characters from the queue at the typing speed, lays them
// out in the text area with automatic and Japanese line breaking, applies the
// inline tags ("[c,$ffff0000]", "[rb,漢字,かんじ]", "[w,500]" ...), draws them
// into its own text surface, waits for a click when the area is full and then
// scrolls. It knows nothing of image layers: the window it serves is its host
// (marks on the screen, settings, voices, pictures).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/argb8888.h"
#include "graphics/argb8888_font.h"
#include "storage/memory_stream.h"

namespace kel {

class TKelLogData;
class RecordReader;
class RecordWriter;

// A number of a tag: decimal with an optional sign, or hexadecimal after "$"
// (blanks around it ignored; wider values wrap). False when it does not parse.
bool ParseTagNumber(std::string_view s, int64_t& value);

// What the window gives its text engine. Every operation has a neutral
// default, so the engine also works alone.
class MessageTextHost {
 public:
  virtual ~MessageTextHost() = default;
  // Part of the text surface (left, top, right, bottom, surface pixels)
  // changed; the window marks that part of the screen or touches the surface.
  virtual void TextChanged(int left, int top, int right, int bottom) {
    (void)left, (void)top, (void)right, (void)bottom;
  }
  // Text was added (the window enables itself when it should).
  virtual void TextAdded() {}
  // The player's "MessageSpeed" and "AutoPlayWaitTime" settings, and the
  // engine's automatic-play wait that drawn characters add to.
  virtual int MessageSpeed() const { return 10; }
  virtual int AutoPlayWaitTime() const { return 100; }
  virtual void AddAutoPlayWait(int ms) { (void)ms; }
  // The screen's size: text areas never grow past it.
  virtual int ScreenWidth() const { return 800; }
  virtual int ScreenHeight() const { return 600; }
  // The name under which a game file (a voice, an icon sheet) is read; empty
  // when it does not resolve.
  virtual std::string ResolveFile(std::string_view file) {
    (void)file;
    return {};
  }
  // Voices: start the window's voice (stop what plays, then play unless play
  // is false, the speaker's voice is off or the engine skips); fade out the
  // voices of this speaker still playing (a new page).
  virtual void StartVoice(const std::string& file, const std::string& speaker, bool play,
                          int volume, int silenceThreshold, int startMs) {
    (void)file, (void)speaker, (void)play, (void)volume, (void)silenceThreshold, (void)startMs;
  }
  virtual void FadeOutVoices(const std::string& speaker) { (void)speaker; }
  // The picture of a resolved name (an icon sheet), decoded by its
  // extension; null when it does not open (error left empty) or does not
  // decode (error: the decoder's message).
  virtual std::unique_ptr<TARGB8888> LoadPicture(const std::string& resolved, std::string& error) {
    (void)resolved, (void)error;
    return nullptr;
  }
};

// Filter bits of the tags (TMessageText::SetTagFilter).
enum MessageTagBit : int {
  kTagNewline = 0, kTagNewlineHome = 1, kTagPitch = 2, kTagColour = 3, kTagSize = 4,
  kTagPosition = 5, kTagFont = 6, kTagWait = 7, kTagSpeed = 8, kTagRubyPitch = 9,
  kTagRubySize = 10, kTagRuby = 11, kTagRubyOffset = 12, kTagRubyFont = 13, kTagRubyColour = 14,
  kTagIcon = 15, kTagIndent = 16, kTagCentre = 17, kTagRight = 18, kTagLimit = 20,
};

class TMessageText {
 public:
  enum State : uint8_t { kIdle = 0, kTyping = 1, kPageFull = 2 };
  static constexpr int kMaxSteps = 4096;  // per update; FinishPage takes one more
  static constexpr int kDefaultDelay = 50;

  TMessageText(TFontSlots& fonts, MessageTextHost* host = nullptr, TKelLogData* backlog = nullptr);
  TMessageText(const TMessageText&) = delete;
  TMessageText& operator=(const TMessageText&) = delete;

  TARGB8888& Surface() { return surface_; }
  const TARGB8888& Surface() const { return surface_; }

  // --- text ---
  // Appends text (a carriage return becomes a newline tag, the line feed after
  // it is dropped) and starts typing; with a character delay of 0 the page
  // is laid out at once.
  void AddText(std::string_view text);
  // A new page: what is left is laid out (unseen), the surface cleared, the
  // queues emptied and the current settings queued again as tags.
  void ClearMessage();
  // Lays out at once until the queues are empty, a wait begins or the area
  // is full.
  void FinishPage();
  // Scrolls by the overflow and resumes typing.
  void ScrollPage();
  // Clears the page and lays text out at once up to the byte position.
  void RestoreText(std::string_view text, int position);
  // Typing for elapsed milliseconds (and the direct text's fade).
  void Update(int elapsed);
  // A click on the window: while typing the page completes at once; on a
  // full page it scrolls.
  void Click();
  // Everything back to its first values; the surface is cleared.
  void Reset();

  // --- settings ---
  // Text area inside the window (or width and height at 0, 0), bounded by
  // the screen; when it changes the page is cleared and the surface sized.
  void SetArea(int left, int top, int right, int bottom);
  void SetVertical(bool vertical);
  void SetLineStart(int offset) { line_start_ = offset; }
  void SetBackgroundColour(uint32_t rgb) { background_ = rgb & 0xFFFFFF; }
  void SetAutoScroll(bool on) { auto_scroll_ = on; }
  void SetAutoWait(bool on) { auto_wait_ = on; }
  void SetFadeTime(int ms);
  void SetSpeakerName(std::string_view name);
  void SetVoiceValues(int volume, int silenceThreshold, int startMs);
  void SetVoiceVolume(int v) { voice_volume_ = v; }
  void SetSilenceThreshold(int v) { voice_value2_ = v; }
  void SetVoiceStart(int v) { voice_value3_ = v; }
  // Resolves the voice and starts it through the host.
  void SetVoice(std::string_view file, bool play);
  // false with error when the picture cannot be read; an empty file removes
  // the sheet.
  bool SetIconSheet(std::string_view file, int cellWidth, int cellHeight, std::string* error);
  void SetFollowsSpeedSetting(bool on) { follows_speed_ = on; }
  void SetEnableOnText(bool on) { enable_on_text_ = on; }
  bool EnableOnText() const { return enable_on_text_; }
  void SetDefaultDelay(int ms) { default_delay_ = ms; }
  // Always laid out at once: waits are ignored and a full area scrolls at
  // once (buttons' captions, entry lists).
  void SetInstant(bool on) { instant_ = on; }
  void SetTagFilter(int32_t bits) { tag_filter_ = bits; }

  // Tag writers: append "[p,x,y]" and the like (lower case) to the text.
  void WritePosition(int x, int y);
  void WriteSize(int w, int h);
  void WritePitch(int x, int y);
  void WriteWait(int ms);  // not while laying out at once
  void WriteFont(int slot);
  void WriteColour(uint32_t argb);
  void WriteRubyFont(int slot);
  void WriteRubyPitch(int x, int y);
  void WriteRubySize(int w, int h);
  void WriteRubyOffset(int x, int y);
  void WriteRubyColour(uint32_t argb);

  // The log text holds a character outside tags or any two-byte character.
  bool HasVisibleText() const;
  // When there is visible text, the log text with speaker and voice goes to
  // the backlog; the log text is emptied either way.
  void CommitToLog();

  // --- the direct text's fade (windows without a frame picture) ---
  void FadeIn();    // Show
  void FadeOut();   // Hide
  void FadeStep(bool in);  // Enable (in) and Disable: one millisecond's worth
  int FadeLevel() const { return fade_level_; }

  // --- inspection ---
  int GetState() const { return state_; }
  bool Vertical() const { return vertical_; }
  int PenX() const { return pen_x_; }
  int PenY() const { return pen_y_; }
  int PitchX() const { return pitch_x_; }
  int PitchY() const { return pitch_y_; }
  int AreaLeft() const { return area_l_; }
  int AreaTop() const { return area_t_; }
  int AreaWidth() const { return area_r_ - area_l_; }
  int AreaHeight() const { return area_b_ - area_t_; }
  uint32_t Colour() const { return colour_; }
  int Font() const { return font_; }
  int GlyphWidth() const { return width_; }
  int GlyphHeight() const { return height_; }
  int WaitRemaining() const { return wait_remaining_; }
  int CharacterDelay() const;
  const std::string& TextQueue() const { return text_; }
  int ReadPosition() const { return read_pos_; }
  const std::string& LogText() const { return log_text_; }
  const std::string& SpeakerName() const { return speaker_; }
  const std::string& VoiceFile() const { return voice_file_; }
  const std::string& IconSheetFile() const { return icon_file_; }
  uint32_t BackgroundColour() const { return background_; }
  // Part of the surface drawn since the page began; empty is left > right.
  struct Rect {
    int left = 1000, top = 1000, right = 0, bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
  };
  const Rect& Dirty() const { return dirty_; }

  // --- saved state ---
  // The 548-byte block (state to auto-wait flag) and the text queue and log
  // text as Str16 strings (a text past 65535 bytes is cut at a character).
  void SaveState(RecordWriter& out) const;
  // Restores a block written by SaveState: the area, writing direction,
  // voice and colours, the icon sheet, then the text typeset again up to
  // the saved read position. False (nothing changed) on a damaged record.
  bool LoadState(RecordReader& in);

 private:
  struct Token;
  enum class Drawn { kDone, kRetry };
  enum class TagResult { kContinue, kEndStep, kRetry };
  enum class Fit { kFits, kBreak, kScroll, kFull };

  // One unit of typing.
  void Step();
  // Steps until the queues are empty (instant: scrolling a full area), at
  // most limit steps; stops at a wait or a full page unless instant.
  void LayOut(bool instant, int limit, bool unseen = false);
  bool HasUnread() const;
  Token NextToken() const;
  TagResult ApplyTag(std::string_view inner);
  Drawn DrawChar(std::string_view c);
  Drawn DrawRuby(std::string_view base, std::string_view ruby);
  Drawn DrawIcon(int index);
  void Centre(std::string_view text, bool right);
  // Line-break and page checks for a piece of len bytes at the pen: a single
  // character follows the line-breaking sets, anything else breaks when it
  // reaches the end; an opening bracket may hang into the indent. False when
  // the page is full and the piece waits.
  Fit Check(int len, std::string_view c, bool single);
  bool Fits(int len, std::string_view c, bool single, bool hangBracket);
  // Glyph extents along the line and across it (width and height, swapped in
  // vertical writing, where width is across the column).
  int AlongSize() const { return vertical_ ? height_ : width_; }
  int AcrossSize() const { return vertical_ ? width_ : height_; }
  bool Skipped(int extra) const;
  void Newline(int n);
  void Advance(int ax, int ay, bool growLine);
  void GrowDirty(int left, int top, int right, int bottom);
  void Append(std::string_view s);
  void AppendTag(const std::string& tag);
  int AreaW() const { return area_r_ - area_l_; }
  int AreaH() const { return area_b_ - area_t_; }

  TFontSlots& fonts_;
  MessageTextHost* host_;
  MessageTextHost neutral_host_;
  TKelLogData* backlog_;
  TARGB8888 surface_;

  int default_delay_ = kDefaultDelay;
  bool instant_ = false;
  bool unseen_ = false;  // laying out only to apply tags: nothing is drawn
  bool enable_on_text_ = false;
  Rect dirty_;
  int64_t time_acc_ = 0;
  int chars_on_page_ = 0, chars_on_line_ = 0;
  bool line_has_glyph_ = false;
  int hanging_ = 0;
  std::unique_ptr<TARGB8888> icon_sheet_;
  int line_limit_ = 0, line_length_ = 0, line_height_ = 0;
  bool loading_ = false;
  bool follows_speed_ = false;

  // The saved block, in its order.
  uint8_t state_ = kTyping;
  bool vertical_ = false;
  int32_t font_ = 0, prev_font_ = 0;
  int32_t area_l_ = 0, area_t_ = 0, area_r_ = 0, area_b_ = 0;
  int32_t pen_x_ = 0, pen_y_ = 0;
  int32_t pitch_x_ = 0, pitch_y_ = 0, prev_pitch_x_ = 0, prev_pitch_y_ = 0;
  int32_t width_ = 32, height_ = 32, prev_width_ = 32, prev_height_ = 32;
  int32_t read_pos_ = 0;
  uint32_t colour_ = 0xFFFFFFFF, prev_colour_ = 0xFFFFFFFF;
  int32_t ruby_w_ = 12, ruby_h_ = 12;
  uint32_t ruby_colour_ = 0xFFFFFFFF, prev_ruby_colour_ = 0xFFFFFFFF;
  int32_t ruby_font_ = 7, ruby_pitch_x_ = 0, ruby_pitch_y_ = 0, ruby_off_x_ = 0, ruby_off_y_ = -8;
  int32_t wait_remaining_ = 0;
  std::string speaker_, voice_file_;
  int32_t voice_volume_ = 255, voice_value2_ = 0, voice_value3_ = 0;
  int32_t fade_level_ = 0, fade_rate_ = 0, fade_step_ = 1024000;
  int32_t line_start_ = 0;
  int32_t speed_ = -1;
  uint32_t background_ = 0x444444;
  bool auto_scroll_ = false;
  std::string icon_file_;
  int32_t icon_w_ = 32, icon_h_ = 32;
  bool auto_wait_ = false;

  std::string text_, log_text_;
  std::string inserted_;
  size_t inserted_pos_ = 0;
  int32_t tag_filter_ = 0;
};

}  // namespace kel
