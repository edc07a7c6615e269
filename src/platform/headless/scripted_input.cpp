/*
 * Turns a text script into input events by tick and plays them back. ParseScriptedInput reads one
 * event per line and expands it into entries of byTick; BeginTick then sends the entries of one
 * tick either to the pad state or through Push, which updates the held keys and buttons and queues
 * the event. PollEvents empties that queue, while KeyboardState reports the held keys. BeginTick
 * has to run before a tick's polling, or its events show up late.
 */
#include "platform/headless/scripted_input.h"

#include <charconv>
#include <climits>

namespace kel::platform {

namespace {

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// from_chars takes neither a plus sign nor a 0x prefix, so both are stripped first: "-0x10"
// becomes 16 in base 16, then -16. The value is held in a long long because the digits of INT_MIN,
// 2147483648, do not fit an int before the sign is put back. out is written only on success.
bool ParseInt(std::string_view s, int& out) {
  int base = 10;
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  if (negative) v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

bool ParseButton(std::string_view s, MouseButton& b) {
  if (s == "left")
    b = MouseButton::kLeft;
  else if (s == "right")
    b = MouseButton::kRight;
  else if (s == "middle")
    b = MouseButton::kMiddle;
  else
    return false;
  return true;
}

}  // namespace

// Adds to byTick in line order, so events of one tick keep the script's order. On a bad line it
// stops with an error, and the events of the lines before remain in the map.
bool ParseScriptedInput(std::string_view text, const std::function<int(int)>& scancodeOf,
                        std::map<int, std::vector<ScriptedEvent>>& byTick, std::string* error) {
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  size_t pos = 0;
  // The <= lets an empty text, or the empty piece after a final newline, pass once as a blank
  // line; the checks for end == text.size() then leave the loop.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> w = Words(line);
    if (w.empty() || w[0][0] == '#') {
      if (end == text.size()) break;
      continue;
    }
    int tick = 0;
    if (!ParseInt(w[0], tick) || tick < 1) return fail("the tick must be a number from 1 on");
    if (w.size() < 2) return fail("an event word must follow the tick");
    std::string_view word = w[1];
    auto need = [&](size_t n) { return w.size() == n; };
    auto add = [&](int t, InputEvent e, int vk = 0) { byTick[t].push_back({e, vk}); };
    InputEvent e;
    if (word == "move" || word == "click" || word == "down" || word == "up") {
      bool hasButton = w.size() == 5;
      if (word == "move" ? !need(4) : !(need(4) || need(5)))
        return fail("usage: TICK " + std::string(word) +
                    (word == "move" ? " X Y" : " X Y [left|right|middle]"));
      if (!ParseInt(w[2], e.x) || !ParseInt(w[3], e.y)) return fail("X and Y must be numbers");
      if (hasButton && !ParseButton(w[4], e.button))
        return fail("the button is left, right or middle");
      // A move to the same place goes first, so the pointer is there before the button changes:
      // "10 click 5 6" gives a move and a press in tick 10 and a release in tick 11.
      InputEvent move = e;
      move.kind = InputEvent::Kind::kMouseMove;
      add(tick, move);
      if (word == "click" || word == "down") {
        e.kind = InputEvent::Kind::kButtonDown;
        add(tick, e);
      }
      if (word == "click" || word == "up") {
        e.kind = InputEvent::Kind::kButtonUp;
        add(word == "click" ? tick + 1 : tick, e);
      }
    } else if (word == "wheel") {
      if (!need(3) || !ParseInt(w[2], e.wheel) || e.wheel == 0)
        return fail("usage: TICK wheel N (N not 0)");
      e.kind = InputEvent::Kind::kWheel;
      add(tick, e);
    } else if (word == "key" || word == "keydown" || word == "keyup") {
      int vk = 0;
      if (!need(3) || !ParseInt(w[2], vk)) return fail("usage: TICK " + std::string(word) + " VK");
      // Codes outside 1 to 255 and an empty scancodeOf become 0, which is refused below like a
      // lookup that gives 0.
      e.scancode = (vk > 0 && vk < 256 && scancodeOf) ? scancodeOf(vk) : 0;
      if (e.scancode <= 0) return fail("no key has the code " + std::string(w[2]));
      if (word != "keyup") {
        e.kind = InputEvent::Kind::kKeyDown;
        add(tick, e, vk);
      }
      if (word != "keydown") {
        e.kind = InputEvent::Kind::kKeyUp;
        // The release of "key" waits a tick: in the same tick, Push would set and clear the key
        // before KeyboardState could see it down.
        add(word == "key" ? tick + 1 : tick, e, vk);
      }
    } else if (word == "pad" || word == "paddown" || word == "padup") {
      int n = 0;
      if (!need(3) || !ParseInt(w[2], n) || n < 1 || n > 16)
        return fail("usage: TICK " + std::string(word) + " N (a pad button 1 to 16)");
      ScriptedEvent p;
      p.pad = ScriptedEvent::Pad::kButton;
      // Script buttons count from 1, bits from 0: button 16 becomes bit 15, the top of the 16-bit
      // mask.
      p.padButton = n - 1;
      if (word != "padup") {
        p.padDown = true;
        byTick[tick].push_back(p);
      }
      if (word != "paddown") {
        p.padDown = false;
        byTick[word == "pad" ? tick + 1 : tick].push_back(p);
      }
    } else if (word == "stick") {
      ScriptedEvent p;
      p.pad = ScriptedEvent::Pad::kStick;
      if (!need(4) || !ParseInt(w[2], p.stickX) || !ParseInt(w[3], p.stickY) ||
          p.stickX < -32768 || p.stickX > 32767 || p.stickY < -32768 || p.stickY > 32767)
        return fail("usage: TICK stick X Y (each -32768 to 32767)");
      byTick[tick].push_back(p);
    } else if (word == "focus") {
      if (!need(3) || (w[2] != "on" && w[2] != "off")) return fail("usage: TICK focus on|off");
      e.kind = w[2] == "on" ? InputEvent::Kind::kFocusGained : InputEvent::Kind::kFocusLost;
      add(tick, e);
    } else if (word == "close") {
      if (!need(2)) return fail("usage: TICK close");
      e.kind = InputEvent::Kind::kCloseRequested;
      add(tick, e);
    } else {
      return fail("unknown event '" + std::string(word) +
                  "' (move, click, down, up, wheel, key, keydown, keyup, pad, paddown, padup, stick, "
                  "focus, close)");
    }
    if (end == text.size()) break;
  }
  return true;
}

// Looks up this exact tick and leaves the map as it is: a tick number that is skipped loses its
// events, and one begun twice plays them again.
void ScriptedInput::BeginTick(int tick) {
  auto it = byTick_.find(tick);
  if (it == byTick_.end()) return;
  for (const ScriptedEvent& s : it->second) {
    if (s.pad != ScriptedEvent::Pad::kNone)
      ApplyPad(s);
    else
      Push(s.event);
  }
}

void ScriptedInput::ApplyPad(const ScriptedEvent& e) {
  GamePadState& state = pad_.state_;
  if (e.pad == ScriptedEvent::Pad::kStick) {
    state.x = e.stickX;
    state.y = e.stickY;
    return;
  }
  const uint16_t bit = static_cast<uint16_t>(1u << e.padButton);
  state.buttons = e.padDown ? static_cast<uint16_t>(state.buttons | bit)
                            : static_cast<uint16_t>(state.buttons & ~bit);
}

// The state changes at once, so KeyboardState can run ahead of the events PollEvents has handed
// out.
void ScriptedInput::Push(const InputEvent& e) {
  Apply(e);
  pending_.push_back(e);
}

void ScriptedInput::Apply(const InputEvent& e) {
  using K = InputEvent::Kind;
  uint32_t bit = 1u << static_cast<int>(e.button);
  switch (e.kind) {
    case K::kButtonDown:
      buttons_ |= bit;
      break;
    case K::kButtonUp:
      buttons_ &= ~bit;
      break;
    case K::kKeyDown:
      if (e.scancode > 0 && e.scancode < kScancodeCount) keys_.set(static_cast<size_t>(e.scancode));
      break;
    case K::kKeyUp:
      if (e.scancode > 0 && e.scancode < kScancodeCount)
        keys_.reset(static_cast<size_t>(e.scancode));
      break;
    case K::kFocusGained:
      focused_ = true;
      break;
    case K::kFocusLost:
      focused_ = false;
      // Held keys are forgotten, so regaining focus does not bring them back; a key pressed while
      // unfocused is recorded but stays hidden until focus returns.
      keys_.reset();
      break;
    default:
      break;
  }
}

// Appends to out without clearing it, and hands each queued event over once.
void ScriptedInput::PollEvents(std::vector<InputEvent>& out) {
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

void ScriptedInput::KeyboardState(std::bitset<kScancodeCount>& down) {
  if (focused_)
    down = keys_;
  else
    down.reset();
}

}  // namespace kel::platform
