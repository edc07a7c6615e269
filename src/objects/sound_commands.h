// The command sets of the stream sound object (snd: music and voices, one
// stream channel each) and the effect sound object (dsnd: one effect channel
// each). An object stands for the channel ChannelOfName(its name) of its
// family and stores nothing itself.
#pragma once
#include <cstdint>

#include "objects/object_data.h"
#include "script/interpreter.h"
#include "script/word_buf.h"

namespace kel {

bool SoundCommands(TKelScript&, int32_t, const TWordBuf&, TKelObjectDataCustom&);
bool DirectSoundCommands(TKelScript&, int32_t, const TWordBuf&, TKelObjectDataCustom&);

}  // namespace kel
