/*
 * Each function keeps its text in a local static, so the CP932 conversion runs on the first call
 * and later calls return a reference to the same string.
 */
#include "storage/storage_messages.h"

#include "text/cp932.h"

namespace kel::storage_text {

using text::operator""_sj;

const std::string& WrongHeader() {
  static const std::string s = "ファイルヘッダが異なります"_sj;
  return s;
}

const std::string& WrongTableSize() {
  static const std::string s = "ハッシュテーブルの大きさが異なります"_sj;
  return s;
}

const std::string& PackReadFailed() {
  static const std::string s = "パッケージからの読み込みに失敗しました:"_sj;
  return s;
}

const std::string& FileTooLarge() {
  static const std::string s = "ファイルが大きすぎます:"_sj;
  return s;
}

}  // namespace kel::storage_text
