// The regular-expression service the reader's replacement table and the
// pattern commands use (Perl-style match, substitute and split over CP932
// text). The extension library installs one in the engine's ScriptServices
// at start-up; until then no pattern matches, and every operation reports
// failure.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kel {

class RegexService {
 public:
  virtual ~RegexService() = default;

  // The whole match followed by each group; empty when nothing matches or the
  // pattern is bad. pattern is a match command ("m/.../" or "/.../").
  virtual std::vector<std::string> Match(std::string_view pattern, std::string_view subject) = 0;
  // pattern is a substitution command ("s/.../.../"). True with the result in
  // out when it matched; false (out untouched) when nothing matched or the
  // pattern is bad.
  virtual bool Subst(std::string_view pattern, std::string_view subject, std::string& out) = 0;
  // The pieces of subject split by pattern, at most limit of them; empty on a
  // bad pattern.
  virtual std::vector<std::string> Split(std::string_view pattern, std::string_view subject,
                                         int limit) = 0;
};

}  // namespace kel
