// The fixed Japanese texts of the engine stand in their library's message
// catalogue (src/<library>/<library>_messages.h), and every one of them
// reaches CP932 whole. The sources are read as text: string literals outside
// comments, with a byte of 0x80 or above, are the fixed texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/false_warnings.h"
#include "text/cp932.h"

namespace {

namespace fs = std::filesystem;

struct Literal {
  int line = 0;
  std::string text;  // as written between the quotes, escapes unresolved
};

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool NonAscii(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The string literals of a C++ source that hold a non-ASCII byte: comments,
// character literals and digit separators are stepped over; raw strings count.
std::vector<Literal> NonAsciiLiterals(const std::string& s) {
  std::vector<Literal> out;
  int line = 1;
  auto take = [&](size_t from, size_t to, int at) {
    std::string text = s.substr(from, to - from);
    if (NonAscii(text)) out.push_back({at, std::move(text)});
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\n') {
      ++line;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
      --i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const size_t end = std::min(s.find("*/", i + 2), s.size());
      line += static_cast<int>(std::count(s.begin() + i, s.begin() + end, '\n'));
      i = end + 1;
    } else if (c == '\'' && !(i > 0 && IsNameChar(s[i - 1]))) {
      for (++i; i < s.size() && s[i] != '\''; ++i)
        if (s[i] == '\\') ++i;
    } else if (c == '"' && i > 0 && s[i - 1] == 'R') {
      const size_t open = s.find('(', i);
      KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
      const std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
      KEL_GCC12_FALSE_WARNING_END
      const size_t end = std::min(s.find(close, open), s.size());
      take(open + 1, end, line);
      line += static_cast<int>(std::count(s.begin() + i, s.begin() + end, '\n'));
      i = end + close.size() - 1;
    } else if (c == '"') {
      const size_t from = i + 1;
      for (++i; i < s.size() && s[i] != '"' && s[i] != '\n'; ++i)
        if (s[i] == '\\') ++i;
      take(from, i, line);
    }
  }
  return out;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Source {
  std::string name;     // "src/script/reader.cpp"
  std::string library;  // "script"
  std::vector<Literal> literals;
};

std::vector<Source> EngineSources() {
  const fs::path root = fs::path(KEL_SOURCE_DIR) / "src";
  std::vector<Source> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
    const fs::path relative = fs::relative(p, root);
    if (relative.begin() == relative.end()) continue;
    out.push_back({"src/" + relative.generic_string(), relative.begin()->string(),
                   NonAsciiLiterals(ReadFile(p))});
  }
  std::sort(out.begin(), out.end(),
            [](const Source& a, const Source& b) { return a.name < b.name; });
  return out;
}

std::string CatalogueOf(const std::string& library) {
  return "src/" + library + "/" + library + "_messages.h";
}

TEST(MessageCatalogues, TheScannerFindsTextsOutsideCommentsOnly) {
  const std::string source =
      "// \"コメント\"\n"
      "/* \"囲み\"\n */ int a = 1'000; char q = '\"';\n"
      "auto k = \"\\\"本文\\\"\"; auto r = R\"x(生の\n文字列)x\"; auto e = \"ascii\";\n"
      "auto last = \"最後\";\n";
  const std::vector<Literal> found = NonAsciiLiterals(source);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].line, 4);
  EXPECT_EQ(found[0].text, "\\\"本文\\\"");
  EXPECT_EQ(found[1].text, "生の\n文字列");
  EXPECT_EQ(found[2].line, 6);
  EXPECT_EQ(found[2].text, "最後");
}

// A text in a library's file is a message and belongs in the catalogue,
// except for these, which are data the code compares or writes.
TEST(MessageCatalogues, FixedTextsStandInTheirLibrarysCatalogue) {
  const std::set<std::string> notMessages = {
      "src/tools/new_game.cpp",         // the template files of a new game
      "src/script/text_utils.cpp",      // the characters line breaking keeps together
      "src/graphics/message_text.cpp",  // the characters the text engine looks for
      "src/platform/font_files.cpp",    // the font family aliases
  };
  const std::string defaultFace = "ＭＳ ゴシック";  // a font name, wherever it is asked for
  const std::vector<Source> sources = EngineSources();
  ASSERT_GT(sources.size(), 100u) << "the sources below " << KEL_SOURCE_DIR << " are not there";
  for (const Source& source : sources) {
    if (source.name == CatalogueOf(source.library) || notMessages.count(source.name)) continue;
    for (const Literal& l : source.literals) {
      if (l.text == defaultFace) continue;
      ADD_FAILURE() << source.name << ":" << l.line << ": \"" << l.text
                    << "\" is a fixed text outside its library's catalogue: add it to "
                    << CatalogueOf(source.library) << " and use it from there";
    }
  }
}

// A character CP932 lacks would reach the log as '?'.
TEST(MessageCatalogues, EveryFixedTextConvertsToCp932Whole) {
  int catalogued = 0;
  for (const Source& source : EngineSources()) {
    if (source.name == CatalogueOf(source.library))
      catalogued += static_cast<int>(source.literals.size());
    for (const Literal& l : source.literals) {
      const std::string cp932 = kel::text::Utf8ToCp932(l.text);
      EXPECT_EQ(std::count(cp932.begin(), cp932.end(), '?'),
                std::count(l.text.begin(), l.text.end(), '?'))
          << source.name << ":" << l.line << ": \"" << l.text << "\" has a character CP932 lacks";
    }
  }
  EXPECT_GT(catalogued, 0);
}

}  // namespace
