/*
 * Runs an object's command through its command set, finds the set of a kind, and holds back script
 * lines for a yield.
 */
#include "objects/command_sets.h"

#include "objects/object_kinds.h"

namespace kel {

using CommandResult = ScriptObjectManager::CommandResult;

CommandResult RunObjectCommand(const ObjectCommandSet& set, TKelScript& script, int32_t code,
                               const TWordBuf& words, TKelObjectDataCustom& object) {
  // The table comes before Otherwise, which is asked only about codes without a row; a row lacking
  // a handler ends the search.
  if (const ObjectCommand* c = set.Find(code)) {
    if (!c->Run) return CommandResult::kNotBuilt;
    c->Run(script, words, object);
    return CommandResult::kAccepted;
  }
  if (set.Otherwise && set.Otherwise(script, code, words, object)) return CommandResult::kAccepted;
  return CommandResult::kRefused;
}

const ObjectCommandSet* CommandSetOfKind(uint8_t kind) {
  const ObjectKindRow* row = KindRow(kind);
  return row ? row->Commands : nullptr;
}

void YieldLines(TKelScript& s) {
  if (!s.InFastRunMode()) s.DrawHold = 2;
}

}  // namespace kel
