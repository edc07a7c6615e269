// The services scripts reach that stand for plug-ins (the regular-expression
// service, the line filter): installed by the shell from the extension
// library, not owned. With none installed every operation is neutral.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "script/line_filter.h"
#include "script/regex_service.h"

namespace kel {

struct ScriptServices {
  RegexService* regex = nullptr;
  LineFilter* lineFilter = nullptr;

  // Conveniences over the regex service, neutral when there is none.
  std::vector<std::string> RegexMatch(std::string_view pattern, std::string_view subject) const;
  std::vector<std::string> RegexSplit(std::string_view pattern, std::string_view subject,
                                      int limit) const;
  // The substituted text, or subject itself when the substitution fails.
  std::string RegexSubst(std::string_view pattern, std::string_view subject) const;
};

}  // namespace kel
