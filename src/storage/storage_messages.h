// The fixed texts storage raises, as CP932 bytes (converted once).
#pragma once
#include <string>

namespace kel::storage_text {

// "ファイルヘッダが異なります": a hash-table image with a wrong magic.
const std::string& WrongHeader();
// "ハッシュテーブルの大きさが異なります": a hash-table image of another size.
const std::string& WrongTableSize();
// "パッケージからの読み込みに失敗しました:" followed by the name asked for.
const std::string& PackReadFailed();
// "ファイルが大きすぎます:" followed by the name: a game file above the bound
// of its kind is not read.
const std::string& FileTooLarge();

}  // namespace kel::storage_text
