// The core command groups, offered a command in this order by ExecuteLine.
// Each group answers whether it accepted the command.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "script/word_buf.h"

namespace kel {

class TKelScript;

using CommandHandler = void (*)(TKelScript& script, const TWordBuf& words);

struct CommandEntry {
  int32_t code;
  CommandHandler handler;
};

// Runs the handler of code from table; false when the table has none.
inline bool RunFromTable(std::span<const CommandEntry> table, int32_t code, TKelScript& script,
                         const TWordBuf& words) {
  for (const auto& e : table) {
    if (e.code != code) continue;
    e.handler(script, words);
    return true;
  }
  return false;
}

// a. \if \then \else \fi \end \next \for \case \ans; while the script skips
// a block, every command is accepted (and all but these ignored).
bool ControlFlowCommand(TKelScript& script, int32_t code, const TWordBuf& words);
// b. \go \jmp \sub \ret \brk \cnt.
bool JumpCommand(TKelScript& script, int32_t code, const TWordBuf& words);
// c. A label line '@@name'.
bool LabelLineCommand(TKelScript& script, const TWordBuf& words);
// d. Declarations and utility commands.
bool BuiltinCommand(TKelScript& script, int32_t code, const TWordBuf& words);
// The text and utility commands of the built-in group (\crc \rep \pos \fmt
// \div \copy \trim \code \bsub \btra \bmat \bspl \fstr \fint \fexs).
bool StringCommand(TKelScript& script, int32_t code, const TWordBuf& words);

// The waits on the player: \clk \msg.
bool WaitCommand(TKelScript& script, int32_t code, const TWordBuf& words);

// The label argument of \jmp, \sub and \ret: the word as written when it
// begins with "@@", else the text of its value when that does; else empty.
std::string LabelArgument(TKelScript& script, std::string_view word);

}  // namespace kel
