// The saved state of a message window's text: a fixed block of 548 bytes,
// then the text queue and the log text.
#include <algorithm>

#include "graphics/message_text.h"
#include "storage/record_io.h"

namespace kel {

namespace {

constexpr size_t kNameCapacity = 127;

// The fixed block as it is stored.
struct SavedBlock {
  uint8_t state = 0, vertical = 0;
  int32_t font = 0, prev_font = 0, area[4] = {}, pen[2] = {}, pitch[4] = {}, size[4] = {};
  int32_t read_pos = 0, colour = 0, prev_colour = 0;
  int32_t ruby[9] = {};  // width, height, colour, previous colour, font, pitch x, y, offset x, y
  int32_t wait = 0;
  std::string speaker, voice;
  int32_t voice_values[3] = {}, fade[3] = {}, line_start = 0, speed = 0, background = 0;
  uint8_t auto_scroll = 0;
  std::string icon_file;
  int32_t icon_cell[2] = {};
  uint8_t auto_wait = 0;
  std::string text, log;  // after the block, as Str16 strings
};

template <typename Io, RecordOf<SavedBlock> R>
void Sync(Io& io, R& b) {
  io.Field(b.state);
  io.Field(b.vertical);
  io.Field(b.font);
  io.Field(b.prev_font);
  for (auto& v : b.area) io.Field(v);
  for (auto& v : b.pen) io.Field(v);
  for (auto& v : b.pitch) io.Field(v);
  for (auto& v : b.size) io.Field(v);
  io.Field(b.read_pos);
  io.Field(b.colour);
  io.Field(b.prev_colour);
  for (auto& v : b.ruby) io.Field(v);
  io.Field(b.wait);
  io.ShortString(b.speaker, kNameCapacity);
  io.ShortString(b.voice, kNameCapacity);
  for (auto& v : b.voice_values) io.Field(v);
  for (auto& v : b.fade) io.Field(v);
  io.Field(b.line_start);
  io.Field(b.speed);
  io.Field(b.background);
  io.Field(b.auto_scroll);
  io.ShortString(b.icon_file, kNameCapacity);
  for (auto& v : b.icon_cell) io.Field(v);
  io.Field(b.auto_wait);
  // Texts past 65535 bytes are cut at a character boundary.
  io.Str16(b.text);
  io.Str16(b.log);
}

}  // namespace

void TMessageText::SaveState(RecordWriter& out) const {
  SavedBlock b;
  b.state = state_;
  b.vertical = vertical_;
  b.font = font_;
  b.prev_font = prev_font_;
  const int32_t area[] = {area_l_, area_t_, area_r_, area_b_}, pen[] = {pen_x_, pen_y_},
                pitch[] = {pitch_x_, pitch_y_, prev_pitch_x_, prev_pitch_y_},
                size[] = {width_, height_, prev_width_, prev_height_};
  std::copy(std::begin(area), std::end(area), b.area);
  std::copy(std::begin(pen), std::end(pen), b.pen);
  std::copy(std::begin(pitch), std::end(pitch), b.pitch);
  std::copy(std::begin(size), std::end(size), b.size);
  b.read_pos = read_pos_;
  b.colour = static_cast<int32_t>(colour_);
  b.prev_colour = static_cast<int32_t>(prev_colour_);
  const int32_t ruby[] = {ruby_w_,      ruby_h_,       static_cast<int32_t>(ruby_colour_),
                          static_cast<int32_t>(prev_ruby_colour_), ruby_font_, ruby_pitch_x_,
                          ruby_pitch_y_, ruby_off_x_, ruby_off_y_};
  std::copy(std::begin(ruby), std::end(ruby), b.ruby);
  b.wait = wait_remaining_;
  b.speaker = speaker_;
  b.voice = voice_file_;
  b.voice_values[0] = voice_volume_;
  b.voice_values[1] = voice_value2_;
  b.voice_values[2] = voice_value3_;
  b.fade[0] = fade_level_;
  b.fade[1] = fade_rate_;
  b.fade[2] = fade_step_;
  b.line_start = line_start_;
  b.speed = speed_;
  b.background = static_cast<int32_t>(background_);
  b.auto_scroll = auto_scroll_;
  b.icon_file = icon_file_;
  b.icon_cell[0] = icon_w_;
  b.icon_cell[1] = icon_h_;
  b.auto_wait = auto_wait_;
  b.text = text_;
  b.log = log_text_;
  Sync(out, b);
}

bool TMessageText::LoadState(RecordReader& in) {
  SavedBlock b;
  Sync(in, b);
  if (!in.Ok()) return false;
  loading_ = true;
  SetArea(b.area[0], b.area[1], b.area[2], b.area[3]);
  line_start_ = b.line_start;
  vertical_ = b.vertical != 0;
  speaker_ = b.speaker;
  voice_volume_ = b.voice_values[0];
  voice_value2_ = b.voice_values[1];
  voice_value3_ = b.voice_values[2];
  background_ = static_cast<uint32_t>(b.background) & 0xFFFFFF;
  auto_scroll_ = b.auto_scroll != 0;
  if (!b.icon_file.empty()) SetIconSheet(b.icon_file, b.icon_cell[0], b.icon_cell[1], nullptr);
  // The page is typeset again from its text, so the settings its tags made
  // come back with it.
  RestoreText(b.text, b.read_pos);
  voice_file_ = b.voice;  // the new page emptied it
  log_text_ = b.log;
  fade_level_ = std::clamp(b.fade[0], 0, 1024);
  fade_rate_ = b.fade[1];
  fade_step_ = b.fade[2];
  state_ = b.state <= kPageFull ? b.state : static_cast<uint8_t>(kTyping);
  auto_wait_ = b.auto_wait != 0;
  loading_ = false;
  return true;
}

}  // namespace kel
