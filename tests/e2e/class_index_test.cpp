// The README's class index stays true: every class a row lists is declared
// (not only forward-declared) in the header the row names, and every named
// class of the engine has its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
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

// The rows of the index: "| `A`, `B` | `header` | what they are |".
std::vector<std::string> IndexRows(const std::string& readme) {
  std::vector<std::string> rows;
  const size_t section = readme.find("\n## Class index\n");
  if (section == std::string::npos) return rows;
  std::istringstream lines(readme.substr(section + 1));
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line) && line.rfind("## ", 0) != 0)
    if (line.rfind("| `", 0) == 0) rows.push_back(line);
  return rows;
}

// The names of the classes and structs a header declares at namespace level
// ("class NAME" or "struct NAME" at the start of a line, not "class NAME;").
std::vector<std::string> DeclaredAtNamespaceLevel(const std::string& source) {
  std::vector<std::string> out;
  std::istringstream lines(source);
  std::string line;
  while (std::getline(lines, line)) {
    for (const char* intro : {"class ", "struct "}) {
      if (line.rfind(intro, 0) != 0) continue;
      size_t end = std::char_traits<char>::length(intro);
      const size_t begin = end;
      while (end < line.size() && IsNameChar(line[end])) ++end;
      if (end == begin || (end < line.size() && line[end] == ';')) continue;
      out.push_back(line.substr(begin, end - begin));
    }
  }
  return out;
}

// A name of the engine's own classes: T and a capital (TKelScript, TFFT).
bool IsEngineClassName(const std::string& name) {
  return name.size() > 1 && name[0] == 'T' && name[1] >= 'A' && name[1] <= 'Z';
}

TEST(ClassIndex, EveryListedClassIsDeclaredInItsHeader) {
  const std::string root = KEL_SOURCE_DIR;
  const std::string readme = ReadFile(root + "/README.md");
  ASSERT_NE(readme.find("\n## Class index\n"), std::string::npos);
  int rows = 0;
  for (const std::string& line : IndexRows(readme)) {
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

TEST(ClassIndex, TheScannerTakesDefinitionsAtNamespaceLevelOnly) {
  const std::vector<std::string> found = DeclaredAtNamespaceLevel(
      "class TAhead;\nclass TOne : public Base {\n  struct TInner {};\n};\n"
      "struct TTwo {\ntemplate <class T>\nclass TThree final {\n");
  EXPECT_EQ(found, (std::vector<std::string>{"TOne", "TTwo", "TThree"}));
}

// A class added to the engine gets its row in the same change.
TEST(ClassIndex, EveryNamedClassOfTheEngineIsListed) {
  namespace fs = std::filesystem;
  const std::string root = KEL_SOURCE_DIR;
  std::set<std::string> listed;
  for (const std::string& line : IndexRows(ReadFile(root + "/README.md"))) {
    const size_t second = line.find('|', 1);
    for (const std::string& name : Quoted(std::string_view(line).substr(1, second - 1)))
      listed.insert(name);
  }
  ASSERT_FALSE(listed.empty());
  std::vector<fs::path> headers;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(root) / "src"))
    if (entry.is_regular_file() && entry.path().extension() == ".h")
      headers.push_back(entry.path());
  std::sort(headers.begin(), headers.end());
  for (const fs::path& header : headers)
    for (const std::string& name : DeclaredAtNamespaceLevel(ReadFile(header.string())))
      if (IsEngineClassName(name) && !listed.count(name))
        ADD_FAILURE() << name << " (" << fs::relative(header, root).generic_string()
                      << ") is not in the README's class index: add its row there";
}

}  // namespace
