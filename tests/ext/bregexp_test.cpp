// The regular-expression service on Oniguruma over Shift-JIS text.
#include "ext/bregexp.h"

#include <gtest/gtest.h>
#include <regex.h>

#include <chrono>

#include "fixtures/temp_dir.h"
#include "platform/shared_library.h"
#include "text/cp932.h"

namespace kel::ext {
namespace {

using test::Sj;
using List = std::vector<std::string>;

// Every test gets a service of its own, so the kept expressions, the last result and the raise
// setting do not leak from one test to the next. The helpers convert between UTF-8 and CP932.
class Regex : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    service_ = BuiltinRegexService::Create(&error);
    ASSERT_TRUE(service_) << error;
  }
  // Lists and texts in UTF-8.
  List Match(const char* pattern, const char* subject) {
    return Utf8(service_->Match(Sj(pattern), Sj(subject)));
  }
  List Split(const char* pattern, const char* subject, int limit) {
    return Utf8(service_->Split(Sj(pattern), Sj(subject), limit));
  }
  std::string Subst(const char* pattern, const char* subject) {
    return text::Cp932ToUtf8(RegexSubstWith(Sj(pattern), Sj(subject)));
  }
  // Takes CP932 bytes. Subst returns false both for a bad pattern and when nothing matched; the
  // output is then ignored and the subject returned unchanged.
  std::string RegexSubstWith(const std::string& pattern, const std::string& subject) {
    std::string out;
    return service_->Subst(pattern, subject, out) ? out : subject;
  }
  static List Utf8(const List& cp932) {
    List out;
    for (const auto& s : cp932) out.push_back(text::Cp932ToUtf8(s));
    return out;
  }
  // Gives direct access to the engine for tests of return values, messages and the compile count,
  // with arguments already in CP932.
  TBRegExp& re() { return service_->Engine(); }

  std::unique_ptr<BuiltinRegexService> service_;
};

TEST_F(Regex, MatchGivesTheWholeMatchAndEveryGroup) {
  struct Case {
    const char* pattern;
    const char* subject;
    List expected;
  };
  // An empty list means no match. A group that took no part still keeps its place as an empty
  // string: m/(a)|(b)/ on "b" gives the whole match "b", then "" for the first group and "b" for
  // the second.
  const std::vector<Case> cases = {
      {"m/(\\d+)-(\\d+)/", "第12-345話", {"12-345", "12", "345"}},
      {"/(日本)(語)?/", "日本人", {"日本", "日本", ""}},
      {"m/ソ(.)/", "アソビ", {"ソビ", "ビ"}},
      // No match inside a character: "\\" alone is not the second byte of ソ,
      // and "A" not that of ア (83 41).
      {"m/\\\\/", "ソ表", {}},
      {"m/A/", "アイ", {}},
      {"m/A/i", "アa", {"a"}},
      {"m/^.$/", "語", {"語"}},
      {"m/ab/", "xAB", {}},
      {"m/ab/i", "xAB", {"AB"}},
      {"m/^b/m", "a\r\nb", {"b"}},
      {"m/a.b/", "a\nb", {}},
      {"m/a.b/s", "a\nb", {"a\nb"}},
      {"m/ a b # blanks and a comment\n/x", "ab", {"ab"}},
      {"m/(?<name>x)(y)/", "xy", {"xy", "x", "y"}},
      {"m/[ぁ-ん]+/", "カタカナとひらがな", {"とひらがな"}},
      {"m/(a)|(b)/", "b", {"b", "", "b"}},
      {"m/z/", "abc", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Match(c.pattern, c.subject), c.expected) << c.pattern;
}

TEST_F(Regex, SubstitutionAndTranslation) {
  struct Case {
    const char* pattern;
    const char* subject;
    const char* expected;
  };
  // An empty match is replaced too, and the search then moves on by a whole character: in "xaア"
  // the x becomes one dash, and the empty matches before a, before ア and at the end add three,
  // giving "--a-ア-". In tr a short right side repeats its last character, so abc to x turns
  // "aabbcd" into "xxxxxd"; with d the unpaired b and c are deleted, leaving "xxd".
  const std::vector<Case> cases = {
      {"s/本/ほん/", "日本の本", "日ほんの本"},
      {"s/本/ほん/g", "日本の本", "日ほんのほん"},
      {"s/(\\w+)@(\\w+)/$2 at $1/", "me@home", "home at me"},
      {"s/(a)(b)/\\2\\1${1}$&$0/", "ab", "baaabab"},
      {"s/x/\\$1\\\\\\t/", "x", "$1\\\t"},
      {"s/x/$/", "x", "$"},
      {"s/x/${1/", "x", "${1"},
      {"s/(x)/$9/", "x", ""},
      {"s/a/ソ\\表/", "a", "ソ表"},
      {"s/ア/x/g", "アAアa", "xAxa"},
      {"s/A/x/g", "アAアa", "アxアa"},
      {"s/x*/-/g", "abc", "-a-b-c-"},
      {"s/x*/-/g", "xaア", "--a-ア-"},
      {"s/^/> /gm", "a\nb", "> a\n> b"},
      {"s/b/B/i", "ABC", "ABC"},  // s/// of a text without the pattern: unchanged
      {"s/q/z/", "日本", "日本"},
      {"tr/a-z/A-Z/", "abc日本xyz", "ABC日本XYZ"},
      {"tr/ァ-ン/ぁ-ん/", "カタカナとムミ", "かたかなとむみ"},
      {"tr/abc/x/", "aabbcd", "xxxxxd"},
      {"tr/abc/x/d", "aabbcd", "xxd"},
      {"tr/a-c//d", "abcdabc", "d"},
      {"tr/a-zA-Z/ /cs", "ab, 日本. cd", "ab cd"},
      {"tr/a//c", "ab", "ab"},
      {"tr/a-z//s", "aabbcc", "abc"},
      {"tr/\\-\\\\/_\\//", "a-b\\c", "a_b/c"},
      {"tr/ソ/x/", "ソ\\", "x\\"},
      {"tr/\\\\/x/", "ソ\\", "ソx"},
      {"y/ab/ba/", "abba", "baab"},
  };
  for (const auto& c : cases) EXPECT_EQ(Subst(c.pattern, c.subject), c.expected) << c.pattern;
}

TEST_F(Regex, SplitAsPerlDoes) {
  struct Case {
    const char* pattern;
    const char* subject;
    int limit;
    List expected;
  };
  // Limit 0 drops empty pieces at the end, -1 keeps them, and 2 stops after one cut and leaves the
  // rest whole. Groups of the separator go into the list as well: (-)|(\+) on "1+2" gives "1", ""
  // for the unused group, "+" and "2".
  const std::vector<Case> cases = {
      {"m/,/", "a,b,,c,,", 0, {"a", "b", "", "c"}},
      {"m/,/", "a,b,,c,,", -1, {"a", "b", "", "c", "", ""}},
      {"m/,/", "a,b,c,d", 2, {"a", "b,c,d"}},
      {"/、/", "一、二、三", 32, {"一", "二", "三"}},
      {"m//", "aア語", 0, {"a", "ア", "語"}},
      {"m/ */", "a b  c", 0, {"a", "b", "c"}},
      {"m/,/", ",a", 0, {"", "a"}},
      {"m/(-)/", "1-2", 0, {"1", "-", "2"}},
      {"m/(-)|(\\+)/", "1+2", 0, {"1", "", "+", "2"}},
      {"m/x/", "abc", 0, {"abc"}},
      {"m/x/", "", 0, {}},
      {"m/\\\\/", "ソ\\表", 0, {"ソ", "表"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Split(c.pattern, c.subject, c.limit), c.expected) << c.pattern << " " << c.limit;
}

// Match and Subst give the same visible result for a bad pattern as for no match. Message() tells
// them apart: it holds a short text after an error and is empty when nothing matched.
TEST_F(Regex, BadPatternsFailAndSayWhy) {
  for (const char* bad :
       {"m/(a/", "s/[a/b/", "m/a{2,1}/", "abc", "s/a/b/e", "tr/z-a/x/", "m/x/q", "tr/a/b/g"}) {
    EXPECT_EQ(Match(bad, "abc"), List{}) << bad;
    EXPECT_EQ(Subst(bad, "abc"), "abc") << bad;
    EXPECT_FALSE(re().Subst(Sj(bad), "abc")) << bad;
    EXPECT_FALSE(re().Message().empty()) << bad;
    EXPECT_LT(re().Message().size(), 80u) << bad;
  }
  // The wrong kind of command for the operation.
  EXPECT_FALSE(re().Match("s/a/b/", "a"));
  EXPECT_FALSE(re().Subst("m/a/", "a"));
  EXPECT_FALSE(re().Split("tr/a/b/", "a", 0));
  EXPECT_FALSE(re().Message().empty());
  // Nothing matched is no error.
  EXPECT_FALSE(re().Match("m/z/", "a"));
  EXPECT_EQ(re().Message(), "");
  // With errors raised, the message comes as an exception.
  re().SetRaiseErrors(true);
  EXPECT_THROW(re().Match("m/(a/", "a"), RegexError);
  EXPECT_FALSE(re().Match("m/z/", "a"));
  EXPECT_THROW(re().Count(), RegexError);
}

// The strings belong to the last operation alone. Strings() throws on a bad index even though
// raising was not switched on here.
TEST_F(Regex, CountAndStringsFollowTheLastOperation) {
  EXPECT_EQ(re().Count(), 0);
  EXPECT_THROW(re().Strings(0), RegexError);
  ASSERT_TRUE(re().Match("m/(a)(b)?/", "xa"));
  // The optional second group did not match but still counts: one whole match and two groups make
  // 3.
  EXPECT_EQ(re().Count(), 3);
  EXPECT_EQ(re().Strings(0), "a");
  EXPECT_EQ(re().Strings(2), "");
  try {
    re().Strings(re().Count());
    ADD_FAILURE() << "no exception";
  } catch (const RegexError& e) {
    EXPECT_STREQ(e.what(), "index out of range");
  }
  EXPECT_THROW(re().Strings(-1), RegexError);
  ASSERT_TRUE(re().Split("m/,/", "p,q", 0));
  EXPECT_EQ(re().Count(), 2);
  EXPECT_EQ(re().Strings(1), "q");
  ASSERT_TRUE(re().Subst("s/q/r/", "qq"));
  EXPECT_EQ(re().Result(), "rq");
  // The failed match discards the earlier strings, so the message below is about having none and
  // not about the index.
  EXPECT_FALSE(re().Match("m/(/", "x"));
  try {
    re().Strings(0);
    ADD_FAILURE() << "no exception";
  } catch (const RegexError& e) {
    EXPECT_STREQ(e.what(), "no strings now");
  }
}

TEST_F(Regex, CompiledExpressionsAreReused) {
  // Compilations are compared with this starting value, so any made while the service was set up
  // do not matter.
  const uint64_t before = re().Compilations();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(re().Match("m/a/", "a"));
  EXPECT_EQ(re().Compilations(), before + 1);
  ASSERT_TRUE(re().Subst("s/a/b/", "a"));
  ASSERT_TRUE(re().Match("m/a/", "a"));  // still kept beside the other
  EXPECT_EQ(re().Compilations(), before + 2);
  // A bad pattern is not kept: it is read again and fails again.
  EXPECT_FALSE(re().Match("m/(/", "a"));
  EXPECT_FALSE(re().Match("m/(/", "a"));
  EXPECT_FALSE(re().Message().empty());
  // More patterns than are kept: the least recently used ones go.
  for (size_t i = 0; i < TBRegExp::kCacheSize + 1; ++i)
    re().Match("m/" + std::to_string(i) + "/", "0");
  const uint64_t after = re().Compilations();
  // The newest pattern must still be kept. It also has to match, so "80" must contain the digits
  // of kCacheSize; change both together.
  ASSERT_TRUE(re().Match("m/" + std::to_string(TBRegExp::kCacheSize) + "/", "80"));
  EXPECT_EQ(re().Compilations(), after);
  re().Match("m/0/", "0");
  EXPECT_EQ(re().Compilations(), after + 1);
}

TEST_F(Regex, PathologicalPatternsGiveUp) {
  // Nested repeats over a text that almost matches take exponential time to
  // refute; the retry limits end the search instead.
  const std::string subject = std::string(40, 'a') + "!";
  for (const char* pattern : {"m/^(a+)+$/", "s/(a|aa)+$/x/", "m/^(a|a)*$/"}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RegexSubstWith(pattern, subject), subject) << pattern;
    // Match refuses an s/// command outright, which would prove nothing about the limits, so the
    // same expression is passed in its m// form.
    EXPECT_FALSE(re().Match(pattern[0] == 's' ? "m/(a|aa)+$/" : pattern, subject));
    EXPECT_FALSE(re().Message().empty()) << pattern;
    // The time covers both the substitution and the match of one pattern.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << pattern;
  }
}

// Oniguruma's library exports POSIX regcomp and regexec of its own, with
// another regex_t: loaded privately, they reach no other code.
TEST_F(Regex, TheCLibraryKeepsItsPosixFunctions) {
  EXPECT_NE(service_->LibraryPath().find("libonig"), std::string::npos) << service_->LibraryPath();
  // A null result shows that the library's symbols are not visible to the rest of the process.
  EXPECT_EQ(platform::GlobalSymbol("onig_new"), nullptr);
  // The private copy has its own regcomp; the one every other library gets
  // is the C library's (or, in sanitized builds, the sanitizer's wrapper
  // that calls it).
  auto onig = platform::SharedLibrary::OpenSystem("libonig.so.5", nullptr);
  ASSERT_TRUE(onig);
  for (const char* name : {"regcomp", "regexec"}) {
    void* global = platform::GlobalSymbol(name);
    ASSERT_NE(onig->Symbol(name), nullptr) << name;
    EXPECT_NE(global, onig->Symbol(name)) << name;
    const std::string owner = platform::FileOfAddress(global);
    EXPECT_TRUE(owner.find("libc.so") != std::string::npos ||
                owner.find("libasan") != std::string::npos)
        << name << " comes from " << owner;
  }
  // This regex_t comes from the system header. Were Oniguruma's regcomp to answer the call, it
  // would fill the structure by another layout, so a correct match and mismatch confirm whose
  // functions run.
  regex_t posix;
  ASSERT_EQ(regcomp(&posix, "^a[0-9]+$", REG_EXTENDED | REG_NOSUB), 0);
  EXPECT_EQ(regexec(&posix, "a123", 0, nullptr, 0), 0);
  EXPECT_EQ(regexec(&posix, "b123", 0, nullptr, 0), REG_NOMATCH);
  regfree(&posix);
}

}  // namespace
}  // namespace kel::ext
