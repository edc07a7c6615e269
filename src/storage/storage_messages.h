// Storage's message catalogue: the fixed texts storage raises (StorageError),
// as CP932 bytes (converted once, on first use). Exact to the byte: callers
// and tests match them. A new fixed text of this library goes here, with what
// follows it in its comment (see src/script/script_messages.h for the rule).
#pragma once
#include <string>

#include "text/cp932.h"

namespace kel::storage_text {

using text::FixedText;

// A hash-table image with a wrong magic.
inline const std::string& WrongHeader() { return FixedText<"ファイルヘッダが異なります">(); }
// A hash-table image of another size.
inline const std::string& WrongTableSize() {
  return FixedText<"ハッシュテーブルの大きさが異なります">();
}
// + the name asked for: a pack member that cannot be read.
inline const std::string& PackReadFailed() {
  return FixedText<"パッケージからの読み込みに失敗しました:">();
}

// + the name: a game file above the bound of its kind is not read.
inline const std::string& FileTooLarge() { return FixedText<"ファイルが大きすぎます:">(); }

}  // namespace kel::storage_text
