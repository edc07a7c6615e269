/*
 * Translates between platform scancodes and the virtual-key codes that bindings are stored in. One
 * array indexed by scancode serves both directions: a plain index forwards, a search backwards. It
 * holds Shift, Ctrl and Alt under their left and right codes, so switches outside it deal with the
 * side-less codes 16, 17 and 18. Zero means "no key" or "no code" throughout.
 */
#include "shell/key_table.h"

#include <array>
#include <cstddef>

#include "platform/key_codes.h"

namespace kel {

namespace {

using namespace platform;

struct Pair {
  int scancode;
  int vk;
};

// Keys with codes of their own; letters, digits, F-keys and the keypad
// digits are ranges (below).
constexpr Pair kPairs[] = {
    {kScanReturn, vk::kReturn},
    {kScanKpEnter, vk::kReturn},
    {kScanEscape, vk::kEscape},
    {kScanBackspace, vk::kBack},
    {kScanTab, vk::kTab},
    {kScanSpace, vk::kSpace},
    {kScanMinus, 189},
    {kScanEquals, 187},  // '-' and '=' ('^' on Japanese keyboards)
    {kScanLeftBracket, 219},
    {kScanRightBracket, 221},
    {kScanBackslash, 220},
    {kScanNonUsHash, 220},
    {kScanSemicolon, 186},
    {kScanApostrophe, 222},
    {kScanGrave, 192},
    {kScanComma, 188},
    {kScanPeriod, 190},
    {kScanSlash, 191},
    {kScanCapsLock, 20},
    {kScanPrintScreen, 44},
    {kScanScrollLock, 145},
    {kScanPause, vk::kPause},
    {kScanInsert, vk::kInsert},
    {kScanHome, vk::kHome},
    {kScanPageUp, vk::kPrior},
    {kScanDelete, vk::kDelete},
    {kScanEnd, vk::kEnd},
    {kScanPageDown, vk::kNext},
    {kScanRight, vk::kRight},
    {kScanLeft, vk::kLeft},
    {kScanDown, vk::kDown},
    {kScanUp, vk::kUp},
    {kScanNumLock, 144},
    {kScanKpDivide, 111},
    {kScanKpMultiply, 106},
    {kScanKpMinus, 109},
    {kScanKpPlus, 107},
    {kScanKpPeriod, 110},
    {kScanKpComma, 108},
    {kScanNonUsBackslash, 226},
    {kScanApplication, 93},
    {kScanInternational1, 226},  // "ro"
    {kScanInternational2, 21},   // katakana/hiragana
    {kScanInternational3, 220},  // yen
    {kScanInternational4, 28},   // henkan
    {kScanInternational5, 29},   // muhenkan
    {kScanLang1, 21},
    {kScanLang2, 25},
    {kScanLCtrl, vk::kLControl},
    {kScanRCtrl, vk::kRControl},
    {kScanLShift, vk::kLShift},
    {kScanRShift, vk::kRShift},
    {kScanLAlt, vk::kLMenu},
    {kScanRAlt, vk::kRMenu},
    {kScanLGui, 91},
    {kScanRGui, 92},
};

// Built on the first call and shared from then on. Scancodes that nothing below fills keep 0.
const std::array<short, kScancodeCount>& Table() {
  static const std::array<short, kScancodeCount> table = [] {
    std::array<short, kScancodeCount> t{};
    for (int i = 0; i < 26; ++i) t[kScanA + i] = static_cast<short>('A' + i);
    for (int i = 0; i < 9; ++i) t[kScan1 + i] = static_cast<short>('1' + i);
    // 0 stands apart because its character comes before '1': a tenth step of the loop above would
    // store ':' (58), not '0' (48).
    t[kScan0] = '0';
    for (int i = 0; i < 12; ++i) t[kScanF1 + i] = static_cast<short>(vk::kF1 + i);
    // F13 gets 112 + 12 = 124, F24 gets 135.
    for (int i = 0; i < 12; ++i) t[kScanF13 + i] = static_cast<short>(vk::kF1 + 12 + i);
    for (int i = 0; i < 9; ++i) t[kScanKp1 + i] = static_cast<short>(97 + i);  // numpad 1..9
    t[kScanKp0] = 96;
    for (const Pair& p : kPairs) t[p.scancode] = static_cast<short>(p.vk);
    return t;
  }();
  return table;
}

}  // namespace

int VirtualKeyOfScancode(int scancode) {
  // Checked before the cast, which would turn a negative scancode into a huge index.
  if (scancode <= 0 || scancode >= kScancodeCount) return 0;
  return Table()[static_cast<size_t>(scancode)];
}

int GenericVirtualKeyOfScancode(int scancode) {
  switch (scancode) {
    case kScanLShift:
    case kScanRShift:
      return vk::kShift;
    case kScanLCtrl:
    case kScanRCtrl:
      return vk::kControl;
    case kScanLAlt:
    case kScanRAlt:
      return vk::kMenu;
    default:
      return 0;
  }
}

int ScancodeOfVirtualKey(int code) {
  // Code 0 would otherwise match the first unfilled entry of the table.
  if (code <= 0) return 0;
  // The table has no 16, 17 or 18, so the search below would find no key for them.
  switch (code) {
    case vk::kShift:
      return kScanLShift;
    case vk::kControl:
      return kScanLCtrl;
    case vk::kMenu:
      return kScanLAlt;
    default:
      break;
  }
  const auto& t = Table();
  // Several keys can share a code, as three do for 220; the lowest scancode wins, whatever the
  // order in kPairs.
  for (int sc = 1; sc < kScancodeCount; ++sc)
    if (t[static_cast<size_t>(sc)] == code) return sc;
  return 0;
}

}  // namespace kel
