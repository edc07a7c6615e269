// The inline tags of message text, the tag writers, ruby, centring and
// inline icons.
#include <algorithm>
#include <cstdio>

#include "graphics/message_text.h"
#include "script/command_code.h"
#include "script/message_tags.h"
#include "script/text_utils.h"
#include "text/cp932.h"

namespace kel {

namespace {

int32_t Sat(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

bool ParseTagNumber(std::string_view s, int64_t& value) {
  s = TrimBlanks(s);
  if (s.empty()) return false;
  uint64_t v = 0;
  size_t i = 0;
  if (s[0] == '$') {
    if (s.size() == 1) return false;
    for (i = 1; i < s.size(); ++i) {
      const char c = text::AsciiLower(s[i]);
      int d = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
      if (d < 0) return false;
      v = v << 4 | static_cast<uint64_t>(d);
    }
    value = static_cast<int64_t>(v);
    return true;
  }
  bool negative = false;
  if (s[0] == '-' || s[0] == '+') {
    negative = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + static_cast<uint64_t>(s[i] - '0');  // wraps like the 64-bit parse it stands for
  }
  value = static_cast<int64_t>(negative ? 0 - v : v);
  return true;
}

TMessageText::TagResult TMessageText::ApplyTag(std::string_view inner) {
  const std::vector<std::string_view> parts = TagParts(inner);
  const int args = static_cast<int>(parts.size()) - 1;
  const auto off = [&](int bit) { return ((tag_filter_ >> bit) & 1) != 0; };
  // Argument i as a 32-bit number: missing gives def, unparsable bad.
  const auto num = [&](int i, int64_t def, int64_t bad) -> int32_t {
    if (i >= args) return static_cast<int32_t>(def);
    int64_t v = 0;
    return static_cast<int32_t>(ParseTagNumber(parts[static_cast<size_t>(i) + 1], v) ? v : bad);
  };
  const auto arg = [&](int i, int64_t def) { return num(i, def, def); };
  const auto text = [&](int i) { return parts[static_cast<size_t>(i) + 1]; };
  const int W = AreaW(), H = AreaH();
  const int32_t code = CommandCode(parts[0]);
  switch (code) {
    case "c"_cmd: {
      if (off(kTagColour)) break;
      const uint32_t previous = prev_colour_;
      prev_colour_ = colour_;
      colour_ = args >= 1 ? static_cast<uint32_t>(num(0, -1, -1)) : previous;
      break;
    }
    case "f"_cmd: {
      if (off(kTagFont)) break;
      const int slot = arg(0, prev_font_);
      if (slot >= 0 && slot <= 7) {
        prev_font_ = font_;
        font_ = slot;
      }
      break;
    }
    case "i"_cmd:
    case "ip"_cmd: {
      if (off(kTagIndent)) break;
      const bool percent = code == "ip"_cmd;
      if (!percent && args < 1) break;
      const int64_t n = percent ? (int64_t{AlongSize()} + pitch_x_) * arg(0, 100) / 100 : arg(0, 0);
      if (vertical_) pen_y_ = Sat(pen_y_ + n);
      else pen_x_ = Sat(pen_x_ + n);
      pen_x_ = std::max(0, pen_x_);
      pen_y_ = std::max(0, pen_y_);
      break;
    }
    case "n"_cmd:
      if (!off(kTagNewline)) Newline(arg(0, 0));
      break;
    case "np"_cmd:
      if (!off(kTagNewline))
        Newline(args < 1 ? 0 : Sat((int64_t{AcrossSize()} + pitch_y_) * arg(0, 100) / 100));
      break;
    case "nn"_cmd:
    case "nnp"_cmd: {
      if (off(kTagNewlineHome)) break;
      const bool percent = code == "nnp"_cmd;
      Newline(percent ? Sat((int64_t{AcrossSize()} + pitch_y_) * arg(0, 0) / 100) : arg(0, 0));
      if (vertical_) pen_y_ = 0;
      else pen_x_ = 0;
      break;
    }
    case "p"_cmd:
    case "pp"_cmd: {
      if (off(kTagPosition)) break;
      const bool percent = code == "pp"_cmd;
      if (!percent && args < 2) break;
      const int64_t x = percent ? int64_t{W} * arg(0, 0) / 100 : arg(0, 0);
      const int64_t y = percent ? int64_t{H} * arg(1, 0) / 100 : arg(1, 0);
      pen_x_ = static_cast<int32_t>(std::min<int64_t>(W, std::max<int64_t>(0, x)));
      pen_y_ = static_cast<int32_t>(std::min<int64_t>(H, std::max<int64_t>(0, y)));
      hanging_ = 0;
      break;
    }
    case "s"_cmd:
    case "sp"_cmd: {
      if (off(kTagSize)) break;
      const bool percent = code == "sp"_cmd;
      if (args == 0) {
        std::swap(width_, prev_width_);
        std::swap(height_, prev_height_);
        break;
      }
      if (!percent && args < 2) break;
      const int32_t w = percent ? Sat(int64_t{width_} * arg(0, 100) / 100) : arg(0, 32);
      const int32_t h = percent ? Sat(int64_t{height_} * arg(1, 100) / 100) : arg(1, 32);
      prev_width_ = width_;
      prev_height_ = height_;
      width_ = w;
      height_ = h;
      break;
    }
    case "pi"_cmd:
    case "pip"_cmd: {
      if (off(kTagPitch)) break;
      const bool percent = code == "pip"_cmd;
      if (args == 0) {
        std::swap(pitch_x_, prev_pitch_x_);
        std::swap(pitch_y_, prev_pitch_y_);
      } else {
        if (!percent && args < 2) break;
        const int32_t x = percent ? Sat(int64_t{pitch_x_} * arg(0, 32) / 100) : arg(0, 32);
        const int32_t y = percent ? Sat(int64_t{pitch_y_} * arg(1, 32) / 100) : arg(1, 32);
        prev_pitch_x_ = pitch_x_;
        prev_pitch_y_ = pitch_y_;
        pitch_x_ = x;
        pitch_y_ = y;
      }
      // The first line keeps the line spacing from the area's edge.
      if (vertical_) pen_x_ = static_cast<int32_t>(std::min<int64_t>(
                         pen_x_, int64_t{surface_.Width()} - AcrossSize() - pitch_y_));
      else pen_y_ = std::max(pen_y_, pitch_y_);
      break;
    }
    case "w"_cmd: {
      if (off(kTagWait) || instant_) break;
      const int32_t ms = arg(0, 100);
      state_ = kTyping;
      wait_remaining_ = ms;
      // The pause comes before the next character.
      if (ms > 0) return TagResult::kEndStep;
      break;
    }
    case "spd"_cmd:
      if (!off(kTagSpeed)) speed_ = arg(0, -1);
      break;
    case "lim"_cmd:
      if (off(kTagLimit) || args < 1) break;
      line_limit_ = arg(0, 0);
      line_length_ = 0;
      break;
    case "pc"_cmd:
    case "pr"_cmd:
      if (off(code == "pc"_cmd ? kTagCentre : kTagRight) || args < 1) break;
      Centre(text(0), code == "pr"_cmd);
      break;
    case "x"_cmd:
      if (off(kTagIcon) || args < 1) break;
      return DrawIcon(arg(0, 0)) == Drawn::kDone ? TagResult::kEndStep : TagResult::kRetry;
    case "rb"_cmd:
      if (off(kTagRuby) || args < 2) break;
      return DrawRuby(text(0), text(1)) == Drawn::kDone ? TagResult::kEndStep : TagResult::kRetry;
    case "rc"_cmd:
      if (off(kTagRubyColour)) break;
      prev_ruby_colour_ = ruby_colour_;
      ruby_colour_ = static_cast<uint32_t>(num(0, -1, -1));
      break;
    case "rf"_cmd:
      if (!off(kTagRubyFont)) ruby_font_ = num(0, 7, 0);
      break;
    case "rs"_cmd:
      if (off(kTagRubySize) || args < 2) break;
      ruby_w_ = num(0, 12, 32);
      ruby_h_ = num(1, 12, 32);
      break;
    case "rpi"_cmd:
      if (off(kTagRubyPitch) || args < 2) break;
      ruby_pitch_x_ = arg(0, 0);
      ruby_pitch_y_ = arg(1, 0);
      break;
    case "rp"_cmd:
      if (off(kTagRubyOffset) || args < 2) break;
      ruby_off_x_ = arg(0, 0);
      ruby_off_y_ = arg(1, -12);
      break;
    default:
      break;  // not a tag of the table: ignored
  }
  return TagResult::kContinue;
}

TMessageText::Drawn TMessageText::DrawRuby(std::string_view base, std::string_view ruby) {
  if (AreaW() == 0 || AreaH() == 0 || Skipped((AlongSize() + pitch_x_) * 3 / 2)) return Drawn::kDone;
  if (!Fits(static_cast<int>(base.size()), base, false, false)) return Drawn::kRetry;
  const int64_t centring =
      (int64_t(base.size()) * (int64_t{AlongSize()} + pitch_x_) / 2 -
       (int64_t{vertical_ ? ruby_h_ : ruby_w_} + ruby_pitch_x_) * (int64_t(ruby.size()) - 1) / 2) /
      2;
  int64_t rx = int64_t{pen_x_} + ruby_off_x_, ry = int64_t{pen_y_} + ruby_off_y_;
  if (vertical_) ry += centring;
  else rx += centring;
  const int gw = vertical_ ? ruby_h_ : ruby_w_, gh = vertical_ ? ruby_w_ : ruby_h_;
  for (size_t i = 0; i < ruby.size();) {
    const size_t n = text::CharLength(ruby, i);
    const TextExtent e = DrawText(&surface_, fonts_, ruby.substr(i, n), gw, gh,
                                  unseen_ ? 0 : ruby_colour_, ruby_font_, vertical_, Sat(rx), Sat(ry));
    GrowDirty(Sat(rx), Sat(ry), Sat(rx + e.width + 2), Sat(ry + e.height + 2));
    if (vertical_) ry += int64_t{e.height} + ruby_pitch_x_;
    else rx += int64_t{e.width} + ruby_pitch_x_;
    i += n;
  }
  // The base is typeset next as ordinary characters.
  inserted_.insert(inserted_pos_, base);
  return Drawn::kDone;
}

void TMessageText::Centre(std::string_view s, bool right) {
  int64_t width = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t n = text::CharLength(s, i);
    const size_t end = (n == 1 && s[i] == '[') ? TagEnd(s, i) : std::string_view::npos;
    if (end != std::string_view::npos) {  // tags take no room
      i = end;
      continue;
    }
    width += (n == 2 ? AlongSize() : AlongSize() / 2) + pitch_x_;
    i += n;
  }
  const int64_t limit = vertical_ ? AreaH() : AreaW();
  // Right-aligned text ends one pixel short of where its last character would
  // break to the next line (a character breaks when the next one would reach
  // the end).
  const int32_t along = Sat(std::max<int64_t>(
      0, right ? limit - width - AlongSize() - pitch_x_ - 1 : (limit - width) / 2));
  if (vertical_) pen_y_ = along;
  else pen_x_ = along;
  inserted_.insert(inserted_pos_, s);
}

TMessageText::Drawn TMessageText::DrawIcon(int index) {
  if (AreaW() == 0 || AreaH() == 0 || Skipped(AlongSize())) return Drawn::kDone;
  if (!Fits(2, {}, true, false)) return Drawn::kRetry;
  const int bw = width_, bh = height_;  // the icon fills a glyph's box
  if (icon_sheet_ && !icon_sheet_->Empty() && index >= 0 && !unseen_) {
    const int64_t columns = (int64_t{icon_sheet_->Width()} + icon_w_ - 1) / icon_w_;
    const int64_t col = index % columns, row = index / columns;
    const FloatRect src{static_cast<float>(col * icon_w_), static_cast<float>(row * icon_h_),
                        static_cast<float>((col + 1) * icon_w_),
                        static_cast<float>((row + 1) * icon_h_)};
    const FloatRect dst{static_cast<float>(pen_x_), static_cast<float>(pen_y_),
                        static_cast<float>(int64_t{pen_x_} + bw),
                        static_cast<float>(int64_t{pen_y_} + bh)};
    icon_sheet_->StretchDraw(&surface_, dst, src, kBmAlpha, 255, 0xFFFFFF, 0,
                             {0, surface_.Height()});
  }
  GrowDirty(pen_x_, pen_y_, Sat(int64_t{pen_x_} + bw + 2), Sat(int64_t{pen_y_} + bh + 2));
  // Icons do not count against a line limit.
  Advance(bw, bh, false);
  return Drawn::kDone;
}

// --- tag writers --------------------------------------------------------------

namespace {
std::string Tag(const char* format, int a, int b = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}
std::string ColourTag(const char* name, uint32_t argb) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s,$%08x", name, argb);
  return buffer;
}
}  // namespace

void TMessageText::WritePosition(int x, int y) { AppendTag(Tag("p,%d,%d", x, y)); }
void TMessageText::WriteSize(int w, int h) { AppendTag(Tag("s,%d,%d", w, h)); }
void TMessageText::WritePitch(int x, int y) { AppendTag(Tag("pi,%d,%d", x, y)); }
void TMessageText::WriteWait(int ms) {
  if (!instant_) AppendTag(Tag("w,%d", ms));
}
void TMessageText::WriteFont(int slot) { AppendTag(Tag("f,%d", slot)); }
void TMessageText::WriteColour(uint32_t argb) { AppendTag(ColourTag("c", argb)); }
void TMessageText::WriteRubyFont(int slot) { AppendTag(Tag("rf,%d", slot)); }
void TMessageText::WriteRubyPitch(int x, int y) { AppendTag(Tag("rpi,%d,%d", x, y)); }
void TMessageText::WriteRubySize(int w, int h) { AppendTag(Tag("rs,%d,%d", w, h)); }
void TMessageText::WriteRubyOffset(int x, int y) { AppendTag(Tag("rp,%d,%d", x, y)); }
void TMessageText::WriteRubyColour(uint32_t argb) { AppendTag(ColourTag("rc", argb)); }

}  // namespace kel
