// Frames of the interpreter's run stack (open blocks and subroutine calls)
// and the object scope.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace kel {

// FrameKind codes; stored in saved games as they are.
enum FrameKind : uint8_t {
  kFrameFailed = 0,        // block whose condition failed to evaluate
  kFrameIfOuter = 1,       // \if opened while skipping
  kFrameIfRunning = 2,
  kFrameIfSkipped = 3,
  kFrameForOuter = 4,      // \for opened while skipping
  kFrameForRunning = 5,
  kFrameForEnded = 6,      // body skipped; the loop ends at its closer
  kFrameForContinue = 7,   // rest of this pass skipped (\cnt)
  kFrameCaseOuter = 8,     // \case opened while skipping
  kFrameCaseRunning = 9,
  kFrameCaseSkipped = 10,
  kFrameSubroutine = 11,
};

// Whether a frame of this kind makes the commands below it be skipped.
constexpr bool IsSkippingKind(uint8_t kind) {
  return kind == kFrameIfOuter || kind == kFrameIfSkipped || kind == kFrameForOuter ||
         kind == kFrameForEnded || kind == kFrameForContinue || kind == kFrameCaseOuter ||
         kind == kFrameCaseSkipped;
}

struct TScriptRunStack {
  uint8_t FrameKind = kFrameFailed;
  std::string FrameFile;    // reader's ScriptName when the frame was made
  std::string FrameLabel;   // reader's CurrentLabel
  int32_t FrameOffset = 0;  // reader's LabelOffset
  int32_t FrameColumn = 0;  // reader's Column (just after the command)
  // Blocks: [0] condition text or selected value, [1] loop step or matched
  // flag; the rest stay empty.
  std::array<std::string, 8> FrameArgs;
};

// The 16 object names that receive the commands no core group accepted
// (empty: unused).
using TScriptObjectScope = std::array<std::string, 16>;

}  // namespace kel
