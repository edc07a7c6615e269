// The regular-expression service on Oniguruma (Shift-JIS encoding, Perl
// syntax): match, substitute (s/// and tr///) and split by command strings,
// with the results of the last operation kept for Count, Strings and Result.
// Compiled expressions are kept by their command text, so a script or the
// reader's replacement table that uses the same patterns again and again
// compiles each once. Main thread only.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script/regex_service.h"

namespace kel::ext {

class OnigLibrary;
struct CompiledRegex;

class RegexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TBRegExp {
 public:
  // Compiled expressions kept (the most recently used ones): the 64 rules
  // of the reader's replacement table and the script's own.
  static constexpr size_t kCacheSize = 80;
  // Mode of the last successful operation.
  static constexpr int kModeNone = 0;
  static constexpr int kModeMatch = 1;  // match or substitute
  static constexpr int kModeSplit = 2;

  explicit TBRegExp(std::shared_ptr<OnigLibrary> onig);
  ~TBRegExp();
  TBRegExp(const TBRegExp&) = delete;
  TBRegExp& operator=(const TBRegExp&) = delete;

  // pattern "m/.../flags" or "/.../flags": true when it matched.
  bool Match(std::string_view pattern, std::string_view subject);
  // pattern "s/.../.../flags" or "tr/.../.../flags": true when something was
  // replaced (the text in Result).
  bool Subst(std::string_view pattern, std::string_view subject);
  // Perl's split: the pieces between the matches of a match pattern (and
  // the groups of each match), at most limit pieces when limit > 0 (the last
  // keeps the rest), trailing empty pieces dropped when limit is 0.
  bool Split(std::string_view pattern, std::string_view subject, int limit);

  // Match mode: groups + 1; split mode: pieces; else 0 ("no count now" is
  // raised instead when errors are raised).
  int Count() const;
  // Match mode: group index (0 the whole match); split mode: piece index.
  // Raises "index out of range" or "no strings now".
  std::string Strings(int index) const;
  // The text of the last substitution.
  const std::string& Result() const { return result_; }
  // Why the last operation failed (a bad pattern, a retry limit); empty when
  // it succeeded or merely found nothing. At most 79 bytes.
  const std::string& Message() const { return message_; }
  // When on, a failure with a message raises it as RegexError (off in the
  // engine: a bad pattern just fails).
  void SetRaiseErrors(bool on) { raise_ = on; }
  // Expressions compiled so far.
  uint64_t Compilations() const { return compilations_; }
  // Off: every operation compiles its expression anew (measurements of the
  // plain path); on by default.
  void SetKeepCompiled(bool on) { keep_ = on; }

 private:
  // The compiled command, from the cache or compiled now; null with the
  // message set.
  const CompiledRegex* Get(std::string_view pattern);
  bool Failed(std::string message);
  // Searches from start; 1 found (region filled), 0 none, -1 failed.
  int Search(const CompiledRegex& re, std::string_view subject, size_t start);

  std::shared_ptr<OnigLibrary> onig_;
  struct Region;
  std::unique_ptr<Region> region_;
  std::list<std::unique_ptr<CompiledRegex>> cache_;  // most recently used first
  std::unordered_map<std::string_view, std::list<std::unique_ptr<CompiledRegex>>::iterator> index_;
  uint64_t compilations_ = 0;

  int mode_ = kModeNone;
  std::string subject_;
  std::vector<std::pair<int, int>> groups_;  // byte ranges in subject_, -1 when unset
  std::vector<std::string> parts_;
  std::string result_;
  std::string message_;
  bool raise_ = false;
  bool keep_ = true;
};

// The script-facing service (RegexService) over one TBRegExp.
class BuiltinRegexService : public RegexService {
 public:
  // None with the reason when Oniguruma cannot be loaded.
  static std::unique_ptr<BuiltinRegexService> Create(std::string* error);

  std::vector<std::string> Match(std::string_view pattern, std::string_view subject) override;
  bool Subst(std::string_view pattern, std::string_view subject, std::string& out) override;
  std::vector<std::string> Split(std::string_view pattern, std::string_view subject,
                                 int limit) override;

  TBRegExp& Engine() { return *re_; }
  // Where Oniguruma was loaded from.
  std::string LibraryPath() const;

 private:
  explicit BuiltinRegexService(std::shared_ptr<OnigLibrary> onig);
  std::shared_ptr<OnigLibrary> onig_;
  std::unique_ptr<TBRegExp> re_;
};

}  // namespace kel::ext
