// Keys as the platform reports them: USB HID keyboard usage numbers (the
// scancodes of the SDL backend have exactly these values). They name a key's
// place on the keyboard, not the character it types.
#pragma once
#include <cstdint>

namespace kel::platform {

inline constexpr int kScancodeCount = 512;

enum Scancode : uint16_t {
  kScanA = 4,  // ... kScanZ = 29
  kScanZ = 29,
  kScan1 = 30,  // ... kScan9 = 38
  kScan0 = 39,
  kScanReturn = 40,
  kScanEscape = 41,
  kScanBackspace = 42,
  kScanTab = 43,
  kScanSpace = 44,
  kScanMinus = 45,
  kScanEquals = 46,
  kScanLeftBracket = 47,
  kScanRightBracket = 48,
  kScanBackslash = 49,
  kScanNonUsHash = 50,
  kScanSemicolon = 51,
  kScanApostrophe = 52,
  kScanGrave = 53,
  kScanComma = 54,
  kScanPeriod = 55,
  kScanSlash = 56,
  kScanCapsLock = 57,
  kScanF1 = 58,  // ... kScanF12 = 69
  kScanF12 = 69,
  kScanPrintScreen = 70,
  kScanScrollLock = 71,
  kScanPause = 72,
  kScanInsert = 73,
  kScanHome = 74,
  kScanPageUp = 75,
  kScanDelete = 76,
  kScanEnd = 77,
  kScanPageDown = 78,
  kScanRight = 79,
  kScanLeft = 80,
  kScanDown = 81,
  kScanUp = 82,
  kScanNumLock = 83,
  kScanKpDivide = 84,
  kScanKpMultiply = 85,
  kScanKpMinus = 86,
  kScanKpPlus = 87,
  kScanKpEnter = 88,
  kScanKp1 = 89,  // ... kScanKp9 = 97
  kScanKp9 = 97,
  kScanKp0 = 98,
  kScanKpPeriod = 99,
  kScanNonUsBackslash = 100,
  kScanApplication = 101,
  kScanF13 = 104,  // ... kScanF24 = 115
  kScanF24 = 115,
  kScanKpComma = 133,
  kScanInternational1 = 135,  // Japanese "ro"
  kScanInternational2 = 136,  // katakana/hiragana
  kScanInternational3 = 137,  // yen
  kScanInternational4 = 138,  // henkan (convert)
  kScanInternational5 = 139,  // muhenkan (no convert)
  kScanLang1 = 144,
  kScanLang2 = 145,
  kScanLCtrl = 224,
  kScanLShift = 225,
  kScanLAlt = 226,
  kScanLGui = 227,
  kScanRCtrl = 228,
  kScanRShift = 229,
  kScanRAlt = 230,
  kScanRGui = 231,
};

}  // namespace kel::platform
