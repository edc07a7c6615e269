/*
 * Loads small scripts from a temporary script folder and checks what the reader makes of them.
 * Loading strips comments, pulls included files into one list of lines and collects the labels; a
 * jump or a line move then picks the current line, which passes through the line filter,
 * replacements, macros and prefixes before commands are cut from it. Errors do not throw but show
 * in the log of the shared context, so tests look at its flag and its first line as well as at
 * return values. The last test saves a position with its tables and restores it in a second
 * reader.
 */
#include "script/reader.h"

#include <gtest/gtest.h>

#include "fixtures/hex_bytes.h"
#include "platform/false_warnings.h"
#include "script/error_log.h"
#include "script/line_filter.h"
#include "script/regex_service.h"
#include "script/script_fixture.h"
#include "script/value.h"
#include "text/split.h"

namespace kel {
namespace {

using test::ScriptFolder;
using test::Sj;
using List = std::vector<std::string>;

TEST(Reader, CommentsAreRemovedAndLinesKept) {
  ScriptFolder f;
  f.Raw("a.s",
        "@@a\r\n"
        "\\m,\"x//y\"\r\n"          // quotes do not protect "//"
        "one /* two\r\n"
        "three */ four\r\n"
        "/* x // y */ z\r\n"        // the line comment cuts the closer off
        "still in comment\r\n"
        "end */ after\n"
        "stray */ closer\r"
        "last");
  TKelReader r(f.context);
  ASSERT_TRUE(r.LoadScript("a.s", false));
  EXPECT_EQ(r.Lines(), (List{"@@a", "\\m,\"x", "one ", " four", "", "", " after", "stray  closer",
                             "last"}));
}

TEST(Reader, LabelsAreTrimmedLowerCasedAndFirstWins) {
  ScriptFolder f;
  f.Script("a.s",
           "@@\n"
           "@@Start  // note\n"
           "\\x\n"
           "  @@!Raw\n"
           "@@start\n");
  TKelReader r(f.context);
  ASSERT_TRUE(r.LoadScript("a.s", false));
  // The bare "@@" is no label, but the second "@@start" is still listed. A lookup returns the
  // first match, so the duplicate can never be reached by name.
  ASSERT_EQ(r.Labels().size(), 3u);
  EXPECT_EQ(r.Labels()[0].Name, "@@start");
  EXPECT_EQ(r.Labels()[0].LineIndex, 1);
  EXPECT_FALSE(r.Labels()[0].Raw);
  EXPECT_TRUE(r.Labels()[1].Raw);
  EXPECT_EQ(r.FindLabel("@@START"), 0);
  EXPECT_EQ(r.FindLabel("@@"), -1);
  EXPECT_EQ(r.FileOfLabel("@@!raw"), "a.s");
  EXPECT_EQ(r.FileOfLabel("@@none"), "");
  EXPECT_FALSE(r.JumpToLabel("@@none", 1, 0));
}

TEST(Reader, IncludesNestAndKeepTheirOwnLineNumbers) {
  ScriptFolder f;
  f.Script("main.s", "@@top\n@@@inc\\one.s\n\\after\n@@@missing.s\n@@@\n\\end\n");
  f.Script("inc/one.s", "\\one\n@@inlabel\n@@@two.s\n");
  f.Script("two.s", "\\two\n");
  TKelReader r(f.context);
  ASSERT_TRUE(r.LoadScript("main.s", false));
  // The included lines take the place of the include line. "two.s" is found from the script folder
  // although "inc\one.s" names it, and the missing file and the empty name each vanish without
  // leaving a line.
  EXPECT_EQ(r.Lines(), (List{"@@top", "\\one", "@@inlabel", "\\two", "\\after", "\\end"}));
  ASSERT_EQ(r.Labels().size(), 2u);
  EXPECT_EQ(r.Labels()[1].FileName, "inc\\one.s");
  EXPECT_EQ(r.Labels()[1].LineInFile, 1);
  EXPECT_EQ(r.Labels()[1].LineIndex, 2);
  // A missing include is no error, unlike the cycles and the too deep chain tested below.
  EXPECT_FALSE(f.context.log.Flag());
}

TEST(Reader, IncludeCyclesAreRefusedWithAMessage) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    size_t lines;
  } cases[] = {
      {"self", {{"a.s", "\\a\n@@@A.S\n\\b\n"}}, 2},
      {"mutual", {{"a.s", "\\a\n@@@b.s\n"}, {"b.s", "\\b\n@@@a.s\n"}}, 2},
  };
  for (const auto& c : cases) {
    ScriptFolder f;
    for (const auto& [n, t] : c.files) f.Script(n, t);
    TKelReader r(f.context);
    // Only the include that closes the cycle is dropped; the load succeeds and goes on with the
    // next line, so "self" still gets "\b". File names are compared without case, or "A.S" would
    // not be seen as "a.s".
    EXPECT_TRUE(r.LoadScript("a.s", false)) << c.name;
    EXPECT_EQ(r.Lines().size(), c.lines) << c.name;
    EXPECT_TRUE(f.context.log.Flag()) << c.name;
    ASSERT_FALSE(f.context.log.Lines().empty()) << c.name;
    EXPECT_NE(f.context.log.Lines()[0].find(Sj("インクルードが循環しています")), std::string::npos);
  }
}

TEST(Reader, IncludeChainDeeperThanTheLimitStops) {
  ScriptFolder f;
  const int n = TKelReader::kMaxIncludeDepth + 4;
  KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
  for (int i = 0; i < n; ++i)
    f.Script("f" + std::to_string(i) + ".s",
             "\\l" + std::to_string(i) + "\n@@@f" + std::to_string(i + 1) + ".s\n");
  KEL_GCC12_FALSE_WARNING_END
  TKelReader r(f.context);
  ASSERT_TRUE(r.LoadScript("f0.s", false));
  // The main file is depth 0, so f0 up to f<kMaxIncludeDepth> are read, each giving one line. The
  // chain is four files longer than the limit so that it surely runs past it.
  EXPECT_EQ(r.Lines().size(), static_cast<size_t>(TKelReader::kMaxIncludeDepth + 1));
  EXPECT_TRUE(f.context.log.Flag());
}

// A script holds at most kMaxScriptBytes with its includes, each line counted
// with its record (text::kLineRecordBytes), so that a small file cannot make the engine hold a lot: one
// file of empty lines (a line record costs more than its two bytes), or one
// include named again and again (before, every copy was held: a thousand
// names of a 64 MiB file took all the machine's memory).
TEST(Reader, AScriptHoldingMoreThanTheLimitIsRefused) {
  constexpr uint64_t kLimit = TKelReader::kMaxScriptBytes, kLine = text::kLineRecordBytes;
  std::string empties;  // an include of 64Ki empty lines
  for (int i = 0; i < (1 << 16); ++i) empties += "\r\n";
  const uint64_t perInclude = empties.size() + (1 << 16) * kLine;
  // Rounding down and the 4096 bytes set aside can leave room for one more include, so the refused
  // case uses fit + 2. That is past the limit for certain, as one include is at least 131072
  // bytes.
  const int fit = static_cast<int>((kLimit - 4096) / perInclude);  // the main file's share aside
  const auto includes = [](int n) {
    std::string s = "@@top\r\n";
    for (int i = 0; i < n; ++i) s += "@@@inc.s\r\n";
    return s + "\\end\r\n";
  };
  // Both loops stop at the first size whose cost passes the limit. An empty CRLF line costs 2 +
  // kLine and a lone CR costs 1 + kLine, which is why the second file needs more lines to be
  // refused.
  std::string emptyLines, crLines;
  while (emptyLines.size() / 2 * (2 + kLine) <= kLimit) emptyLines += "\r\n";
  while (crLines.size() * (1 + kLine) <= kLimit) crLines += '\r';  // CR alone ends a line too
  struct {
    const char* what;
    std::string main;
    bool loads;
  } cases[] = {
      {"includes within the limit", includes(fit), true},
      {"copies of the include past the limit", includes(fit + 2), false},
      {"a file of empty lines", emptyLines, false},
      {"a file of CR line ends", crLines, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptFolder f;
    f.Raw("main.s", c.main);
    f.Raw("inc.s", empties);
    TKelReader r(f.context);
    ASSERT_EQ(r.LoadScript("main.s", false), c.loads);
    EXPECT_EQ(f.context.log.Flag(), !c.loads);
    if (c.loads) {
      // The two extra lines are "@@top" and "\end"; each include adds its 65536 empty lines and
      // its own line disappears.
      EXPECT_EQ(r.Lines().size(), 2 + static_cast<size_t>(fit) * (1 << 16));
      continue;
    }
    // Nothing of a refused script stays, not even the includes that still fitted.
    EXPECT_TRUE(r.Lines().empty());
    EXPECT_TRUE(r.Labels().empty());
    ASSERT_FALSE(f.context.log.Lines().empty());
    EXPECT_NE(f.context.log.Lines()[0].find(Sj("ファイルが大きすぎます:")), std::string::npos);
    // The refused load is not taken for the loaded script.
    EXPECT_FALSE(r.LoadScript("main.s", false));
  }
  // Loading bytes is bound alike.
  ScriptFolder f;
  TKelReader r(f.context);
  r.LoadScriptBytes("big.s", emptyLines);
  EXPECT_TRUE(r.Lines().empty());
  EXPECT_TRUE(f.context.log.Flag());
}

TEST(Reader, FailedLoadKeepsTheNameButANonForcedLoadRetries) {
  ScriptFolder f;
  f.Script("a.s", "@@a\n\\x\n");
  TKelReader r(f.context);
  ASSERT_TRUE(r.LoadScript("a.s", false));
  // The failed load empties the lines but leaves the old name, so the name alone does not tell
  // whether a script is loaded.
  EXPECT_FALSE(r.LoadScript("b.s", false));
  EXPECT_EQ(r.ScriptName(), "a.s");
  EXPECT_TRUE(r.Lines().empty());
  EXPECT_EQ(r.ReadCommand(), "");
  // The name matches but nothing is loaded: it must load again.
  EXPECT_TRUE(r.LoadScript("A.s", false));
  EXPECT_EQ(r.Lines().size(), 2u);
  // A loaded name without force changes nothing.
  f.Script("a.s", "@@a\n\\changed\n\\more\n");
  // The file now has three lines, yet the count stays at two: a loaded name is not read again
  // until force is true.
  EXPECT_TRUE(r.LoadScript("a.s", false));
  EXPECT_EQ(r.Lines().size(), 2u);
  EXPECT_TRUE(r.LoadScript("a.s", true));
  EXPECT_EQ(r.Lines().size(), 3u);
}

TEST(Reader, ReadCommandSplitsAtTopLevelBackslashes) {
  ScriptFolder f;
  f.Raw("a.s",
        "@@a\n"
        "\\a,1 \\b,2\n"
        "\n"
        "text \\c\n"
        "\\m,\"q\\uoted\ttab\"\\d\n"
        "\\btn,{\\jmp,@@x}\\e\n");
  TKelReader r(f.context);
  ASSERT_TRUE(r.LoadScript("a.s", false));
  // Offset 1 starts below the label; with 0 the first command read would be "@@a" itself.
  ASSERT_TRUE(r.JumpToLabel("@@a", 1, 0));
  List got;
  for (int i = 0; i < 9; ++i) got.push_back(r.ReadCommand());
  // Quotes and braces hide a backslash from the split, and a tab is dropped even inside quotes. An
  // empty line gives one empty command, and a line that starts with text is returned whole. The
  // ninth read is already past the end, so an empty result does not by itself mean the end.
  EXPECT_EQ(got, (List{"\\a,1 ", "\\b,2", "", "text \\c", "\\m,\"q\\uotedtab\"", "\\d",
                       "\\btn,{\\jmp,@@x}", "\\e", ""}));
  // Past the end: empty texts, the last line stays current.
  EXPECT_EQ(r.ReadCommand(), "");
  EXPECT_EQ(r.CurrentLine(), 5);
}

TEST(Reader, JumpToALabelOnTheLastLineLandsAtTheEnd) {
  ScriptFolder f;
  f.Script("a.s", "@@a\n\\x\n@@end");
  TKelReader r(f.context);
  ASSERT_TRUE(r.LoadScript("a.s", false));
  EXPECT_TRUE(r.JumpToLabel("@@end", 1, 0));
  EXPECT_EQ(r.CurrentLabel(), "@@end");
  EXPECT_EQ(r.ReadCommand(), "");
  EXPECT_EQ(r.CurrentLine(), 2);
  // Further past the end is still a failure.
  EXPECT_FALSE(r.JumpToLabel("@@end", 2, 0));
  EXPECT_FALSE(r.JumpToLabel("@@a", -5, 0));
}

TEST(Reader, ReadingALabelLineMakesItCurrent) {
  ScriptFolder f;
  f.Script("a.s", "@@a\n\\x\n@@B\n\\y\n");
  TKelReader r(f.context);
  ASSERT_TRUE(r.LoadScript("a.s", false));
  ASSERT_TRUE(r.JumpToLabel("@@a", 1, 0));
  EXPECT_EQ(r.ReadCommand(), "\\x");
  EXPECT_EQ(r.ReadCommand(), "@@B");
  EXPECT_EQ(r.CurrentLabel(), "@@b");
  // The offset counts from the label line itself, so it is 0 on "@@B" and 1 on the line below.
  EXPECT_EQ(r.LabelOffset(), 0);
  EXPECT_EQ(r.ReadCommand(), "\\y");
  EXPECT_EQ(r.LabelOffset(), 1);
  EXPECT_EQ(r.LinesSinceLabel(), 1);
}

TEST(Reader, PositionTextNamesTheLineInItsFile) {
  ScriptFolder f;
  f.Script("s.s", "\n\n\n\n\n\n\n\n\n@@x\n\\1\n\\2\n\\abcdefg\n");
  TKelReader r(f.context);
  EXPECT_EQ(r.PositionText(), "EOF");
  ASSERT_TRUE(r.LoadScript("s.s", false));
  ASSERT_TRUE(r.JumpToLabel("@@x", 3, 5));
  EXPECT_EQ(r.PositionText(), Sj("s.s @@x(13行,5桁)"));
}

TEST(Reader, PrefixesAndMacros) {
  ScriptFolder f;
  f.Script("a.s", "@@a\nHello\n@@x\n\\cmd\n\n a %%%3b%%%12\n/c\n");
  TKelReader r(f.context);
  ASSERT_TRUE(r.LoadScript("a.s", false));
  r.SetTextLinePrefix("\\m,");
  r.SetEmptyLinePrefix("\\e");
  List got;
  ASSERT_TRUE(r.GotoLine(0, 0));
  for (size_t i = 0; i < r.Lines().size(); ++i) {
    got.push_back(r.LineText());
    r.NextLine();
  }
  // Only "Hello" gets the text prefix; lines starting with "@", a backslash, "/" or a space get
  // none. "%%%12" is read as macro 1 followed by "2", although a macro 12 exists, so with both
  // macros empty " a b2" remains.
  EXPECT_EQ(got, (List{"@@a", "\\m,Hello", "@@x", "\\cmd", "\\e", " a b2", "/c"}));
  EXPECT_TRUE(r.SetMacro(3, "M"));
  // The macros are numbered 0 to 15.
  EXPECT_FALSE(r.SetMacro(16, "M"));
  ASSERT_TRUE(r.GotoLine(5, 0));
  EXPECT_EQ(r.LineText(), " a Mb2");
  // Prefixes keep at most 127 bytes.
  r.SetTextLinePrefix(std::string(300, 'p'));
  // The save block gives a prefix 128 bytes with its length in the first, so 127 is the most that
  // can be stored.
  EXPECT_EQ(r.TextLinePrefix().size(), 127u);
}

TEST(Reader, ReplacementRulesApplyLongestFirstIgnoringCase) {
  ScriptFolder f;
  f.Script("a.s", "@@a\nABCD\n@@!raw\nabcd\n");
  for (bool shortFirst : {true, false}) {
    TKelReader r(f.context);
    ASSERT_TRUE(r.LoadScript("a.s", false));
    if (shortFirst) {
      ASSERT_TRUE(r.AddReplacement("ab", "1", 0));
      ASSERT_TRUE(r.AddReplacement("abc", "2", 0));
    } else {
      ASSERT_TRUE(r.AddReplacement("abc", "2", 0));
      ASSERT_TRUE(r.AddReplacement("ab", "1", 0));
    }
    // The table is kept ordered by length whatever the order of adding. With "ab" tried first,
    // "ABCD" would become "1CD" and "abc" could never match.
    EXPECT_EQ(r.Replacement(0).Search, "abc");
    List entered;
    r.OnLineEntered = [&](const std::string& key, int32_t off) {
      entered.push_back(key + ":" + std::to_string(off));
    };
    ASSERT_TRUE(r.JumpToLabel("@@a", 1, 0));
    EXPECT_EQ(r.LineText(), "2D");
    // A raw label's lines keep their text and are not reported.
    ASSERT_TRUE(r.JumpToLabel("@@!raw", 1, 0));
    EXPECT_EQ(r.LineText(), "abcd");
    // The key is the file name joined to the label, followed by the offset. The jump to the raw
    // label adds no second entry.
    EXPECT_EQ(entered, (List{"a.s@@a:1"}));
  }
}

// Replacements and macros that would make a line longer than kMaxTextBytes
// report it and leave an empty line, without building the long one.
TEST(Reader, ALineThatWouldGrowPastTheLimitIsReportedAndEmpty) {
  ScriptFolder f;
  f.Script("a.s", "@@a\n" + std::string(17, 'a') + "\n%%%1%%%1\nshort a\n");
  const std::string mib(size_t{1} << 20, 'x');
  TKelReader r(f.context);
  ASSERT_TRUE(r.LoadScript("a.s", false));
  ASSERT_TRUE(r.AddReplacement("a", mib, 0));
  ASSERT_TRUE(r.SetMacro(1, std::string(kMaxTextBytes / 2 + 1, 'm')));
  for (int32_t line : {1, 2}) {
    SCOPED_TRACE(line);
    // Flag and log outlast a line, so both are reset here; otherwise the second pass would see the
    // first one's message.
    f.context.log.SetFlag(false);
    f.context.log.Clear();
    ASSERT_TRUE(r.GotoLine(line, 0));
    EXPECT_EQ(r.LineText(), "");
    EXPECT_TRUE(f.context.log.Flag());
    ASSERT_EQ(f.context.log.Lines().size(), 1u);
    EXPECT_EQ(f.context.log.Lines()[0].rfind("[ERROR]:" + Sj("文字列が長すぎます："), 0), 0u);
  }
  f.context.log.SetFlag(false);
  f.context.log.Clear();
  ASSERT_TRUE(r.GotoLine(3, 0));
  // One replacement gives 6 bytes plus 1 MiB, which fits: the limit is on the resulting line, not
  // on the rule.
  EXPECT_EQ(r.LineText(), "short " + mib);
  EXPECT_FALSE(f.context.log.Flag());
}

TEST(Reader, ReplacementTableMaintenance) {
  ScriptFolder f;
  TKelReader r(f.context);
  EXPECT_TRUE(r.AddReplacement("x", "1", 0));
  EXPECT_TRUE(r.AddReplacement("X", "2", 0));  // same search: overwritten in place
  EXPECT_EQ(r.Replacement(0).Replacement, "2");
  EXPECT_TRUE(r.AddReplacement("long", "3", 1));
  // The longer search moves in front of the existing one, so a slot number is not a lasting handle
  // to a rule.
  EXPECT_EQ(r.Replacement(0).Search, "long");
  EXPECT_EQ(r.Replacement(0).Mode, 1);  // the mode moves with its texts
  EXPECT_TRUE(r.RemoveReplacement("LONG"));
  EXPECT_FALSE(r.RemoveReplacement("long"));
  // Removal closes the gap, and the search reads "X" rather than "x" because overwriting took the
  // new spelling too.
  EXPECT_EQ(r.Replacement(0).Search, "X");
  EXPECT_FALSE(r.SetReplacement(64, "a", 0, "b"));
  EXPECT_FALSE(r.SetReplacement(-1, "a", 0, "b"));
  // "X" still holds one slot, so 63 more rules fill all 64 and the next new one is refused.
  KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
  for (int i = 0; i < 63; ++i) ASSERT_TRUE(r.AddReplacement("k" + std::to_string(i), "", 0));
  KEL_GCC12_FALSE_WARNING_END
  EXPECT_FALSE(r.AddReplacement("full", "", 0));
  r.SetReplaceEnabled(false);
  r.SetTextLinePrefix("p");
  // Clearing also switches replacing back on and empties the text-line prefix, so settings made
  // before it are lost.
  r.ClearReplacements();
  EXPECT_TRUE(r.ReplaceEnabled());
  EXPECT_EQ(r.TextLinePrefix(), "");
  EXPECT_EQ(r.Replacement(0).Search, "");
}

// A stand-in regular-expression service: "m/X/" matches when the subject
// contains X; "s/X/Y/" replaces the first X; split cuts at X.
class FakeRegex : public RegexService {
 public:
  // Returns the text between slash n and the next one, counted from 0: for "s/X/Y/", 0 gives "X"
  // and 1 gives "Y". The pattern must have at least n + 2 slashes.
  static std::string Part(std::string_view p, int n) {
    size_t a = p.find('/');
    for (int i = 0; i < n; ++i) a = p.find('/', a + 1);
    size_t b = p.find('/', a + 1);
    return std::string(p.substr(a + 1, b - a - 1));
  }
  std::vector<std::string> Match(std::string_view p, std::string_view s) override {
    std::string x = Part(p, 0);
    if (s.find(x) == std::string_view::npos) return {};
    return {x};
  }
  // On false, out is left as it was, so the caller must go on using the subject.
  bool Subst(std::string_view p, std::string_view s, std::string& out) override {
    std::string x = Part(p, 0);
    size_t at = s.find(x);
    if (at == std::string_view::npos) return false;
    out = std::string(s.substr(0, at)) + Part(p, 1) + std::string(s.substr(at + x.size()));
    return true;
  }
  std::vector<std::string> Split(std::string_view p, std::string_view s, int limit) override {
    std::string x = Part(p, 0);
    std::vector<std::string> out;
    size_t start = 0;
    // The limit is tested before the search and leaves room for the last piece, which takes the
    // rest: "QaXbXc" with limit 2 gives "Qa" and "bXc".
    for (size_t at; static_cast<int>(out.size()) + 1 < limit &&
                    (at = s.find(x, start)) != std::string_view::npos;
         start = at + x.size())
      out.emplace_back(s.substr(start, at - start));
    out.emplace_back(s.substr(start));
    return out;
  }
};

class UpperFilter : public LineFilter {
 public:
  std::string Replace(std::string_view line) override {
    std::string s(line);
    // Only "q" changes, so a "Q" in the result proves the filter ran, even when no
    // regular-expression service is set.
    for (char& c : s)
      if (c == 'q') c = 'Q';
    return s;
  }
};

TEST(Reader, RegexModesNeedTheServiceAndFilterRunsFirst) {
  ScriptFolder f;
  f.Script("a.s", "@@a\nqaXbXc\n");
  struct Case {
    uint8_t mode;
    std::string search, replacement, withService;
  } cases[] = {
      {1, "m/X/", "\\pre,", "\\pre,QaXbXc"},
      {1, "m/none/", "\\pre,", "QaXbXc"},
      {2, "s/X/-/", "", "Qa-bXc"},
      {4, "s/none/-/", "", "QaXbXc"},
      {3, "/X/", "|", "|Qa|b|c"},
  };
  // Mode 1 puts the replacement before a matching line, 2 and 4 substitute, and 3 splits the line
  // and puts the replacement before each piece. Without the service the rule is passed over and
  // just the filter's change remains.
  for (const auto& c : cases) {
    for (bool service : {false, true}) {
      // The context holds plain pointers to these two, so they are declared before the reader and
      // outlive it.
      FakeRegex regex;
      UpperFilter filter;
      f.context.services.regex = service ? &regex : nullptr;
      f.context.services.lineFilter = &filter;
      TKelReader r(f.context);
      ASSERT_TRUE(r.LoadScript("a.s", false));
      ASSERT_TRUE(r.SetReplacement(0, c.search, c.mode, c.replacement));
      ASSERT_TRUE(r.JumpToLabel("@@a", 1, 0));
      EXPECT_EQ(r.LineText(), service ? c.withService : "QaXbXc") << c.search;
    }
  }
}

TEST(Reader, SaveBlockHasItsLayoutAndRestoresThePosition) {
  ScriptFolder f;
  f.Script("a.s", "@@a\n\\1\n@@b\n\\2\n\\3 \\4\n");
  TKelReader r(f.context);
  ASSERT_TRUE(r.LoadScript("a.s", false));
  ASSERT_TRUE(r.AddReplacement("zz", "y", 2));
  r.SetEmptyLinePrefix("E");
  ASSERT_TRUE(r.SetMacro(1, "one"));
  ASSERT_TRUE(r.JumpToLabel("@@b", 2, 0));
  // Reading one of the two commands on the line moves the column to 3, so the save is taken in the
  // middle of a line.
  EXPECT_EQ(r.ReadCommand(), "\\3 ");
  MemoryStream s;
  r.SaveToStream(s);
  const auto& b = s.Buffer();
  // The block is 128 for the name, 128 for the label, 4 + 4 for offset and column, 64 modes, 1
  // switch and twice 128 for the prefixes: 585 bytes, which is where the line's text begins.
  ASSERT_GT(b.size(), TKelReader::kSaveBlockSize);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 4), "a.s");
  for (size_t i = 4; i < 128; ++i) ASSERT_EQ(b[i], 0) << "unused byte " << i;
  EXPECT_EQ(b[128], 3);
  EXPECT_EQ(std::string(b.begin() + 129, b.begin() + 132), "@@b");
  for (size_t i = 132; i < 256; ++i) ASSERT_EQ(b[i], 0) << "unused byte " << i;
  EXPECT_EQ(b[256], 2);  // offset from the label
  EXPECT_EQ(b[260], 3);  // column: at the second backslash
  EXPECT_EQ(b[264], 2);  // mode of slot 0
  EXPECT_EQ(b[328], 1);  // replace enabled
  EXPECT_EQ(b[329], 0);  // empty text-line prefix
  EXPECT_EQ(b[457], 1);
  EXPECT_EQ(b[458], 'E');
  // LineText as Str16 follows the block.
  EXPECT_EQ(b[585], 5);
  // High byte of the 16-bit length, low byte first; "\3 \4" has 5 bytes.
  EXPECT_EQ(b[586], 0);

  // The whole saved form: the fixed block, the line, the 64 replacement
  // slots and the 16 macros.
  std::string expected = test::HexBytes(
      "03 612e73 00*124 "               // script name "a.s"
      "03 404062 00*124 "               // label "@@b"
      "02000000 03000000"               // offset from the label, column
      "02 00*63 01 "                    // replacement modes, replacing on
      "00*128 01 45 00*126 "            // text-line prefix "", empty-line prefix "E"
      "0500 5c33205c34"                 // the current line
      "0200 7a7a 0100 79 00000000*63 "  // slot 0: "zz" -> "y"; 63 empty slots
      "0400 25252530 0000 0400 25252531 0300 6f6e65");  // macros 0 and 1
  for (int i = 2; i < 16; ++i) {
    std::string name = "%%%" + std::to_string(i);
    // The name is 4 bytes long up to macro 9 and 5 from macro 10, so the low byte of the length is
    // enough and the high byte is 0. The two zero bytes at the end are the length of an empty
    // value.
    expected += static_cast<char>(name.size());
    expected += '\0';
    expected += name;
    expected += std::string(2, '\0');
  }
  EXPECT_EQ(std::string(s.View()), expected);

  // This reader never loaded a script: the load must open "a.s" by its saved name, find "@@b" and
  // go to offset 2, column 3, which is why the next command is "\4".
  TKelReader back(f.context);
  s.Seek(0);
  std::string error;
  ASSERT_TRUE(back.LoadFromStream(s, &error)) << error;
  EXPECT_EQ(s.Remaining(), 0u);
  EXPECT_EQ(back.CurrentLabel(), "@@b");
  EXPECT_EQ(back.LabelOffset(), 2);
  EXPECT_EQ(back.ReadCommand(), "\\4");
  EXPECT_EQ(back.Replacement(0).Search, "zz");
  EXPECT_EQ(back.Replacement(0).Mode, 2);
  EXPECT_EQ(back.EmptyLinePrefix(), "E");
  EXPECT_EQ(back.MacroValue(1), "one");

  // Every cut of the stream is refused without touching anything outside it.
  for (size_t n = 0; n < b.size(); n += 7) {
    // Each n is below the full size, so at least one byte is missing every time. Steps of 7 reach
    // cuts inside the fixed block as well as in the texts behind it.
    MemoryStream cut(std::vector<uint8_t>(b.begin(), b.begin() + static_cast<long>(n)));
    TKelReader c(f.context);
    EXPECT_FALSE(c.LoadFromStream(cut)) << n;
  }
}

}  // namespace
}  // namespace kel
