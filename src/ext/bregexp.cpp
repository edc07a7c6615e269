/*
 * Runs match, substitute, translate and split commands and keeps the outcome of the last one. Each
 * operation clears the message and the mode, fetches the compiled command through Get, and sets
 * the mode again only when it has succeeded; Count and Strings go by that mode. All searches write
 * into one shared region, so offsets are copied out before the next search. An operation that
 * fails with a reason reports it through Failed. BuiltinRegexService wraps one engine and turns
 * its kept results into plain lists.
 */
#include "ext/bregexp.h"

#include <optional>

#include "ext/onig_library.h"
#include "ext/regex_command.h"
#include "ext/regex_translate.h"
#include "text/cp932.h"

namespace kel::ext {

using text::CharLength;

// A parsed command ready to run. A tr command has translation set and regex null; the others have
// it the other way round. The library pointer does not own, so the object must be destroyed while
// the library is still loaded.
struct CompiledRegex {
  std::string text;  // the command string it was made from (the cache key)
  RegexCommand command;
  OnigRegex regex = nullptr;  // match and substitute
  std::optional<Translation> translation;
  int groups = 0;
  const OnigLibrary* onig = nullptr;

  ~CompiledRegex() {
    if (regex) onig->f().Free(regex);
  }
};

// Owns the region that searches fill with group offsets. The 1 given to RegionFree frees the
// region itself along with its arrays.
struct TBRegExp::Region {
  const OnigLibrary& onig;
  OnigRegion* region;
  explicit Region(const OnigLibrary& o) : onig(o), region(o.f().RegionNew()) {}
  ~Region() {
    if (region) onig.f().RegionFree(region, 1);
  }
};

namespace {

const OnigUChar* Bytes(std::string_view s) { return reinterpret_cast<const OnigUChar*>(s.data()); }

OnigOptionType OptionsOf(const RegexFlags& f) {
  OnigOptionType o = ONIG_OPTION_CAPTURE_GROUP;  // plain groups capture beside named ones
  if (f.ignoreCase) o |= ONIG_OPTION_IGNORECASE;
  if (f.extended) o |= ONIG_OPTION_EXTEND;
  if (f.dotAll) o |= ONIG_OPTION_MULTILINE;  // Oniguruma's name for "dot matches newline"
  if (f.multiLine) o |= ONIG_OPTION_NEGATE_SINGLELINE;
  return o;
}

// A two-byte character that would straddle byte 79 is dropped whole, so the message never ends in
// half a character.
std::string Cut(std::string message) {
  // The message buffer of the library's interface holds 80 bytes.
  if (message.size() > 79) message.resize(text::CharBoundaryAtOrBefore(message, 79));
  return message;
}

// The replacement with $&, $0-$9, ${n}, \0-\9 put in, and the escapes \\ \$
// \n \r \t; any other escaped character stands for itself.
void Expand(std::string_view rep, std::string_view subject, const OnigRegion& r, std::string& out) {
  // A group that does not exist or took no part in the match adds nothing.
  auto group = [&](int n) {
    if (n < r.num_regs && r.beg[n] >= 0)
      out.append(
          subject.substr(static_cast<size_t>(r.beg[n]), static_cast<size_t>(r.end[n] - r.beg[n])));
  };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (size_t i = 0; i < rep.size();) {
    const size_t len = CharLength(rep, i);
    const char c = rep[i];
    // Two-byte characters go through whole before the tests below, because the second byte in
    // Shift-JIS can have the same value as a backslash.
    if (len == 2) {
      out.append(rep.substr(i, 2));
      i += 2;
      continue;
    }
    if (c == '\\' && i + 1 < rep.size()) {
      const char e = rep[i + 1];
      // Three bytes are used up here: the backslash and both bytes of the character.
      if (CharLength(rep, i + 1) == 2) {
        out.append(rep.substr(i + 1, 2));
        i += 3;
        continue;
      }
      // Only one digit is taken, so \12 is group 1 followed by a plain 2; ${12} is the way to
      // reach group 12.
      if (isDigit(e)) {
        group(e - '0');
      } else if (e == 'n') {
        out.push_back('\n');
      } else if (e == 'r') {
        out.push_back('\r');
      } else if (e == 't') {
        out.push_back('\t');
      } else {
        out.push_back(e);
      }
      i += 2;
      continue;
    }
    if (c == '$' && i + 1 < rep.size()) {
      const char e = rep[i + 1];
      if (e == '&') {
        group(0);
        i += 2;
        continue;
      }
      if (isDigit(e)) {
        group(e - '0');
        i += 2;
        continue;
      }
      if (e == '{') {
        size_t j = i + 2;
        int n = 0;
        while (j < rep.size() && isDigit(rep[j]) && n < 1000) n = n * 10 + (rep[j++] - '0');
        // The limit on n above is tested before each digit, so n cannot pass 9999 or overflow.
        // Without a digit or the closing brace nothing is used up, and the $ is copied below as a
        // plain character.
        if (j > i + 2 && j < rep.size() && rep[j] == '}') {
          group(n);
          i = j + 1;
          continue;
        }
      }
    }
    out.push_back(c);
    ++i;
  }
}

}  // namespace

// onig_ is declared before region_, so it is already set when the Region is made from it.
TBRegExp::TBRegExp(std::shared_ptr<OnigLibrary> onig)
    : onig_(std::move(onig)), region_(std::make_unique<Region>(*onig_)) {}

TBRegExp::~TBRegExp() {
  // The expressions go before the library they came from.
  index_.clear();
  cache_.clear();
  region_.reset();
}

// Returns false so that callers can return its result directly. The message is stored before the
// throw, so Message() holds it either way.
bool TBRegExp::Failed(std::string message) {
  message_ = Cut(std::move(message));
  if (raise_ && !message_.empty()) throw RegexError(message_);
  return false;
}

const CompiledRegex* TBRegExp::Get(std::string_view pattern) {
  if (!keep_) {
    // The index goes first because its keys are views into the text held by the cache entries. The
    // entry made afterwards stays until the next call, as the caller still uses it.
    index_.clear();
    cache_.clear();
  }
  if (auto it = index_.find(pattern); it != index_.end()) {
    // Moving a list node to the front leaves its iterator valid, so the index needs no update.
    cache_.splice(cache_.begin(), cache_, it->second);
    return cache_.front().get();
  }
  std::string why;
  std::optional<RegexCommand> command = ParseRegexCommand(pattern, &why);
  if (!command) {
    Failed(why);
    return nullptr;
  }
  auto re = std::make_unique<CompiledRegex>();
  re->text.assign(pattern);
  re->onig = onig_.get();
  if (command->op == RegexOp::kTrans) {
    re->translation = Translation::Make(*command, &why);
    if (!re->translation) {
      Failed(why);
      return nullptr;
    }
  } else {
    OnigErrorInfo info{};
    const std::string& p = command->pattern;
    const int r = onig_->f().New(&re->regex, Bytes(p), Bytes(p) + p.size(),
                                 OptionsOf(command->flags), onig_->Sjis(), onig_->PerlNG(), &info);
    if (r != ONIG_NORMAL) {
      // Cleared so that the destructor does not hand the result of a failed compile to Free.
      re->regex = nullptr;
      Failed(onig_->ErrorText(r, &info));
      return nullptr;
    }
    re->groups = onig_->f().NumberOfCaptures(re->regex);
  }
  re->command = std::move(*command);
  // Reached only by commands that parsed and compiled; a bad one is not kept and is tried afresh
  // each time.
  ++compilations_;
  if (cache_.size() >= kCacheSize) {
    // The least recently used entry makes room. It leaves the index while it still exists, since
    // the key is a view into its text.
    index_.erase(cache_.back()->text);
    cache_.pop_back();
  }
  cache_.push_front(std::move(re));
  index_.emplace(cache_.front()->text, cache_.begin());
  return cache_.front().get();
}

// The library gets the whole subject and a start offset instead of a cut-off piece, so look-behind
// and anchors see what comes before, and offsets count from the subject's first byte.
int TBRegExp::Search(const CompiledRegex& re, std::string_view subject, size_t start) {
  const OnigUChar* s = Bytes(subject);
  const OnigUChar* end = s + subject.size();
  const int r =
      onig_->f().Search(re.regex, s, end, s + start, end, region_->region, ONIG_OPTION_NONE);
  if (r >= 0) return 1;
  if (r == ONIG_MISMATCH) return 0;
  Failed(onig_->ErrorText(r));
  return -1;
}

bool TBRegExp::Match(std::string_view pattern, std::string_view subject) {
  message_.clear();
  mode_ = kModeNone;
  const CompiledRegex* re = Get(pattern);
  if (!re) return false;
  if (re->command.op != RegexOp::kMatch) return Failed("a match pattern is m/.../ or /.../");
  if (Search(*re, subject, 0) != 1) return false;
  const OnigRegion& r = *region_->region;
  groups_.clear();
  // A pattern with 2 groups gives 3 entries, the whole match first. Groups the region does not
  // list are stored as -1, like unset ones.
  for (int g = 0; g <= re->groups; ++g)
    groups_.emplace_back(g < r.num_regs ? r.beg[g] : -1, g < r.num_regs ? r.end[g] : -1);
  // Kept as a copy because Strings cuts the groups out of it later, when the caller's text may be
  // gone.
  subject_.assign(subject);
  mode_ = kModeMatch;
  return true;
}

bool TBRegExp::Subst(std::string_view pattern, std::string_view subject) {
  message_.clear();
  mode_ = kModeNone;
  const CompiledRegex* re = Get(pattern);
  if (!re) return false;
  if (re->command.op == RegexOp::kMatch)
    return Failed("a substitution is s/.../.../ or tr/.../.../");
  std::string out;
  size_t count = 0;
  if (re->translation) {
    count = re->translation->Apply(subject, out);
    // A translation has no groups, so Count gives 0 after a successful one.
    groups_.clear();
  } else {
    const OnigRegion& r = *region_->region;
    size_t copied = 0;  // subject bytes before this are in out
    size_t from = 0;
    while (from <= subject.size()) {
      const int found = Search(*re, subject, from);
      if (found < 0) return false;
      if (found == 0) break;
      const auto b = static_cast<size_t>(r.beg[0]);
      const auto e = static_cast<size_t>(r.end[0]);
      out.append(subject.substr(copied, b - copied));
      Expand(re->command.replacement, subject, r, out);
      copied = e;
      ++count;
      groups_.clear();
      for (int g = 0; g <= re->groups; ++g)
        groups_.emplace_back(g < r.num_regs ? r.beg[g] : -1, g < r.num_regs ? r.end[g] : -1);
      if (!re->command.flags.global) break;
      if (e > b) {
        from = e;
        continue;
      }
      // An empty match: the character after it goes through unchanged.
      if (b >= subject.size()) break;
      const size_t len = CharLength(subject, b);
      out.append(subject.substr(b, len));
      copied = from = b + len;
    }
    out.append(subject.substr(copied));
  }
  // With nothing replaced the mode stays kModeNone and Result still holds an earlier text, so it
  // is to be read only after true.
  if (count == 0) return false;
  result_ = std::move(out);
  subject_.assign(subject);
  mode_ = kModeMatch;
  return true;
}

bool TBRegExp::Split(std::string_view pattern, std::string_view subject, int limit) {
  message_.clear();
  mode_ = kModeNone;
  const CompiledRegex* re = Get(pattern);
  if (!re) return false;
  if (re->command.op != RegexOp::kMatch) return Failed("a split pattern is m/.../ or /.../");
  std::vector<std::string> parts;
  // An empty subject succeeds with no pieces, not with one empty piece.
  if (!subject.empty()) {
    const OnigRegion& r = *region_->region;
    size_t field = 0;  // start of the piece being cut
    size_t from = 0;
    // Starts at 1 for the rest that is added after the loop, so a limit of 3 allows two cuts.
    int pieces = 1;
    while (from <= subject.size() && (limit <= 0 || pieces < limit)) {
      const int found = Search(*re, subject, from);
      if (found < 0) return false;
      if (found == 0) break;
      const auto b = static_cast<size_t>(r.beg[0]);
      const auto e = static_cast<size_t>(r.end[0]);
      if (e == b) {
        // An empty match splits between characters, never at a piece's start
        // or at the end.
        if (b >= subject.size()) break;
        // Splitting "abc" on an empty pattern passes over the match at 0, cuts at 1 and 2 and
        // stops at 3, which gives a, b and c.
        if (b == field) {
          from = b + CharLength(subject, b);
          continue;
        }
      }
      parts.emplace_back(subject.substr(field, b - field));
      // Groups are added to the list but do not count towards limit: /(,)/ on "a,b" gives a, the
      // comma and b, with pieces at 2. An unset group adds an empty string, so the positions stay
      // regular.
      for (int g = 1; g <= re->groups; ++g) {
        const bool set = g < r.num_regs && r.beg[g] >= 0;
        parts.emplace_back(set ? subject.substr(static_cast<size_t>(r.beg[g]),
                                                static_cast<size_t>(r.end[g] - r.beg[g]))
                               : std::string_view());
      }
      ++pieces;
      field = e;
      // After an empty match the search moves on by one character, or it would find the same spot
      // again.
      from = e > b ? e : b + CharLength(subject, b);
    }
    parts.emplace_back(subject.substr(field));
    // "a,," split at commas gives just a when limit is 0; a negative limit keeps the two empty
    // pieces after it.
    if (limit == 0)
      while (!parts.empty() && parts.back().empty()) parts.pop_back();
  }
  parts_ = std::move(parts);
  mode_ = kModeSplit;
  return true;
}

int TBRegExp::Count() const {
  switch (mode_) {
    case kModeMatch:
      return static_cast<int>(groups_.size());
    case kModeSplit:
      return static_cast<int>(parts_.size());
    default:
      if (raise_) throw RegexError("no count now");
      return 0;
  }
}

// Throws whatever SetRaiseErrors was given. The mode is tested first, so the call to Count cannot
// throw here.
std::string TBRegExp::Strings(int index) const {
  if (mode_ == kModeNone) throw RegexError("no strings now");
  if (index < 0 || index >= Count()) throw RegexError("index out of range");
  if (mode_ == kModeSplit) return parts_[static_cast<size_t>(index)];
  const auto [b, e] = groups_[static_cast<size_t>(index)];
  // An unset group and a group that matched nothing both come back as an empty string.
  if (b < 0) return {};
  return subject_.substr(static_cast<size_t>(b), static_cast<size_t>(e - b));
}

// ---- The script-facing service ----

std::unique_ptr<BuiltinRegexService> BuiltinRegexService::Create(std::string* error) {
  std::shared_ptr<OnigLibrary> onig = OnigLibrary::Load(error);
  if (!onig) return nullptr;
  // The constructor is private, which std::make_unique could not call.
  return std::unique_ptr<BuiltinRegexService>(new BuiltinRegexService(std::move(onig)));
}

// onig_ is declared before re_, so the engine is built from the member after the argument has been
// moved into it.
BuiltinRegexService::BuiltinRegexService(std::shared_ptr<OnigLibrary> onig)
    : onig_(std::move(onig)), re_(std::make_unique<TBRegExp>(onig_)) {}

std::string BuiltinRegexService::LibraryPath() const { return onig_->Path(); }

// An empty list means no match or a failed pattern, as a match gives at least the whole matched
// text.
std::vector<std::string> BuiltinRegexService::Match(std::string_view pattern,
                                                    std::string_view subject) {
  std::vector<std::string> list;
  if (!re_->Match(pattern, subject)) return list;
  for (int i = 0; i < re_->Count(); ++i) list.push_back(re_->Strings(i));
  return list;
}

// out is left as it was when this returns false.
bool BuiltinRegexService::Subst(std::string_view pattern, std::string_view subject,
                                std::string& out) {
  if (!re_->Subst(pattern, subject)) return false;
  out = re_->Result();
  return true;
}

// An empty list can mean a failed pattern as well as a split that left no pieces.
std::vector<std::string> BuiltinRegexService::Split(std::string_view pattern,
                                                    std::string_view subject, int limit) {
  std::vector<std::string> list;
  if (!re_->Split(pattern, subject, limit)) return list;
  for (int i = 0; i < re_->Count(); ++i) list.push_back(re_->Strings(i));
  return list;
}

}  // namespace kel::ext
