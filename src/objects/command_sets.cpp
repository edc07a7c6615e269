#include "objects/command_sets.h"

#include "objects/sound_commands.h"

namespace kel {

ObjectCommandSet CommandSetOfKind(uint8_t kind) {
  switch (kind) {
    case kKindSound:
      return &SoundCommands;
    case kKindDirectSound:
      return &DirectSoundCommands;
    case kKindReplace:
      return &ReplaceCommands;
    case kKindPath:
      return &PathCommands;
    case kKindFile:
      return &FileCommands;
    case kKindTcp:
      return &TcpCommands;
    case kKindSkipLog:
      return &SkipLogCommands;
    case kKindFileLog:
      return &FileLogCommands;
    case kKindMath:
      return &MathCommands;
    case kKindExtend:
      return &ExtendCommands;
    // The other kinds' command sets come with the graphics, sound, save-data
    // and shell parts; until then every command sent to them is undefined.
    default:
      return nullptr;
  }
}

void YieldLines(TKelScript& s) {
  if (!s.InFastRunMode()) s.DrawHold = 2;
}

}  // namespace kel
