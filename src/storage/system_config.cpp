/*
 * Moves settings between key=value text and TSystemData. Reading parses the text into a key list,
 * then assigns each field of the part being read, falling back to a default per key. Saving goes
 * the other way: it loads the existing file into a key list, changes the player keys in it and
 * writes the list back, so unrelated lines survive. The password takes a separate path through the
 * secret store, under an id made from the file's path, so loading and saving must be given the
 * same file.
 */
#include "storage/system_config.h"

#include <cstdio>
#include <functional>

#include "platform/file_system.h"
#include "platform/secret_store.h"
#include "storage/key_value.h"
#include "text/cp932.h"
#include "text/split.h"

namespace kel {

namespace {

KeyValueList ListOf(const MemoryStream& s) { return KeyValueList(s.View()); }

// An absent key and a value that does not parse both end as missing, so callers cannot tell them
// apart.
int32_t IntOr(const KeyValueList& kv, std::string_view key, int32_t missing) {
  auto v = kv.Get(key);
  if (!v) return missing;
  return ParseSettingInt(*v).value_or(missing);
}

bool FlagOr(const KeyValueList& kv, std::string_view key, bool missing) {
  auto v = kv.Get(key);
  if (!v) return missing;
  return ParseSettingFlag(*v).value_or(missing);
}

// Text values where "none" stands for the empty text.
std::string TextOr(const KeyValueList& kv, std::string_view key) {
  std::string v = kv.Get(key).value_or("");
  return text::EqualsNoCase(v, "none") ? std::string() : v;
}

std::string Indexed(const char* pattern, int n) {
  // Longer results would be truncated to 63 characters; the patterns used here, with indexes below
  // 32, stay far below that.
  char buf[64];
  std::snprintf(buf, sizeof buf, pattern, n);
  return buf;
}

// The integer player keys, each with its missing default.
struct IntKey {
  const char* key;
  int32_t TSystemData::*field;
  int32_t missing;
};
// Reading and saving both walk this table, so a key added here is loaded and written without
// further code. The defaults may differ from the member initializers: MessageSpeed is 10 when no
// file is read, but 20 when a file lacks the key.
constexpr IntKey kPlayerInts[] = {
    {"FullScreen", &TSystemData::FullScreen, 0},
    {"ColorMode", &TSystemData::ColorMode, 1},
    {"UseGamePad", &TSystemData::UseGamePad, 0},
    {"FPSLimit", &TSystemData::FPSLimit, 40},
    {"StreamLength", &TSystemData::StreamLength, 0x20000},
    {"Interlace", &TSystemData::Interlace, 0},
    {"CacheSize", &TSystemData::CacheSize, 0},
    {"MovieDecoder", &TSystemData::MovieDecoder, 1},
    {"CRCCheck", &TSystemData::CRCCheck, 1},
    {"BGMVolume", &TSystemData::BGMVolume, 255},
    {"VOICEVolume", &TSystemData::VOICEVolume, 255},
    {"SEVolume", &TSystemData::SEVolume, 255},
    {"MessageSpeed", &TSystemData::MessageSpeed, 20},
    {"MessageAlpha", &TSystemData::MessageAlpha, 255},
    {"AutoPlayWaitTime", &TSystemData::AutoPlayWaitTime, 100},
    {"AutoPlayClickTime", &TSystemData::AutoPlayClickTime, 3000},
    {"TCPSockType", &TSystemData::TCPSockType, 0},
    {"TCPProxyPort", &TSystemData::TCPProxyPort, 0},
    {"UsePlugins", &TSystemData::UsePlugins, 1},
};

struct TextKey {
  const char* key;
  std::string TSystemData::*field;
};
// An empty value is saved as "none" and turned back into an empty string by TextOr.
constexpr TextKey kPlayerTexts[] = {
    {"TCPProxyHost", &TSystemData::TCPProxyHost},
    {"TCPUserName", &TSystemData::TCPUserName},
};
constexpr const char* kPasswordKey = "TCPPassWord";

// The secret store's name for the password belonging to a settings file.
std::string SecretId(const std::filesystem::path& file) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(file, ec);
  // Making the path absolute and normal lets different spellings, such as "a/../config.txt" and
  // "config.txt", share one id. If that fails, the path as given is used. A relative path depends
  // on the current directory, so changing directory between save and load changes the id.
  return "TCPPassWord:" + (ec ? file : abs).lexically_normal().string();
}

void ReadPlayerKeys(TSystemData& r, const KeyValueList& kv, platform::SecretStore* secrets,
                    const std::string& secretId) {
  for (const auto& k : kPlayerInts) r.*k.field = IntOr(kv, k.key, k.missing);
  for (const auto& k : kPlayerTexts) r.*k.field = TextOr(kv, k.key);
  std::string pw = kv.Get(kPasswordKey).value_or("");
  if (pw == kSecretMarker) {
    // Without a store, or without an entry in it, the password becomes empty; the marker text
    // itself never reaches the record.
    r.TCPPassWord = secrets ? secrets->Lookup(secretId).value_or("") : "";
  } else {
    r.TCPPassWord = text::EqualsNoCase(pw, "none") ? std::string() : pw;  // a plain old value
  }
  for (int n = 0; n < 8; ++n) {
    r.Fonts[n].Name = TextOr(kv, Indexed("Font[%d].Name", n));
    r.Fonts[n].Style = IntOr(kv, Indexed("Font[%d].Style", n), 0);
    r.Fonts[n].AA = IntOr(kv, Indexed("Font[%d].AA", n), 1);
  }
  for (int n = 0; n < 32; ++n) {
    r.ActorVolume[n] = IntOr(kv, Indexed("ActorVolume[%d]", n), 255);
    r.ActorMute[n] = IntOr(kv, Indexed("ActorMute[%d]", n), 0);
  }
  // Read without TextOr, so "none" is not special here: it would be taken as a folder name.
  for (int n = 0; n < 8; ++n) r.MediaFolder[n] = kv.Get(Indexed("MediaFolder[%d]", n)).value_or("");
}

}  // namespace

void ReadGameSettings(TSystemData& r, const MemoryStream& stream) {
  KeyValueList kv = ListOf(stream);
  r.ScreenWidth = IntOr(kv, "ScreenWidth", 800);
  r.ScreenHeight = IntOr(kv, "ScreenHeight", 600);
  r.GameTitle = kv.Get("GameTitle").value_or("");
  r.FormCaption = kv.Get("FormCaption").value_or("");
  // The default passes through int32_t only to fit IntOr; the cast back and the mask then keep the
  // low 24 bits, so a value of -1 becomes 0xFFFFFF.
  r.CodeKey = static_cast<uint32_t>(IntOr(kv, "CodeKey", static_cast<int32_t>(codec::kDefaultCodeKey))) &
              0xFFFFFFu;
  r.ThumWidth = IntOr(kv, "ThumWidth", 128);
  r.ThumHeight = IntOr(kv, "ThumHeight", 96);
  r.QuickSaveMode = IntOr(kv, "QuickSaveMode", 0);
  r.QuickSaveCount = IntOr(kv, "QuickSaveCount", 8);
  r.ConfigStartupSkip = FlagOr(kv, "ConfigStartupSkip", false);
  r.ConfigSoundTab = FlagOr(kv, "ConfigSoundTab", true);
  r.ConfigGamePadTab = FlagOr(kv, "ConfigGamePadTab", true);
  r.ConfigSpecTab = FlagOr(kv, "ConfigSpecTab", true);
  r.ConfigOptionTab = FlagOr(kv, "ConfigOptionTab", true);
  r.ConfigMovie = FlagOr(kv, "ConfigMovie", true);
  r.ConfigCRC = FlagOr(kv, "ConfigCRC", true);
  r.MulBGMVolume = IntOr(kv, "MulBGMVolume", 256);
  r.MulVOICEVolume = IntOr(kv, "MulVOICEVolume", 256);
  r.MulSEVolume = IntOr(kv, "MulSEVolume", 256);
  for (int n = 0; n < 32; ++n) {
    TKeyBinding& b = r.Keys[n];
    // Resetting first means that a missing or malformed line leaves the slot at code 0 with an
    // empty name instead of keeping an earlier binding.
    b = TKeyBinding{};
    auto v = kv.Get(Indexed("key[%d]", n));
    if (!v) continue;
    auto parts = text::SplitList(',', *v, true, 0, true);
    // Exactly two parts are required, the code and then the action: "13,OK" gives code 13 and name
    // "ok", while "13" alone leaves the slot reset.
    if (parts.size() != 2) continue;
    auto code = ParseSettingInt(parts[0]);
    if (!code) continue;
    b.code = *code;
    b.name = text::LowerAscii(parts[1]);
  }
}

void ReadPlayerSettings(TSystemData& r, const MemoryStream& stream,
                        platform::SecretStore* secrets) {
  // A stream has no file of its own: a stored password cannot be named here.
  ReadPlayerKeys(r, ListOf(stream), secrets, "");
}

void ReadVoiceGroups(TSystemData& r, const MemoryStream& stream) {
  KeyValueList kv = ListOf(stream);
  for (int n = 0; n < 32; ++n) {
    auto v = kv.Get(Indexed("act[%d]", n));
    // A missing act line empties its group, so names from an earlier read do not linger.
    r.VoiceGroups[n] = v ? text::SplitList(',', *v, true, 0, true) : std::vector<std::string>{};
  }
}

int VoiceGroupOf(const TSystemData& r, std::string_view speaker) {
  // Lower groups win, and "*" ends the search: with "*" in group 5, a speaker listed only in group
  // 6 still gets 5. Specific names therefore belong in groups before the wildcard.
  for (int n = 0; n < 32; ++n)
    for (const auto& name : r.VoiceGroups[n])
      if (name == "*" || text::EqualsNoCase(name, speaker)) return n;
  return 31;
}

// Multiplying before dividing keeps the fraction until the end, and the result is truncated:
// volume 255 with multiplier 128 gives 32640 / 256 = 127.
int32_t MusicVolume(const TSystemData& r) { return r.BGMVolume * r.MulBGMVolume / 256; }
int32_t VoiceVolume(const TSystemData& r) { return r.VOICEVolume * r.MulVOICEVolume / 256; }
int32_t EffectVolume(const TSystemData& r) { return r.SEVolume * r.MulSEVolume / 256; }

void LoadPlayerSettings(platform::FileSystem& fs, TSystemData& r,
                        const std::filesystem::path& file, platform::SecretStore* secrets) {
  std::vector<uint8_t> bytes;
  // Returning before anything is assigned keeps the record's current values; once the file is
  // read, every player key is overwritten, by defaults where needed.
  if (!fs.ReadFile(file, bytes)) return;
  if (!secrets) secrets = &platform::UserSecretStore();
  MemoryStream s(std::move(bytes));
  ReadPlayerKeys(r, ListOf(s), secrets, SecretId(file));
}

bool SavePlayerSettings(platform::FileSystem& disk, const TSystemData& r,
                        const std::filesystem::path& file, platform::SecretStore* secrets) {
  std::vector<uint8_t> old;
  const bool existed = disk.ReadFile(file, old);
  // Starting from the old text is what preserves lines this function does not know about.
  KeyValueList kv(std::string_view(reinterpret_cast<const char*>(old.data()), old.size()));
  if (existed) {
    std::filesystem::path bak = file;
    bak += ".bak";
    // A password an older file held in the clear moves to the secret store
    // now: the copy of the old file leaves its line out, so that no file of
    // the game folder keeps it.
    const std::optional<std::string> pw = kv.Get(kPasswordKey);
    // The marker, "none" and an empty value hold no password, so in those cases the backup gets
    // the old bytes unchanged.
    if (pw && *pw != kSecretMarker && !text::EqualsNoCase(*pw, "none") && !pw->empty()) {
      KeyValueList withoutPassword = kv;
      withoutPassword.Remove(kPasswordKey);
      const std::string text = withoutPassword.Text();
      old.assign(text.begin(), text.end());
    }
    disk.WriteFileAtomic(bak, old);  // errors ignored: the main write decides
  }
  for (const auto& k : kPlayerInts) kv.Set(k.key, std::to_string(r.*k.field));
  auto textValue = [](const std::string& v) { return v.empty() ? std::string("none") : v; };
  for (const auto& k : kPlayerTexts) kv.Set(k.key, textValue(r.*k.field));
  if (!secrets) secrets = &platform::UserSecretStore();
  const std::string id = SecretId(file);
  if (r.TCPPassWord.empty()) {
    // Erasing the entry as well keeps a cleared password from remaining in the store under this
    // id.
    secrets->Erase(id);
    kv.Set(kPasswordKey, "none");
  } else {
    secrets->Store(id, r.TCPPassWord);
    kv.Set(kPasswordKey, kSecretMarker);
  }
  for (int n = 0; n < 8; ++n) {
    kv.Set(Indexed("Font[%d].Name", n), textValue(r.Fonts[n].Name));
    kv.Set(Indexed("Font[%d].Style", n), std::to_string(r.Fonts[n].Style));
    kv.Set(Indexed("Font[%d].AA", n), std::to_string(r.Fonts[n].AA));
  }
  for (int n = 0; n < 32; ++n) {
    std::string vol = Indexed("ActorVolume[%d]", n), mute = Indexed("ActorMute[%d]", n);
    // 255 and 0 are the values ReadPlayerKeys assumes for absent keys, so dropping the line loads
    // back the same. Changing a default there needs the same change here, or omitted settings
    // would load differently.
    if (r.ActorVolume[n] == 255) kv.Remove(vol);
    else kv.Set(vol, std::to_string(r.ActorVolume[n]));
    if (r.ActorMute[n] == 0) kv.Remove(mute);
    else kv.Set(mute, std::to_string(r.ActorMute[n]));
  }
  for (int n = 0; n < 8; ++n) {
    std::string key = Indexed("MediaFolder[%d]", n);
    // Removing the line is how an empty folder is stored, since reading gives an absent key the
    // empty string.
    if (r.MediaFolder[n].empty()) kv.Remove(key);
    else kv.Set(key, r.MediaFolder[n]);
  }
  std::string out = kv.Text();
  return disk.WriteFileAtomic(
      file, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
}

}  // namespace kel
