#include "tools/new_game.h"

#include <iterator>
#include <utility>
#include <vector>

#include "platform/disk_file_system.h"
#include "storage/codec_constants.h"
#include "storage/pack_writer.h"
#include "text/cp932.h"

namespace kel::tools {

namespace fs = std::filesystem;

namespace {

// Every message-table key the shell and the screens look up, with the text a
// new game starts with. "%%%app" is the application title, "%%%n" a line break.
constexpr std::pair<const char*, const char*> kMessages[] = {
    {"OK", "OK"},
    {"MMXERROR_Text", "このコンピュータでは動作できません。%%%n（MMX に対応したプロセッサが必要です）"},
    {"FILEPACKERROR_Text", "ゲームデータが見つからないか、壊れています。%%%nGameData フォルダを確認してください。"},
    {"ICONERROR", "アイコンを読み込めませんでした。"},
    {"SystemInfoDLLERROR", "システム情報を取得できませんでした。"},
    {"OggVorbisDLLERROR", "Ogg Vorbis デコーダを初期化できませんでした。"},
    {"BREGEXPDLLERROR", "正規表現ライブラリを初期化できませんでした。"},
    {"DirectDrawERROR", "画面を初期化できませんでした。"},
    {"DirectSoundERROR", "サウンドを初期化できませんでした。"},
    {"EngineSetupERROR", "エンジンを初期化できませんでした。"},
    {"SaveDirectoryERROR", "セーブフォルダ SaveData を作成できませんでした。"},
    {"CRCCHECKERROR", "ゲームデータが壊れています。%%%n%%%app を終了します。"},
    {"BackBufferResetERROR", "画面を復元できませんでした。%%%n%%%app を終了します。"},
    {"FullScreenError", "フルスクリーンに切り替えられませんでした。%%%nウィンドウで表示します。"},
    {"EXIT_Text", "%%%app を終了しますか？"},
    {"EXIT_Yes", "終了する"},
    {"EXIT_no", "戻る"},
    {"RESET_Text", "タイトルに戻りますか？"},
    {"RESET_Yes", "はい"},
    {"RESET_no", "いいえ"},
    {"QuickLoad_Text", "クイックセーブしたデータをロードしますか？"},
    {"QuickLoad_Yes", "ロードする"},
    {"QuickLoad_no", "戻る"},
    {"SelectLoad_Text", "直前の選択肢に戻りますか？"},
    {"SelectLoad_Yes", "戻る"},
    {"SelectLoad_no", "やめる"},
    {"APPCLOSE_Text", "%%%app を終了しますか？"},
    {"APPCLOSE_Exit", "ゲームの終了"},
    {"APPCLOSE_Cancel", "キャンセル"},
    {"APPCLOSE_Reset", "タイトルに戻る"},
    {"CONFIGRESET_Text", "設定を初期状態に戻しますか？"},
    {"CONFIGRESET_Yes", "はい"},
    {"CONFIGRESET_No", "いいえ"},
    {"NOSELECT_Text", "データが選択されていません。"},
    {"NOFILEOPEN_Text", "このデータはロードできません。"},
    {"OVERSAVE_Text", "このデータに上書きしますか？"},
    {"OVERSAVE_Yes", "上書きする"},
    {"OVERSAVE_No", "やめる"},
    {"DELETE_Text", "このデータを削除しますか？"},
    {"DELETE_Yes", "削除する"},
    {"DELETE_No", "やめる"},
    {"NOFILEDELETE_Text", "削除するデータがありません。"},
    {"DeleteSaveFileError", "セーブデータを削除できませんでした。"},
    {"WriteSaveFileError", "セーブデータを書き込めませんでした。"},
    {"SwapSaveFileError", "セーブデータを入れ替えられませんでした。"},
};

constexpr const char* kStartup =
    "// Startup.s: the game starts at @@TOP; resetting to the title restarts at @@reset.\r\n"
    "@@TOP\r\n"
    "@@reset\r\n";

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

std::string GameDat(const std::string& title) {
  std::vector<std::string> l = {
      "GameTitle=" + title,
      "FormCaption=" + title,
      "ScreenWidth=800",
      "ScreenHeight=600",
      // The seed of this game's save files: change it once, before the first
      // release, and never afterwards.
      "CodeKey=" + std::to_string(codec::kDefaultCodeKey),
      "ThumWidth=128",
      "ThumHeight=96",
      "QuickSaveMode=0",
      "QuickSaveCount=8",
      "ConfigStartupSkip=FALSE",
      "ConfigSoundTab=TRUE",
      "ConfigGamePadTab=TRUE",
      "ConfigSpecTab=TRUE",
      "ConfigOptionTab=TRUE",
      "ConfigMovie=TRUE",
      "ConfigCRC=TRUE",
      "MulBGMVolume=256",
      "MulVOICEVolume=256",
      "MulSEVolume=256",
  };
  // The player's keys: an input code and an action each. The left button,
  // Enter, Space and the wheel turned down go on; Ctrl held skips; A and S
  // start auto mode and skip; the right button and Esc call the menu, the
  // wheel turned up the backlog, F5 and F9 quick save and quick load (each
  // action once the script unlocks it with the system object's "lk").
  const std::pair<int, const char*> keys[] = {
      {256, "click"},    {13, "keyclick"},  {32, "keyclick"}, {262, "keyclick"},
      {0x8000 | 17, "skipclick"}, {65, "auto"}, {83, "skip"},  {257, "menu"},
      {27, "menu"},      {261, "log"},      {116, "quicksave"}, {120, "quickload"},
  };
  for (size_t i = 0; i < std::size(keys); ++i)
    l.push_back("key[" + std::to_string(i) + "]=" + std::to_string(keys[i].first) + "," +
                keys[i].second);
  return Lines(l);
}

std::string ConfigTxt() {
  std::vector<std::string> l = {
      "FullScreen=0",       "ColorMode=1",        "UseGamePad=0",      "FPSLimit=40",
      "StreamLength=131072", "Interlace=0",       "CacheSize=0",       "MovieDecoder=1",
      "CRCCheck=1",         "BGMVolume=255",      "VOICEVolume=255",   "SEVolume=255",
      "MessageSpeed=20",    "MessageAlpha=255",   "AutoPlayWaitTime=100",
      "AutoPlayClickTime=3000", "TCPSockType=0",  "TCPProxyHost=none", "TCPProxyPort=0",
      "TCPUserName=none",   "TCPPassWord=none",
  };
  for (int n = 0; n < 8; ++n) {
    l.push_back("Font[" + std::to_string(n) + "].Name=none");
    l.push_back("Font[" + std::to_string(n) + "].Style=0");
    l.push_back("Font[" + std::to_string(n) + "].AA=1");
  }
  return Lines(l);
}

bool Write(const fs::path& p, std::string_view bytes, std::ostream& err) {
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  platform::DiskFileSystem disk;
  if (!disk.WriteFileAtomic(
          p, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})) {
    err << "kel new: cannot write " << p.string() << "\n";
    return false;
  }
  return true;
}

}  // namespace

std::string StarterMessageTable() {
  std::string out;
  for (const auto& [key, value] : kMessages) out += text::Utf8ToCp932(value).insert(0, std::string(key) + "=") + "\r\n";
  return out;
}

int RunNew(const fs::path& gameDir, std::ostream& err) {
  std::error_code ec;
  if (fs::exists(gameDir, ec) &&
      (!fs::is_directory(gameDir, ec) || !fs::is_empty(gameDir, ec))) {
    err << "kel new: " << gameDir.string() << " exists and is not an empty folder\n";
    return 2;
  }
  // The folder's name (UTF-8 on disk) is the new game's title.
  std::string title = text::Utf8ToCp932(fs::absolute(gameDir, ec).lexically_normal().filename().string());
  if (title.empty()) title = "UnTitled";
  std::vector<PackMember> members = {
      {"Startup.s", kStartup},
      {"System\\etc\\Game.dat", GameDat(title)},
      {"System\\etc\\Config.txt", ConfigTxt()},
  };
  const fs::path data = gameDir / "GameData";
  if (!Write(data / "data0.pack", WritePackToMemory(members, true, false).View(), err) ||
      !Write(data / "mount.dat", "mount=\r\n", err) ||
      !Write(data / "System" / "Message.Dat", StarterMessageTable(), err))
    return 2;
  return 0;
}

}  // namespace kel::tools
