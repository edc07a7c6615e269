/*
 * Forwards each pattern operation to the installed regular-expression service behind one null
 * check, so callers need no check of their own.
 */
#include "script/script_services.h"

namespace kel {

std::vector<std::string> ScriptServices::RegexMatch(std::string_view pattern,
                                                    std::string_view subject) const {
  return regex ? regex->Match(pattern, subject) : std::vector<std::string>{};
}

std::vector<std::string> ScriptServices::RegexSplit(std::string_view pattern,
                                                    std::string_view subject, int limit) const {
  return regex ? regex->Split(pattern, subject, limit) : std::vector<std::string>{};
}

std::string ScriptServices::RegexSubst(std::string_view pattern, std::string_view subject) const {
  std::string out;
  // out counts only on success, so whatever a failed Subst left in it never reaches the caller.
  if (regex && regex->Subst(pattern, subject, out)) return out;
  return std::string(subject);
}

}  // namespace kel
