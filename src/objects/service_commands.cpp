// The network object (tcp), which accepts every command and does nothing,
// and the extension object (ext), whose commands only yield.
#include "objects/command_sets.h"

namespace kel {

namespace {

void YieldOnly(TKelScript& s, const TWordBuf&, TKelObjectDataCustom&) { YieldLines(s); }

bool AcceptAnything(TKelScript&, int32_t, const TWordBuf&, TKelObjectDataCustom&) { return true; }

constexpr ObjectCommand kExtendCommands[] = {
    {"i", YieldOnly},
    {"s", YieldOnly},
};

}  // namespace

const ObjectCommandSet kTcpCommandSet{{}, AcceptAnything};

const ObjectCommandSet kExtendCommandSet{kExtendCommands};

}  // namespace kel
