// The text and utility commands: each case runs a few lines and reads back a
// variable the lines set.
#include <gtest/gtest.h>

#include "script/script_format.h"
#include "script/script_runner.h"

namespace kel {
namespace {

using test::ScriptRun;
using List = std::vector<std::string>;

struct CommandCase {
  const char* name;
  const char* body;      // lines after "@@TOP" and the declarations
  const char* variable;  // the variable read back
  const char* expected;  // its text, UTF-8
  // Left empty, it demands that the run logs no error at all, so a case without messages also
  // checks for silence.
  List messages = {};    // expected "[ERROR]:" messages
};

// Gives each case its own run and folder, so a variable set by one case can't leak into the next.
// The strings a to d and the integer n declared here can be assigned by a body without declaring
// them.
void RunCommandCases(const std::vector<CommandCase>& cases) {
  for (const auto& c : cases) {
    ScriptRun run(std::string("@@TOP\n\\gvar,str,a,b,c,d\n\\gvar,int,n\n") + c.body + "\n");
    // Must be on disk before Run, since the \fexs cases look it up while the script executes.
    run.folder.Raw("data/found.txt", "x");
    run.Run();
    // Str reads the text side of the value, so an integer such as ResultInt is compared as decimal
    // text too, for example "3".
    EXPECT_EQ(run.Str(c.variable), c.expected) << c.name;
    EXPECT_EQ(run.Messages(), c.messages) << c.name;
  }
}

// "ソ", "表" and "能" end in the byte of a backslash, "ア" in that of "A".
TEST(StringCommands, SearchAndReplace) {
  // \pos counts bytes from 1 and gives 0 for no match: in "日本語" two characters of 2 bytes come
  // before "語", so it is found at 5. The search keeps to whole characters, so the "A" in "アA" is
  // found at 3 and not at 2, the trail byte of "ア".
  RunCommandCases({
      {"crc", "\\crc,\"abc\"", "ResultStr", "11ED"},
      {"crc of nothing", "\\crc,\"\"", "ResultStr", "0000"},
      {"rep ignores case", "\\rep,\"AbCab\",\"ab\",\"x\"", "ResultStr", "xCx"},
      {"rep empty old", "\\rep,\"abc\",\"\",\"x\"", "ResultStr", "abc"},
      {"rep not inside a character", "\\rep,\"アa\",\"a\",\"x\"", "ResultStr", "アx"},
      {"rep trail backslash", "\\rep,\"ソ\\表\\\",\"\\\",\"/\"", "ResultStr", "ソ/表/"},
      {"rep double-byte", "\\rep,\"日本語の本\",\"本\",\"ほん\"", "ResultStr", "日ほん語のほん"},
      {"pos", "\\pos,\"c\",\"abcabc\"", "ResultInt", "3"},
      {"pos empty part", "\\pos,\"\",\"abc\"", "ResultInt", "0"},
      {"pos empty text", "\\pos,\"a\",\"\"", "ResultInt", "0"},
      {"pos none", "\\pos,\"z\",\"abc\"", "ResultInt", "0"},
      {"pos is exact", "\\pos,\"B\",\"abcB\"", "ResultInt", "4"},
      {"pos skips a trail byte", "\\pos,\"A\",\"アA\"", "ResultInt", "3"},
      {"pos skips a trail backslash", "\\pos,\"\\\",\"能ソ\\\"", "ResultInt", "5"},
      {"pos counts bytes", "\\pos,\"語\",\"日本語\"", "ResultInt", "5"},
  });
}

// A replacement whose result would pass the text limit fails with a message
// and leaves ResultStr empty; one just within it is made.
TEST(StringCommands, RepStopsAtTheTextLimit) {
  std::string body = "@@TOP\n\\gvar,str,a,b\n\\cal,a=\"abcdefgh\"\n";  // one "a" in 8 bytes
  // Twenty doublings make 8 * 2^20 bytes holding 2^20 letters "a".
  for (int i = 0; i < 20; ++i) body += "\\cal,a=a+a\n";                     // 8 MiB
  // Nine bytes for one turn each 8-byte block into 16, in total exactly kMaxTextBytes. The result
  // is copied to b at once because the failing \rep that follows empties ResultStr.
  body += "\\rep,a,\"a\",\"012345678\"\n\\cal,b=ResultStr\n";              // 16 MiB
  // Ten bytes make each block 17 bytes long: 17 * 1048576 = 17825792, the size the message
  // reports.
  body += "\\rep,a,\"a\",\"0123456789\"\n";                                  // 16 MiB + 1 MiB
  ScriptRun run(body);
  run.Run();
  EXPECT_EQ(run.Var("b").TextValue.size(), kMaxTextBytes);
  EXPECT_EQ(run.Str("ResultStr"), "");
  EXPECT_EQ(run.Messages(), List{"\\rep:文字列が長すぎます：17825792"});
}

// \copy takes a start counted in bytes from 1; a start of 0 or below acts as 1 and leaves the
// count whole, so -2147483648,3 still gives "abc". The count 2147483647 tests the end computation,
// as adding start 2 to it passes the 32-bit range. In \code, mode 0 encodes, while 1 and 7 both
// decode.
TEST(StringCommands, CutTrimAndCode) {
  RunCommandCases({
      {"copy from 0", "\\copy,\"abcdef\",0,2", "ResultStr", "ab"},
      {"copy beyond the end", "\\copy,\"abcdef\",7,1", "ResultStr", ""},
      {"copy cut at the end", "\\copy,\"abcdef\",5,10", "ResultStr", "ef"},
      {"copy negative count", "\\copy,\"abcdef\",2,-1", "ResultStr", ""},
      {"copy huge count", "\\copy,\"abcdef\",2,2147483647", "ResultStr", "bcdef"},
      {"copy negative start", "\\copy,\"abcdef\",-2147483648,3", "ResultStr", "abc"},
      {"copy bytes", "\\copy,\"日本語\",3,2", "ResultStr", "本"},
      {"copy no arguments", "\\cal,ResultStr=\"old\"\n\\copy", "ResultStr", ""},
      {"trim", "\\trim,\"  a b  \"", "ResultStr", "a b"},
      {"trim keeps an ideographic space", "\\trim,\"　a \"", "ResultStr", "　a"},
      {"code round trip", "\\code,0,\"日本語 abc\"\n\\code,1,ResultStr", "ResultStr", "日本語 abc"},
      {"code is hexadecimal", "\\code,0,\"ab\"\n\\cal,n=ResultStr==\"\"\n\\pos,\"G\",ResultStr",
       "ResultInt", "0"},
      {"code of nothing", "\\code,0,\"\"", "ResultStr", ""},
      {"decode any mode", "\\code,0,\"xyz\"\n\\code,7,ResultStr", "ResultStr", "xyz"},
  });
}

// Pieces go to the listed names in order. A name left without a piece is emptied, as d is in the
// first case, and an empty or unknown name still uses one up, so b gets "y" and not "x". A
// separator inside brackets doesn't split, and the two-byte separator splits nothing. The "|"
// between the joined variables makes an empty one visible.
TEST(StringCommands, DivAssignsThePieces) {
  RunCommandCases({
      {"fewer pieces", "\\cal,d=\"old\"\n\\div,\"/\",\"1/2/3\",a,b,c,d\n\\cal,a=a+b+c+\"|\"+d", "a",
       "123|"},
      {"brackets protect", "\\div,\"/\",\"(1/2)/3\",a,b\n\\cal,a=a+\"|\"+b", "a", "(1/2)|3"},
      {"comma separator", "\\div,\",\",\"x,y\",a,b\n\\cal,a=a+\"|\"+b", "a", "x|y"},
      {"blanks kept", "\\div,\"/\",\" x / y\",a,b\n\\cal,a=a+\"|\"+b", "a", " x | y"},
      {"long separator never matches", "\\div,\"/-\",\"x/-y\",a,b\n\\cal,a=a+\"|\"+b", "a",
       "x/-y|"},
      {"empty text empties", "\\cal,a=\"old\"\n\\div,\"/\",\"  \",a", "a", ""},
      {"empty word skipped", "\\div,\"/\",\"x/y\",,b\n\\cal,a=a+\"|\"+b", "a", "|y"},
      {"unknown name skipped", "\\div,\"/\",\"x/y\",nobody,b", "b", "y"},
      // The pieces are written as texts: an integer variable takes 0.
      {"integer variable", "\\cal,n=5\n\\div,\"/\",\"12/3\",n", "n", "0"},
      {"trail backslash", "\\div,\"\\\",\"ソ\\表\",a,b\n\\cal,a=a+\"|\"+b", "a", "ソ|表"},
      {"subscripted",
       "\\gvar,str,arr(3)\n\\div,\"/\",\"x/y\",arr(1),arr(2)\n"
       "\\cal,a=arr(0)+\"|\"+arr(1)+\"|\"+arr(2)",
       "a", "|x|y"},
  });
}

// \fint and \fstr evaluate their first argument and fall back to the second when that fails,
// without logging. The silence has to end with the command: the \cal after \fint,missing,0 must
// log its own three messages. \fexs ignores letter case here, finding data/found.txt as
// DATA\found.txt.
TEST(StringCommands, DefaultedConversionsStayQuiet) {
  RunCommandCases({
      {"fint undeclared", "\\fint,missing+1,5", "ResultInt", "5"},
      {"fint quoted number", "\\fint,\"12\",5", "ResultInt", "12"},
      {"fint text that is no number", "\\fint,\"abc\",7", "ResultInt", "7"},
      {"fint expression", "\\cal,n=4\n\\fint,n*2,0", "ResultInt", "8"},
      {"fint empty", "\\fint, ,9", "ResultInt", "9"},
      {"fstr undeclared", "\\fstr,missing,\"def\"", "ResultStr", "def"},
      {"fstr integer", "\\cal,n=2\n\\fstr,n+1,\"d\"", "ResultStr", "3"},
      {"fstr text", "\\fstr,\"日本\",\"d\"", "ResultStr", "日本"},
      {"fstr bad expression", "\\fstr,*,\"d\"", "ResultStr", "d"},
      // Messages are on again afterwards.
      {"messages back on",
       "\\fint,missing,0\n\\cal,n=missing",
       "n",
       "0",
       {"未定義の変数：missing", "計算中エラーが発生しました", "計算に失敗しました：n=missing"}},
      {"fexs found", "\\fexs,\"DATA\\found.txt\"", "ResultInt", "1"},
      {"fexs missing", "\\fexs,\"data\\none.txt\"", "ResultInt", "0"},
      {"fexs outside the folder", "\\fexs,\"..\\found.txt\"", "ResultInt", "0"},
  });
}

// Formatting the integer 7 with "%s" empties ResultStr without an error message. The oversized
// width is no failure: n becomes 0 because ResultStr is not empty.
TEST(StringCommands, FmtThroughTheCommand) {
  RunCommandCases({
      {"precision", "\\fmt,\"%.3d\",7", "ResultStr", "007"},
      {"text", "\\fmt,\"[%s]\",\"語\"", "ResultStr", "[語]"},
      {"failure empties", "\\cal,ResultStr=\"old\"\n\\fmt,\"%s\",7", "ResultStr", ""},
      {"huge width is capped", "\\fmt,\"%999999999d\",1\n\\cal,n=ResultStr==\"\"", "n", "0"},
  });
}

struct FormatCase {
  const char* format;
  TReturnValue value;
  // Unset when formatting has to fail, which differs from a successful empty text such as "%s"
  // with a none value.
  std::optional<std::string> expected;
};

TReturnValue Int(int32_t v) { return MakeIntValue(v); }
TReturnValue Text(std::string_view utf8) { return MakeStringValue(test::Sj(utf8)); }

// For texts, precision counts characters and width counts bytes: "%.2s" keeps "日本", 4 bytes, while
// "%-5s" pads the 2-byte "語" with three blanks. For integers, precision is the least number of
// digits without the sign, so -7 under "%.4d" is "-0007". The one value has index 0: "%0:d-%0:x"
// reads it twice, but the second directive of "%D:%U" finds none left.
TEST(FormatValue, Directives) {
  const std::vector<FormatCase> cases = {
      {"%.3d", Int(7), "007"},
      {"%3d", Int(7), "  7"},
      {"%-3d|", Int(7), "7  |"},
      {"%03d", Int(7), "  7"},  // no zero flag
      {"%d", Int(-2147483647 - 1), "-2147483648"},
      {"%.4d", Int(-7), "-0007"},
      {"%u", Int(-1), "4294967295"},
      {"%x", Int(255), "FF"},
      {"%X", Int(-1), "FFFFFFFF"},
      {"%.4x", Int(10), "000A"},
      {"%D:%U", Int(5), std::nullopt},  // the second directive has no value
      {"%0:d-%0:x", Int(11), "11-B"},
      {"%1:d", Int(1), std::nullopt},
      {"100%%", Int(0), "100%"},
      {"%s", Int(7), std::nullopt},
      {"%d", Text("7"), std::nullopt},
      {"%s", Text("日本語"), "日本語"},
      {"%.2s", Text("日本語"), "日本"},
      {"%.1s", Text("aア"), "a"},
      {"%5s|", Text("ab"), "   ab|"},
      {"%-5s|", Text("語"), "語   |"},
      {"%s", MakeNoneValue(), ""},
      {"%d", MakeNoneValue(), std::nullopt},
      {"plain", Text("x"), "plain"},
      {"表%d", Int(3), "表3"},
      {"%", Int(1), std::nullopt},
      {"%-", Int(1), std::nullopt},
      {"%q", Int(1), std::nullopt},
      {"%*d", Int(1), std::nullopt},
      {"%f", Int(1), std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = FormatValue(test::Sj(c.format), c.value);
    std::optional<std::string> want;
    if (c.expected) want = test::Sj(*c.expected);
    EXPECT_EQ(got, want) << c.format;
  }
}

TEST(FormatValue, WidthAndPrecisionAreCapped) {
  auto wide = FormatValue("%999999999999d", Int(1));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->size(), static_cast<size_t>(kMaxFormatWidth));
  // 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits, giving a bare "1". Held at the cap
  // instead, the number is filled up with zeros to kMaxFormatWidth digits.
  auto digits = FormatValue("%.4294967297x", Int(1));
  ASSERT_TRUE(digits);
  EXPECT_EQ(*digits, std::string(kMaxFormatWidth - 1, '0') + "1");
}

}  // namespace
}  // namespace kel
