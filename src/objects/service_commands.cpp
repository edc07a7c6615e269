// The network object (tcp), which accepts every command and does nothing,
// and the extension object (ext), whose commands only yield.
#include "objects/command_sets.h"

namespace kel {

namespace {

void YieldOnly(TKelScript& s, const TWordBuf&, TKelObjectDataCustom&) { YieldLines(s); }

constexpr ObjectCommand kExtendCommands[] = {
    {"i"_cmd, YieldOnly},
    {"s"_cmd, YieldOnly},
};

}  // namespace

bool TcpCommands(TKelScript&, int32_t, const TWordBuf&, TKelObjectDataCustom&) { return true; }

bool ExtendCommands(TKelScript& script, int32_t code, const TWordBuf& words,
                    TKelObjectDataCustom& object) {
  return RunObjectCommand(kExtendCommands, script, code, words, object);
}

}  // namespace kel
