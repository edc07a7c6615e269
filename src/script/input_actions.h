// The player's actions: what a key binding or a system button names (its
// action word, lower case), and what each does: a click, a request for the
// shell, or a run mode, each behind a bit of the action lock mask.
#pragma once
#include <cstdint>
#include <string_view>

namespace kel {

enum class InputAction : uint8_t {
  kNone,
  kClick,      // a click at the pointer
  kKeyClick,   // a click without position
  kSkipClick,  // a click without position, then fast mode for the tick
  kMenu,
  kLog,
  kScreen,
  kText,
  kView,
  kReset,
  kExit,
  kSave,
  kLoad,
  kConfig,
  kConfigVolume,  // system buttons only
  kConfigVoice,   // system buttons only
  kQuickSave,
  kQuickLoad,
  kSelectLoad,
  kSceneReturn,
  kAuto,
  kSkip,
  kLogSkip,
  kSceneSkipLoad,
  kSceneSkipNoLoad,
};

// Bits of the action lock mask (a set bit locks).
enum ActionLockBit : int {
  kLockScreen = 0,
  kLockSave = 1,  // save and quick save
  kLockLoad = 2,  // load, quick load, select load
  kLockConfig = 3,
  kLockLog = 4,
  kLockView = 5,
  kLockText = 6,
  kLockAuto = 7,
  kLockSkip = 8,       // skip and skip of read text
  kLockSceneSkip = 9,  // scene skips and the scene return
  kLockMenu = 10,
  kLockReset = 11,
  kLockExit = 12,
};

struct InputActionInfo {
  InputAction action;
  std::string_view name;
  uint8_t request;  // the request it raises, 0 for none
  int8_t lockBit;   // -1: never locked (the clicks)
  uint8_t runMode;  // the run mode it starts, 0 for none
  bool keyBinding;  // key bindings may name it (configvolume and configvoice
                    // are for system buttons only)
};

// The action of a (lower-case) action word; kNone for any other word.
InputAction ActionOfName(std::string_view name);
const InputActionInfo& ActionInfo(InputAction action);

}  // namespace kel
