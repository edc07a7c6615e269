// The README's class index stays true: every class a row lists is declared
// (not only forward-declared) in the header the row names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The texts between backticks in a table cell.
std::vector<std::string> Quoted(std::string_view cell) {
  std::vector<std::string> out;
  for (size_t open = cell.find('`'); open != std::string_view::npos;) {
    const size_t close = cell.find('`', open + 1);
    if (close == std::string_view::npos) break;
    out.emplace_back(cell.substr(open + 1, close - open - 1));
    open = cell.find('`', close + 1);
  }
  return out;
}

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// "class NAME" or "struct NAME" other than "class NAME;", or "using NAME =".
bool Declares(const std::string& source, const std::string& name) {
  for (const char* intro : {"class ", "struct ", "using "}) {
    const std::string key = intro + name;
    for (size_t at = source.find(key); at != std::string::npos; at = source.find(key, at + 1)) {
      if (at > 0 && IsNameChar(source[at - 1])) continue;
      size_t end = at + key.size();
      if (end < source.size() && IsNameChar(source[end])) continue;
      while (end < source.size() && source[end] == ' ') ++end;
      const char next = end < source.size() ? source[end] : ';';
      if (intro[0] == 'u' ? next == '=' : next != ';') return true;
    }
  }
  return false;
}

TEST(ClassIndex, EveryListedClassIsDeclaredInItsHeader) {
  const std::string root = KEL_SOURCE_DIR;
  const std::string readme = ReadFile(root + "/README.md");
  const size_t section = readme.find("\n## Class index\n");
  ASSERT_NE(section, std::string::npos);
  std::istringstream lines(readme.substr(section + 1));
  std::string line;
  std::getline(lines, line);  // the heading
  int rows = 0;
  while (std::getline(lines, line) && line.rfind("## ", 0) != 0) {
    if (line.rfind("| `", 0) != 0) continue;
    const size_t second = line.find('|', 1);
    const size_t third = line.find('|', second + 1);
    ASSERT_NE(third, std::string::npos) << line;
    const std::vector<std::string> header =
        Quoted(std::string_view(line).substr(second, third - second));
    ASSERT_EQ(header.size(), 1u) << line;
    const std::string source = ReadFile(root + "/" + header[0]);
    EXPECT_FALSE(source.empty()) << header[0] << " is missing";
    for (const std::string& name : Quoted(std::string_view(line).substr(1, second - 1)))
      EXPECT_TRUE(Declares(source, name)) << name << " is not declared in " << header[0];
    ++rows;
  }
  EXPECT_GT(rows, 0);
}

}  // namespace
