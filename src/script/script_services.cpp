#include "script/line_filter.h"
#include "script/regex_service.h"

namespace kel {

namespace {
RegexService* g_regex = nullptr;
LineFilter* g_lineFilter = nullptr;
}  // namespace

void SetRegexService(RegexService* service) { g_regex = service; }
RegexService* GetRegexService() { return g_regex; }

std::vector<std::string> RegexMatch(std::string_view pattern, std::string_view subject) {
  return g_regex ? g_regex->Match(pattern, subject) : std::vector<std::string>{};
}

std::vector<std::string> RegexSplit(std::string_view pattern, std::string_view subject,
                                    int limit) {
  return g_regex ? g_regex->Split(pattern, subject, limit) : std::vector<std::string>{};
}

std::string RegexSubst(std::string_view pattern, std::string_view subject) {
  std::string out;
  if (g_regex && g_regex->Subst(pattern, subject, out)) return out;
  return std::string(subject);
}

void SetLineFilter(LineFilter* filter) { g_lineFilter = filter; }
LineFilter* GetLineFilter() { return g_lineFilter; }

}  // namespace kel
