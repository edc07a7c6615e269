#include "shell/message_table.h"

#include <vector>

#include "platform/file_system.h"
#include "text/cp932.h"

namespace kel {

namespace {

struct BuiltIn {
  std::string_view key;
  std::string_view utf8;
};

// Said when the game's table has no text for a fatal failure.
constexpr BuiltIn kBuiltIn[] = {
    {msg::kOk, "OK"},
    {msg::kMmxError, "このプロセッサでは動作しません。"},
    {msg::kFilePackError, "ゲームデータ（GameData）を開けませんでした。"},
    {msg::kIconError, "アイコン（system\\etc\\icon.ico）を読み込めませんでした。"},
    {msg::kSystemInfoDllError, "システム情報サービスを初期化できませんでした。"},
    {msg::kCrcCheckError, "ゲームデータが壊れています（チェックサムが一致しません）。"},
    {msg::kOggVorbisDllError, "Ogg Vorbis デコーダを初期化できませんでした。"},
    {msg::kBregexpDllError, "正規表現サービスを初期化できませんでした。"},
    {msg::kDirectDrawError, "画面を初期化できませんでした。"},
    {msg::kDirectSoundError, "サウンドを初期化できませんでした。"},
    {msg::kEngineSetupError, "エンジンを初期化できませんでした。"},
    {msg::kSaveDirectoryError, "セーブフォルダ（SaveData）を作成できませんでした。"},
    {msg::kBackBufferResetError, "画面を再構成できませんでした。"},
    {msg::kFullScreenError, "フルスクリーンにできませんでした。ウィンドウで表示します。"},
};

}  // namespace

void MessageTable::Load(std::string_view bytes) {
  // The '=' is an ASCII byte, never a trail byte of CP932 (those are 0x40
  // and above), so the plain key=value split is safe.
  entries_ = KeyValueList(bytes);
  loaded_ = true;
}

bool MessageTable::LoadFromGameFolder(platform::FileSystem& fs,
                                      const std::filesystem::path& gameFolder) {
  auto path = fs.FindFile(gameFolder, "GameData\\System\\Message.Dat");
  std::vector<uint8_t> bytes;
  if (!path || !fs.ReadFile(*path, bytes)) return false;
  Load(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return true;
}

void MessageTable::Clear() {
  entries_ = KeyValueList();
  loaded_ = false;
}

bool MessageTable::Has(std::string_view key) const {
  return !key.empty() && entries_.Get(key).has_value();
}

std::string MessageTable::Get(std::string_view key) const {
  return key.empty() ? std::string() : entries_.Get(key).value_or(std::string());
}

std::string MessageTable::BuiltInText(std::string_view key) {
  for (const BuiltIn& b : kBuiltIn)
    if (text::EqualsNoCase(b.key, key)) return text::Utf8ToCp932(b.utf8);
  return {};
}

std::string MessageTable::GetOrBuiltIn(std::string_view key) const {
  std::string t = Get(key);
  if (!t.empty()) return t;
  t = BuiltInText(key);
  return t.empty() ? std::string(key) : t;
}

}  // namespace kel
