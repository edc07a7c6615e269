// \scp and \swap: the object scope and the exchange of two objects'
// contents (built-in commands of the interpreter).
#pragma once
#include "script/word_buf.h"

namespace kel {

class TKelScript;

// \scp[,object,...]: empties the 16 slots, then slot k takes the name of
// argument k when it gives an object value (others are reported and leave
// their slot empty). With no arguments slot 0 holds "sys", which names no
// object. Arguments past the sixteenth are evaluated and dropped.
void ScopeCommand(TKelScript& script, const TWordBuf& words);

// \swap,a,b: both must give object values; then the objects' contents are
// exchanged, and a failed exchange is reported with both arguments as
// written.
void SwapCommand(TKelScript& script, const TWordBuf& words);

}  // namespace kel
