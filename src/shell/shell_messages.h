// The shell's message catalogue: the fixed texts of the screens, dialogs and
// players the shell runs, and the built-in texts of the fatal start-up
// failures, as CP932 bytes (converted once, on first use). Exact to the
// byte: players see them and tests match them. A new fixed text of this
// library goes here, with what follows it in its comment
// (src/script/script_messages.h tells the rule).
#pragma once
#include <string>

#include "text/cp932.h"

namespace kel::shell_text {

using text::FixedText;

// ---- Screens and dialogs ----
// Alone: the heading of the script-error screen, above the error lines.
inline const std::string& ScriptErrorTitle() { return FixedText<"■スクリプトエラー">(); }
// Alone: the buttons of the text input dialog.
inline const std::string& TextInputOk() { return FixedText<"ＯＫ">(); }
inline const std::string& TextInputCancel() { return FixedText<"キャンセル">(); }

// ---- System screens ----
// + the layout file: a system screen the game has no layout for is asked
// for; the request is logged and play goes on.
inline const std::string& SystemScreenLayoutMissing() {
  return FixedText<"システム画面のレイアウトがありません：">();
}
// + the screen's name: a system screen the engine does not have.
inline const std::string& SystemScreenMissing() {
  return FixedText<"システム画面がありません：">();
}
// The config screen's name, after SystemScreenMissing().
inline const std::string& ConfigScreenName() { return FixedText<"コンフィグ設定">(); }

// ---- Movies ----
// After "[ERROR]:", + the movie's name and " (why)": a movie that cannot be
// played is skipped.
inline const std::string& MovieCannotPlay() {
  return FixedText<"\\p:ムービーファイルを再生できません：">();
}

// ---- Built-in texts of the message table (each alone) ----
// Said when the game's "GameData\System\Message.Dat" has no text for the key
// (shell/message_table.h names the keys).
inline const std::string& BuiltInOk() { return FixedText<"OK">(); }
inline const std::string& BuiltInMmxError() {
  return FixedText<"このプロセッサでは動作しません。">();
}
inline const std::string& BuiltInFilePackError() {
  return FixedText<"ゲームデータ（GameData）を開けませんでした。">();
}
inline const std::string& BuiltInIconError() {
  return FixedText<"アイコン（system\\etc\\icon.ico）を読み込めませんでした。">();
}
inline const std::string& BuiltInSystemInfoDllError() {
  return FixedText<"システム情報サービスを初期化できませんでした。">();
}
inline const std::string& BuiltInCrcCheckError() {
  return FixedText<"ゲームデータが壊れています（チェックサムが一致しません）。">();
}
inline const std::string& BuiltInOggVorbisDllError() {
  return FixedText<"Ogg Vorbis デコーダを初期化できませんでした。">();
}
inline const std::string& BuiltInBregexpDllError() {
  return FixedText<"正規表現サービスを初期化できませんでした。">();
}
inline const std::string& BuiltInDirectDrawError() {
  return FixedText<"画面を初期化できませんでした。">();
}
inline const std::string& BuiltInDirectSoundError() {
  return FixedText<"サウンドを初期化できませんでした。">();
}
inline const std::string& BuiltInEngineSetupError() {
  return FixedText<"エンジンを初期化できませんでした。">();
}
inline const std::string& BuiltInSaveDirectoryError() {
  return FixedText<"セーブフォルダ（SaveData）を作成できませんでした。">();
}
inline const std::string& BuiltInBackBufferResetError() {
  return FixedText<"画面を再構成できませんでした。">();
}
inline const std::string& BuiltInFullScreenError() {
  return FixedText<"フルスクリーンにできませんでした。ウィンドウで表示します。">();
}

}  // namespace kel::shell_text
