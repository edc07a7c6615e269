// The read-only text file a file object holds: its lines and the name it was
// read under. A saved game keeps only the name; loading reads the file again.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kel {

class GameFiles;

class TFileIOLib {
 public:
  // Resolves name through the file lookup and reads its lines, remembering the
  // resolved name. False when it does not resolve, cannot be read, or its
  // lines would take more than kMaxTextFileBytes (text::SplitLinesCost); the
  // previous contents stay then.
  bool Load(GameFiles& files, std::string_view name);
  // No lines, no name.
  void Clear();

  const std::vector<std::string>& Lines() const { return lines_; }
  const std::string& FileName() const { return file_name_; }
  // The value of the first "key=value" line whose key equals key ignoring
  // ASCII case; false when there is none.
  bool Value(std::string_view key, std::string& value) const;

 private:
  std::vector<std::string> lines_;
  std::string file_name_;
};

}  // namespace kel
