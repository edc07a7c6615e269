// The object commands' message catalogue: every fixed text the command sets
// of the object kinds write to the error log, as CP932 bytes (converted
// once, on first use). The texts are exact to the byte (authors and tests
// match them): never reword one, and keep the ASCII or full-width colons and
// blanks as they stand; two texts that differ only there are two texts.
//
// A failing command reports ReportError(objects_text::Something() + what it
// was given); the comment of each text says what follows it. A new command
// set adds its texts here, grouped with its kin, and uses them from here: a
// test (tests/e2e/message_catalogue_test.cpp) refuses fixed Japanese texts
// anywhere else in the library.
#pragma once
#include <string>

#include "text/cp932.h"

namespace kel::objects_text {

using text::FixedText;

// ---- Loading (\l and its kin) ----
// + "FILE:SECOND": img and simg's picture.
inline const std::string& ImageLoadFailed() {
  return FixedText<"\\l:画像ファイルのロードに失敗：">();
}
// + "FILE:SECOND": btn's button picture ("画像に", as it stands).
inline const std::string& ButtonImageLoadFailed() {
  return FixedText<"\\l：画像にロードに失敗：">();
}
// + "FILE:SECOND": msg's window picture.
inline const std::string& MessageImageLoadFailed() {
  return FixedText<"\\l:画像のロードに失敗：">();
}
// "\" + the command + this + the file: eff's rule picture does not decode.
inline const std::string& RuleLoadFailed() { return FixedText<":画像ファイルのロードに失敗：">(); }
// + the file: msg's icon sheet.
inline const std::string& IconSheetLoadFailed() {
  return FixedText<"\\bl:外部定義ビットマップフォントのロードに失敗：">();
}
// + the file: file's text file.
inline const std::string& FileLoadFailed() { return FixedText<"\\l:ファイルの読み込みに失敗：">(); }
// + the file: snd's stream channel (the colon after \l is full-width).
inline const std::string& StreamLoadFailed() {
  return FixedText<"\\l：サウンドデータのロードに失敗：">();
}
// + the file: dsnd's effect channel (the colon after \l is ASCII).
inline const std::string& EffectLoadFailed() {
  return FixedText<"\\l:サウンドデータのロードに失敗：">();
}
// + the file name: show's movie is not among the game's files.
inline const std::string& MovieLoadFailed() {
  return FixedText<"\\l:ムービーファイルのロードに失敗：">();
}

// ---- Saved games (dat, sdat; each + the file name asked for) ----
inline const std::string& GameSaveFailed() { return FixedText<"\\s：GameDataのセーブに失敗：">(); }
inline const std::string& GameLoadFailed() { return FixedText<"\\l：GameDataのロードに失敗：">(); }
inline const std::string& SystemDataSaveFailed() {
  return FixedText<"\\s：SystemDataのセーブに失敗：">();
}
inline const std::string& SystemDataLoadFailed() {
  return FixedText<"\\l：SystemDataのロードに失敗：">();
}

// ---- Commands ----
// + the command word: a sys command that does not exist.
inline const std::string& UndefinedSystemCommand() {
  return FixedText<"未定義の命令です：(sys)/">();
}

// ---- Arguments ----
// Alone: a stream channel (\sc) or an effect channel (\dc; the cursors say
// \sd) beyond the channels there are.
inline const std::string& StreamChannelOutOfRange() {
  return FixedText<"\\sc:範囲外のチャンネルを指定しました">();
}
inline const std::string& EffectChannelOutOfRange() {
  return FixedText<"\\dc:範囲外のチャンネルを指定しました">();
}
inline const std::string& CursorEffectChannelOutOfRange() {
  return FixedText<"\\sd:範囲外のチャンネルを指定しました">();
}
// + the argument as written: msg's \o of a value that is neither number nor text.
inline const std::string& OutputBadValue() {
  return FixedText<"\\o：不正な値が入力されました：">();
}

// ---- Tables (each + the command name) ----
// path: the search folders are full, or a slot beyond them (a blank after the colon).
inline const std::string& SearchFoldersFull() { return FixedText<"これ以上追加できません。: ">(); }
inline const std::string& SearchFolderOutOfRange() {
  return FixedText<"範囲外を指定しました。: ">();
}
// rep: the replacements are full, or a slot beyond them (no blank).
inline const std::string& ReplacementsFull() { return FixedText<"これ以上追加できません。:">(); }
inline const std::string& ReplacementOutOfRange() { return FixedText<"範囲外を指定しました。:">(); }

}  // namespace kel::objects_text
