/*
 * Typesets a queue of CP932 characters and bracketed tags onto a surface, one token at a time.
 * AddText appends to text_; Step takes the next token and hands it to ApplyTag or DrawChar,
 * reading inserted_ ahead of text_ while it has unread bytes. Update paces the steps by elapsed
 * time, LayOut runs them in a burst, and state_ tells whether the page is idle, typing or full.
 * Read text stays in text_ until the page is cleared, so RestoreText can typeset a page again from
 * its text alone.
 */
#include "graphics/message_text.h"

#include <algorithm>
#include <climits>

#include "graphics/coords.h"
#include "script/log_data.h"
#include "script/message_tags.h"
#include "script/text_utils.h"
#include "text/cp932.h"

namespace kel {

namespace {

// Pen sums are made in 64 bits and clamped here, so extreme positions and pitches cannot wrap.
int32_t Sat(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The characters the layout looks at by name.
const std::string& IdeographicSpace() {
  static const std::string s = text::Utf8ToCp932("　");
  return s;
}
bool HangsAtLineStart(std::string_view c) {
  static const std::string corner = text::Utf8ToCp932("「"), paren = text::Utf8ToCp932("（");
  return c == corner || c == paren;
}

}  // namespace

// Byte range of one character or one whole tag, brackets included, in inserted_ or text_ as the
// inserted flag says.
struct TMessageText::Token {
  bool inserted = false;
  bool tag = false;
  size_t begin = 0, end = 0;
};

// A null host is replaced by neutral_host_, so the rest of the code calls host_ without a check.
TMessageText::TMessageText(TFontSlots& fonts, MessageTextHost* host, TKelLogData* backlog)
    : fonts_(fonts), host_(host ? host : &neutral_host_), backlog_(backlog) {
  surface_.SetSize(8, 8);
}

int TMessageText::CharacterDelay() const {
  // A positive speed_ wins, then the host's setting if it is followed, then the default. Reset
  // stores -1 in speed_, which selects one of the latter two. A result of 0 makes AddText lay its
  // text out at once.
  const int d = speed_ > 0 ? speed_ : (follows_speed_ ? host_->MessageSpeed() : default_delay_);
  return std::max(0, d);
}

// --- queues -------------------------------------------------------------------

void TMessageText::Append(std::string_view s) {
  // The two copies part ways later: text_ lives as long as the page, log_text_ until it is
  // committed to the backlog.
  text_ += s;
  log_text_ += s;
  state_ = kTyping;
}

void TMessageText::AppendTag(const std::string& tag) { Append("[" + tag + "]"); }

void TMessageText::AddText(std::string_view s) {
  host_->TextAdded();
  std::string t;
  t.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t n = text::CharLength(s, i);
    if (n == 1 && s[i] == '\r') {
      // A carriage return, with or without a line feed after it, becomes one newline tag: "a\r\nb"
      // is queued as "a[n]b". A line feed on its own is copied as it stands.
      t += "[n]";
      i += (i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    t.append(s, i, n);
    i += n;
  }
  Append(t);
  if (CharacterDelay() == 0) FinishPage();
}

bool TMessageText::HasUnread() const {
  return inserted_pos_ < inserted_.size() || static_cast<size_t>(read_pos_) < text_.size();
}

// Looks at the next token without moving the read position. Call it only when HasUnread is true.
TMessageText::Token TMessageText::NextToken() const {
  Token t;
  t.inserted = inserted_pos_ < inserted_.size();
  const std::string& q = t.inserted ? inserted_ : text_;
  t.begin = t.inserted ? inserted_pos_ : static_cast<size_t>(read_pos_);
  const size_t n = text::CharLength(q, t.begin);
  t.end = t.begin + n;
  // The length test matters because the second byte of a CP932 character can have the value of an
  // opening bracket.
  if (n == 1 && q[t.begin] == '[') {
    // An opening bracket that is never closed is an ordinary character.
    const size_t end = TagEnd(q, t.begin);
    if (end != std::string_view::npos) {
      t.tag = true;
      t.end = end;
    }
  }
  return t;
}

// --- typing -----------------------------------------------------------------

void TMessageText::Step() {
  // Used-up inserted text is dropped here, not when its last token is read.
  if (inserted_pos_ >= inserted_.size() && !inserted_.empty()) {
    inserted_.clear();
    inserted_pos_ = 0;
  }
  if (!HasUnread()) {
    state_ = kIdle;
    return;
  }
  state_ = kTyping;
  // A wait blocks typing until Update has counted it down; instant text cancels it.
  if (wait_remaining_ > 0) {
    if (!instant_) return;
    wait_remaining_ = 0;
  }
  while (HasUnread()) {
    // Kept so that a token that finds the page full can be put back and read again after the
    // scroll.
    const int32_t saved_read = read_pos_;
    const size_t saved_inserted = inserted_pos_;
    const Token t = NextToken();
    // The token is read (and copied: a tag may change the queue it came from).
    const std::string token = (t.inserted ? inserted_ : text_).substr(t.begin, t.end - t.begin);
    if (t.inserted) inserted_pos_ = t.end;
    else read_pos_ = static_cast<int32_t>(t.end);
    TagResult result = TagResult::kEndStep;
    // Cuts off the brackets: "[n]" is applied as "n".
    if (t.tag) result = ApplyTag(std::string_view(token).substr(1, token.size() - 2));
    else result = DrawChar(token) == Drawn::kDone ? TagResult::kEndStep : TagResult::kRetry;
    // Tags that return kContinue take no typing time; the step goes on to the token behind them.
    if (result == TagResult::kContinue) continue;
    if (result == TagResult::kRetry) {
      read_pos_ = saved_read;
      inserted_pos_ = saved_inserted;
    }
    return;
  }
}

// Steps until the queues are empty, the limit is reached or, for text that is not instant, the
// page fills or a wait starts. The two modes can only be switched on here, and the former values
// return at the end, so a call within instant or unseen layout keeps that mode.
void TMessageText::LayOut(bool instant, int limit, bool unseen) {
  const bool was_instant = instant_, was_unseen = unseen_;
  instant_ = instant || was_instant;
  unseen_ = unseen || was_unseen;
  for (int i = 0; i < limit && HasUnread(); ++i) {
    Step();
    if (!instant_ && (state_ == kPageFull || wait_remaining_ > 0)) break;
  }
  // With nothing left to read, one more step is what moves the state to idle.
  if (!HasUnread() && wait_remaining_ == 0) Step();  // idle
  instant_ = was_instant;
  unseen_ = was_unseen;
}

void TMessageText::FinishPage() { LayOut(false, kMaxSteps + 1); }

void TMessageText::Update(int elapsed) {
  elapsed = std::max(0, elapsed);
  // The rate is in level units per 1000 ms. A 250 ms fade has rate 4096, so a 16 ms frame adds 65
  // of the 1024 levels. Capping the elapsed time bounds the jump after a long frame.
  fade_level_ = static_cast<int32_t>(std::clamp<int64_t>(
      fade_level_ + int64_t{std::min(elapsed, 1000)} * fade_rate_ / 1000, 0, 1024));
  if (state_ == kIdle) {
    Step();
  } else if (state_ == kTyping) {
    if (wait_remaining_ > 0) {
      // Time beyond the end of the wait is dropped; typing resumes with the next Update.
      wait_remaining_ = std::max(0, wait_remaining_ - elapsed);
    } else {
      time_acc_ += elapsed;
      const int delay = CharacterDelay();
      // With a delay of 10 and 35 ms gathered, three steps run and 5 ms carry over. The step cap
      // ends the loop when the delay is 0, where the time test would hold for ever.
      for (int i = 0; i < kMaxSteps && time_acc_ >= delay; ++i) {
        time_acc_ -= delay;
        Step();
        if (state_ != kTyping) {
          // Time saved up before a full or finished page must not type a burst once typing
          // resumes.
          time_acc_ = 0;
          break;
        }
        if (wait_remaining_ > 0) {
          // The time left over is spent waiting, not typed out after it.
          time_acc_ = delay > 0 ? time_acc_ % delay : 0;
          break;
        }
      }
    }
  }
}

void TMessageText::Click() {
  if (state_ == kTyping) {
    // This does not cut a running wait short unless the text is instant: LayOut stops at once
    // while time remains.
    FinishPage();
    fade_rate_ = fade_step_;
    fade_level_ = 1024;
  } else if (state_ == kPageFull) {
    // Scrolling sets the state back to typing, so the next steps draw the character that did not
    // fit.
    ScrollPage();
  }
}

// --- layout -----------------------------------------------------------------

bool TMessageText::Skipped(int extra) const {
  // A limit of 0 means none. With limit 100, length 80 and extra 24 the piece is skipped, as 104
  // exceeds 100. Newline does not reset line_length_, so the count runs on over line breaks.
  return line_limit_ != 0 && line_limit_ < int64_t{line_length_} + extra;
}

// Decides how a piece of len bytes fits at the pen, first along the line, then across the page. It
// moves nothing itself, but counts characters allowed to hang past the line end.
TMessageText::Fit TMessageText::Check(int len, std::string_view c, bool single) {
  const int along = vertical_ ? pen_y_ : pen_x_;
  const int limit = vertical_ ? AreaH() : AreaW();
  // Two bytes make one full cell, and the extra 2 reserves a further cell for a hanging character.
  // With size 16, no pitch and the pen at 80, a two-byte character gives 4 * 16 / 2 + 80 = 112, so
  // a limit of 112 already counts as reached.
  const int next = RoundSat((len + 2) * static_cast<double>(int64_t{AlongSize()} + pitch_x_) / 2 + along);
  // The first glyph of a line is exempt; a break could not give it more room.
  if (line_has_glyph_ && next >= limit) {
    if (!single || NotAtLineEnd(c)) return Fit::kBreak;
    // Spaces may hang in any number. Of the characters that must not start a line one may hang,
    // and only if nothing hangs before it.
    if (c == " " || c == IdeographicSpace()) {
      ++hanging_;
    } else if (!NotAtLineStart(c) || hanging_ != 0) {
      return Fit::kBreak;
    } else {
      ++hanging_;
    }
  }
  // Vertical columns run from right to left, so that page is full once the pen passes the left
  // edge. For horizontal text, height 32 at pen 72 in an area 100 high needs 104 and is full.
  const bool full = vertical_ ? pen_x_ < 0 : int64_t{pen_y_} + height_ > AreaH();
  if (!full) return Fit::kFits;
  return (instant_ || auto_scroll_) ? Fit::kScroll : Fit::kFull;
}

bool TMessageText::Fits(int len, std::string_view c, bool single, bool hangBracket) {
  // A break or a scroll changes the pen; the piece is tried again there.
  for (int attempt = 0; attempt < 4; ++attempt) {
    // An opening bracket at the start of a line moves back by the line start: with both pen and
    // line start at 16 it is drawn at 0. Counting it at once keeps a second attempt on the same
    // line from shifting it again.
    if (hangBracket && chars_on_line_ == 0 && HangsAtLineStart(c)) {
      ++chars_on_line_;
      if (vertical_) pen_y_ = Sat(int64_t{pen_y_} - line_start_);
      else pen_x_ = Sat(int64_t{pen_x_} - line_start_);
    }
    switch (Check(len, c, single)) {
      case Fit::kFits:
        return true;
      case Fit::kBreak:
        Newline(0);
        break;
      case Fit::kScroll:
        ScrollPage();
        break;
      case Fit::kFull:
        state_ = kPageFull;
        return false;
    }
  }
  return true;
}

TMessageText::Drawn TMessageText::DrawChar(std::string_view c) {
  // Characters with no area to go to, or past the line limit, count as done and are used up
  // undrawn.
  if (AreaW() == 0 || AreaH() == 0 || Skipped((AlongSize() + pitch_x_) * 3 / 2)) return Drawn::kDone;
  if (!Fits(static_cast<int>(c.size()), c, true, true)) return Drawn::kRetry;
  const int gw = vertical_ ? height_ : width_, gh = vertical_ ? width_ : height_;
  // Unseen text is passed colour 0 but still measured, so the pen moves as it would for visible
  // text.
  const TextExtent e = DrawText(&surface_, fonts_, c, gw, gh, unseen_ ? 0 : colour_, font_,
                                vertical_, pen_x_, pen_y_);
  GrowDirty(pen_x_, pen_y_, pen_x_ + e.width + 2, pen_y_ + e.height + 2);
  Advance(e.width, e.height, true);
  return Drawn::kDone;
}

void TMessageText::Advance(int ax, int ay, bool growLine) {
  // pitch_x_ is the spacing along the text in both directions, pitch_y_ the one between lines or
  // columns.
  const int step = (vertical_ ? ay : ax) + pitch_x_;
  if (vertical_) pen_y_ = Sat(int64_t{pen_y_} + step);
  else pen_x_ = Sat(int64_t{pen_x_} + step);
  if (growLine) line_length_ = Sat(int64_t{line_length_} + step);
  // The tallest glyph decides the step to the next line, so mixed sizes do not overlap it.
  line_height_ = std::max(line_height_, AcrossSize());
  ++chars_on_page_;
  ++chars_on_line_;
  line_has_glyph_ = true;
  if (auto_wait_) host_->AddAutoPlayWait(std::max(host_->MessageSpeed(), host_->AutoPlayWaitTime()));
}

void TMessageText::Newline(int n) {
  line_height_ = std::max(line_height_, AcrossSize());
  int64_t step = n > 0 ? n : int64_t{line_height_} + pitch_y_;
  if (vertical_) {
    pen_x_ = Sat(pen_x_ - step);
    pen_y_ = line_start_;
  } else {
    pen_x_ = line_start_;
    pen_y_ = Sat(pen_y_ + step);
  }
  chars_on_line_ = 0;
  line_height_ = 0;
  hanging_ = 0;
  line_has_glyph_ = false;
}

void TMessageText::GrowDirty(int left, int top, int right, int bottom) {
  if (unseen_) return;
  left = std::clamp(left, 0, AreaW());
  right = std::clamp(right, 0, AreaW());
  top = std::clamp(top, 0, AreaH());
  bottom = std::clamp(bottom, 0, AreaH());
  if (left >= right || top >= bottom) return;
  dirty_.left = std::min(dirty_.left, left);
  dirty_.top = std::min(dirty_.top, top);
  dirty_.right = std::max(dirty_.right, right);
  dirty_.bottom = std::max(dirty_.bottom, bottom);
  // Only the new piece is reported, not the whole dirty area.
  host_->TextChanged(left, top, right, bottom);
}

void TMessageText::ScrollPage() {
  const int W = AreaW(), H = AreaH();
  int a = 0, b = 0;
  if (!vertical_) {
    const int64_t bottom = int64_t{H} - height_;
    // Scrolls just far enough for one more line: with H 100 and height 32 the lowest line starts
    // at 68, so a pen at 72 scrolls by 4. A negative pen scrolls the other way.
    b = pen_y_ > bottom ? Sat(pen_y_ - bottom) : (pen_y_ < 0 ? pen_y_ : 0);
    pen_x_ = line_start_;
    pen_y_ = Sat(int64_t{pen_y_} - b);
  } else {
    a = pen_x_ > W ? pen_x_ - W : (pen_x_ < 0 ? pen_x_ : 0);
    pen_x_ = Sat(int64_t{pen_x_} - a);
    pen_y_ = line_start_;
  }
  // Unseen layout moves the pen only; the picture and the dirty area stay.
  if ((a != 0 || b != 0) && !unseen_) {
    surface_.Scroll(background_, static_cast<float>(-a), static_cast<float>(-b));
    if (!dirty_.Empty()) {
      const auto shift = [](int v, int d, int lim) {
        return static_cast<int>(std::clamp<int64_t>(int64_t{v} - d, 0, lim));
      };
      // The dirty area moves with the pixels and is cut at the page edges; if all of it has left
      // the page it goes back to the empty default.
      dirty_ = {shift(dirty_.left, a, W), shift(dirty_.top, b, H), shift(dirty_.right, a, W),
                shift(dirty_.bottom, b, H)};
      if (dirty_.Empty()) dirty_ = {};
      else host_->TextChanged(dirty_.left, dirty_.top, dirty_.right, dirty_.bottom);
    }
  }
  chars_on_line_ = 0;
  line_has_glyph_ = false;
  state_ = kTyping;
}

void TMessageText::ClearMessage() {
  // What is left is laid out only for the settings its tags make.
  LayOut(true, INT_MAX, true);
  surface_.Fill(background_, surface_.Bounds());
  // Reported before dirty_ is emptied below, so the host learns where the old text was.
  if (!dirty_.Empty()) host_->TextChanged(dirty_.left, dirty_.top, dirty_.right, dirty_.bottom);
  text_.clear();
  log_text_.clear();
  inserted_.clear();
  inserted_pos_ = 0;
  read_pos_ = 0;
  line_limit_ = 0;
  line_length_ = 0;
  // The current settings begin the new page as tags, so that the page's text
  // alone gives them back (a saved page is typeset again from it).
  const int32_t filter = tag_filter_;
  tag_filter_ = 0;
  // A vertical page starts with its column at the right: width 400, size 32 and pitch 4 give x
  // 364.
  if (vertical_) WritePosition(AreaW() - AcrossSize() - pitch_y_, line_start_);
  else WritePosition(line_start_, std::max(0, pitch_y_));
  WriteFont(font_);
  WriteColour(colour_);
  WritePitch(pitch_x_, pitch_y_);
  WriteSize(width_, height_);
  WriteRubyFont(ruby_font_);
  WriteRubyColour(ruby_colour_);
  WriteRubyPitch(ruby_pitch_x_, ruby_pitch_y_);
  WriteRubySize(ruby_w_, ruby_h_);
  WriteRubyOffset(ruby_off_x_, ruby_off_y_);
  // Run at once, so the pen and settings are in place before new text is queued.
  LayOut(true, INT_MAX);
  tag_filter_ = filter;
  dirty_ = {};
  chars_on_page_ = chars_on_line_ = 0;
  hanging_ = 0;
  line_has_glyph_ = false;
  voice_file_.clear();
  // A page being loaded must not fade out voices.
  if (!loading_) host_->FadeOutVoices(speaker_);
  // The empty page is left invisible; Show, Enable or TextAdded on an active window brings the
  // fade back.
  fade_rate_ = -fade_step_;
  fade_level_ = 0;
}

// Rebuilds a page by clearing it and stepping through s instantly up to the byte position;
// whatever lies beyond stays unread and is typed from there. The tags ClearMessage has just queued
// are replaced by those in s, and the log copy is emptied so that the replay is not logged.
void TMessageText::RestoreText(std::string_view s, int position) {
  const bool was = instant_;
  instant_ = true;
  ClearMessage();
  text_ = std::string(s);
  log_text_.clear();
  read_pos_ = 0;
  inserted_.clear();
  inserted_pos_ = 0;
  const size_t target = static_cast<size_t>(std::clamp<int64_t>(position, 0, int64_t(text_.size())));
  // Every step in this mode reads at least one token, so this ends.
  while ((static_cast<size_t>(read_pos_) < target || inserted_pos_ < inserted_.size()) &&
         HasUnread())
    Step();
  instant_ = was;
  if (!HasUnread()) state_ = kIdle;
}

// --- settings ---------------------------------------------------------------

void TMessageText::SetArea(int left, int top, int right, int bottom) {
  const int sw = std::max(0, host_->ScreenWidth()), sh = std::max(0, host_->ScreenHeight());
  left = std::clamp(left, 0, sw);
  right = std::clamp(right, 0, sw);
  top = std::clamp(top, 0, sh);
  bottom = std::clamp(bottom, 0, sh);
  right = std::max(right, left);  // an inverted area is an empty one
  bottom = std::max(bottom, top);
  // The same area again keeps the page; any change clears it.
  if (left == area_l_ && top == area_t_ && right == area_r_ && bottom == area_b_) return;
  // Has to come before the area changes, because the window adds the current area origin to these
  // coordinates.
  if (!dirty_.Empty()) host_->TextChanged(dirty_.left, dirty_.top, dirty_.right, dirty_.bottom);
  dirty_ = {};
  area_l_ = left;
  area_t_ = top;
  area_r_ = right;
  area_b_ = bottom;
  surface_.SetSize(std::max(4, right - left), std::max(4, bottom - top));
  ClearMessage();
}

void TMessageText::SetVertical(bool vertical) {
  vertical_ = vertical;
  ClearMessage();
}

// Gives level units per 1000 ms: 500 ms yields 2048, which covers 1024 levels in that time. A fade
// already running keeps its rate until the next fade call.
void TMessageText::SetFadeTime(int ms) { fade_step_ = ms > 0 ? 1024000 / ms : 1024000; }

void TMessageText::SetSpeakerName(std::string_view name) {
  // Cut to 127 bytes at a character boundary, so no two-byte character is split.
  speaker_ = std::string(name.substr(0, text::CharBoundaryAtOrBefore(name, 127)));
}

void TMessageText::SetVoiceValues(int volume, int silenceThreshold, int startMs) {
  voice_volume_ = volume;
  voice_value2_ = silenceThreshold;
  voice_value3_ = startMs;
}

void TMessageText::SetVoice(std::string_view file, bool play) {
  const std::string resolved = host_->ResolveFile(file);
  // An unresolved file is still remembered by its given name for the log, but no voice starts. The
  // voice values must be set before this call to apply to it.
  const std::string_view name = resolved.empty() ? file : std::string_view(resolved);
  voice_file_ = std::string(name.substr(0, text::CharBoundaryAtOrBefore(name, 127)));
  if (resolved.empty()) return;
  host_->StartVoice(voice_file_, speaker_, play, voice_volume_, voice_value2_, voice_value3_);
}

bool TMessageText::SetIconSheet(std::string_view file, int cellWidth, int cellHeight,
                                std::string* error) {
  // Set before any loading, so naming the loaded sheet again changes just the cell size, and a
  // failed load keeps the new size.
  icon_w_ = std::max(cellWidth, 2);
  icon_h_ = std::max(cellHeight, 2);
  if (file.empty()) {
    icon_sheet_.reset();
    icon_file_.clear();
    icon_w_ = icon_h_ = 32;
    return true;
  }
  const std::string resolved = host_->ResolveFile(file);
  if (resolved.empty()) return false;
  if (resolved == icon_file_) return true;
  std::string why;
  std::unique_ptr<TARGB8888> sheet = host_->LoadPicture(resolved, why);
  if (!sheet) {
    // A file that does not open leaves the former sheet in use; one that fails to decode replaces
    // it with an empty sheet.
    if (why.empty()) return false;  // it did not open after all
    icon_sheet_ = std::make_unique<TARGB8888>();  // an empty sheet draws no icons
    icon_file_.clear();
    if (error) *error = why;
    return false;
  }
  icon_sheet_ = std::move(sheet);
  icon_file_ = resolved.substr(0, text::CharBoundaryAtOrBefore(resolved, 127));
  return true;
}

// --- the log ------------------------------------------------------------------

bool TMessageText::HasVisibleText() const {
  // Counts any character outside a tag, spaces included, and any two-byte character inside one.
  // "[n][n]" has no visible text, "[n]a" has.
  const std::string& s = log_text_;
  for (size_t i = 0; i < s.size();) {
    const size_t n = text::CharLength(s, i);
    if (n == 2) return true;
    if (s[i] != '[') return true;
    const size_t end = TagEnd(s, i);
    if (end == std::string_view::npos) return true;
    for (size_t k = i; k < end; k += text::CharLength(s, k))
      if (text::CharLength(s, k) == 2) return true;
    i = end;
  }
  return false;
}

void TMessageText::CommitToLog() {
  if (HasVisibleText() && backlog_)
    backlog_->AddLogEntry(log_text_, speaker_, voice_volume_, voice_value2_, voice_value3_,
                          voice_file_);
  // Emptied even when nothing was logged, so leftover tags do not join the next entry.
  log_text_.clear();
}

// --- fade ---------------------------------------------------------------------

void TMessageText::FadeIn() {
  // Jumps to full level; the positive rate then holds it there.
  fade_rate_ = fade_step_;
  fade_level_ = 1024;
}

void TMessageText::FadeOut() {
  fade_rate_ = -fade_step_;
  fade_level_ = 0;
}

void TMessageText::FadeStep(bool in) {
  fade_rate_ = in ? fade_step_ : -fade_step_;
  // Moves the level by one millisecond's worth, 4 for a 250 ms fade, and leaves the rest to
  // Update.
  fade_level_ = std::clamp(fade_level_ + (in ? 1 : -1) * fade_step_ / 1000, 0, 1024);
}

void TMessageText::Reset() {
  // Comes first, while the old area and dirty rectangle can still be reported. It leaves the
  // settings' tags in text_, so the queues are emptied again below. instant_, default_delay_ and
  // fade_step_ are not reset, so a window configured once keeps them.
  ClearMessage();
  icon_sheet_.reset();
  icon_file_.clear();
  icon_w_ = icon_h_ = 32;
  state_ = kTyping;
  auto_wait_ = false;
  vertical_ = false;
  pen_x_ = pen_y_ = 0;
  pitch_x_ = pitch_y_ = prev_pitch_x_ = prev_pitch_y_ = 0;
  width_ = height_ = prev_width_ = prev_height_ = 32;
  colour_ = prev_colour_ = 0xFFFFFFFF;
  font_ = prev_font_ = 0;
  read_pos_ = 0;
  wait_remaining_ = 0;
  speaker_.clear();
  voice_file_.clear();
  voice_volume_ = 255;
  voice_value2_ = voice_value3_ = 0;
  auto_scroll_ = false;
  fade_level_ = 0;
  line_start_ = 0;
  ruby_w_ = ruby_h_ = 12;
  ruby_colour_ = prev_ruby_colour_ = 0xFFFFFFFF;
  ruby_font_ = 7;
  ruby_pitch_x_ = ruby_pitch_y_ = 0;
  ruby_off_x_ = 0;
  ruby_off_y_ = -8;
  background_ = 0x444444;
  speed_ = -1;
  text_.clear();
  log_text_.clear();
  inserted_.clear();
  inserted_pos_ = 0;
  time_acc_ = 0;
  // With an empty area DrawChar draws nothing until SetArea is called.
  area_l_ = area_t_ = area_r_ = area_b_ = 0;
  surface_.SetSize(4, 4);
  dirty_ = {};
  FadeOut();
}

}  // namespace kel
