/*
 * Keeps secrets by id behind the SecretStore interface, with two implementations: one goes through
 * libsecret's password calls, the other through a text file. UserSecretStore chooses between them
 * on its first call and keeps that choice for the life of the process. Ids and secrets go through
 * Hex on the way in, and secrets come back through Unhex. The file version holds nothing in memory
 * between calls: under its mutex it loads the whole file into a map, looks up or changes an entry,
 * and writes the whole map back after a change.
 */
#include "platform/secret_store.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "platform/disk_file_system.h"

namespace kel::platform {

namespace fs = std::filesystem;

namespace {

// The loop variable is unsigned so that bytes from 0x80 up index the digit table correctly: 0x8A
// gives "8a". The output holds only digits and the letters a to f, so it can never contain the
// space and newline that separate fields and lines in the file.
std::string Hex(std::string_view s) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

// Reverses Hex and accepts only what Hex writes: an odd length or an upper-case digit gives
// nullopt. Empty input gives an empty string, not nullopt, so an empty secret survives the round
// trip. For "8a", hi is 8 and lo is 10, which makes byte 138.
std::optional<std::string> Unhex(std::string_view s) {
  if (s.size() % 2) return std::nullopt;
  auto v = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < s.size(); i += 2) {
    int hi = v(s[i]), lo = v(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// Lines "hex(id) hex(secret)" in a file only its owner may read.
class FileSecretStore final : public SecretStore {
 public:
  explicit FileSecretStore(fs::path file) : file_(std::move(file)) {}

  bool Store(std::string_view id, std::string_view secret) override {
    // The lock covers loading and saving together; otherwise two threads could load the same map
    // and the later save would drop the other's entry.
    std::lock_guard<std::mutex> lock(mutex_);
    auto all = Load();
    all[std::string(id)] = std::string(secret);
    return Save(all);
  }
  std::optional<std::string> Lookup(std::string_view id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto all = Load();
    auto it = all.find(std::string(id));
    if (it == all.end()) return std::nullopt;
    return it->second;
  }
  bool Erase(std::string_view id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto all = Load();
    // An id that is not there counts as erased, and the file is left untouched.
    if (!all.erase(std::string(id))) return true;
    return Save(all);
  }

 private:
  // The caller holds mutex_. When ReadFile fails the result is an empty map, so callers see a
  // store without entries.
  std::map<std::string, std::string> Load() {
    std::map<std::string, std::string> all;
    std::vector<uint8_t> bytes;
    if (!disk_.ReadFile(file_, bytes)) return all;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t i = 0;
    while (i < text.size()) {
      size_t j = text.find('\n', i);
      // A last line without a newline still counts; i then becomes size + 1, which ends the loop.
      if (j == std::string_view::npos) j = text.size();
      std::string_view line = text.substr(i, j - i);
      i = j + 1;
      size_t sp = line.find(' ');
      if (sp == std::string_view::npos) continue;
      auto id = Unhex(line.substr(0, sp));
      auto secret = Unhex(line.substr(sp + 1));
      // Both halves must decode for the entry to count. When an id occurs twice, the later line
      // wins.
      if (id && secret) all[*id] = *secret;
    }
    return all;
  }

  // The caller holds mutex_. The map replaces the whole content of the file, so it must hold every
  // entry that is to be kept.
  bool Save(const std::map<std::string, std::string>& all) {
    std::error_code ec;
    // The error_code overload keeps a failure from throwing; the result of the write below is what
    // the caller sees.
    fs::create_directories(file_.parent_path(), ec);
    ::chmod(file_.parent_path().c_str(), 0700);
    std::string text;
    for (const auto& [id, secret] : all) text += Hex(id) + " " + Hex(secret) + "\n";
    // Replaced atomically, with mode 0600 from the start.
    auto w = disk_.BeginAtomicWrite(file_, /*ownerOnly=*/true);
    // Stops at the first step that fails, including a writer that could not be started, so true
    // means that Commit succeeded.
    return w && w->Write(text.data(), text.size()) && w->Commit();
  }

  fs::path file_;
  DiskFileSystem disk_;
  std::mutex mutex_;
};

// The static gives every call the same schema. The entry with a null name ends the attribute list,
// and "id" is the one attribute by which Store, Lookup and Erase find an item.
const SecretSchema* Schema() {
  static const SecretSchema schema = {
      "org.kel.Secret",
      SECRET_SCHEMA_NONE,
      {{"id", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// The desktop's Secret Service through libsecret. Ids are hex-encoded so
// that CP932 names reach D-Bus as valid text.
class ServiceSecretStore final : public SecretStore {
 public:
  bool Store(std::string_view id, std::string_view secret) override {
    GError* error = nullptr;
    // The label is for people looking at their keyring; items are matched by the attribute, not by
    // this text.
    std::string label = "Kel: " + Hex(id);
    // The secret is hex-encoded too: libsecret's password calls take text.
    gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                             Hex(secret).c_str(), nullptr, &error, "id",
                                             Hex(id).c_str(), nullptr);
    if (error) g_error_free(error);
    return ok;
  }
  // A null value means either no such item or a failed call, and both give nullopt. The returned
  // text belongs to the caller, so it is decoded into a copy before secret_password_free releases
  // it.
  std::optional<std::string> Lookup(std::string_view id) override {
    GError* error = nullptr;
    gchar* value =
        secret_password_lookup_sync(Schema(), nullptr, &error, "id", Hex(id).c_str(), nullptr);
    if (error) g_error_free(error);
    if (!value) return std::nullopt;
    auto out = Unhex(value);
    secret_password_free(value);
    return out;
  }
  bool Erase(std::string_view id) override {
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "id", Hex(id).c_str(), nullptr);
    // The call's own return value is also false when nothing matched, so the error decides
    // instead. Erasing an unknown id therefore succeeds, as it does in the file store.
    bool ok = error == nullptr;
    if (error) g_error_free(error);
    return ok;
  }

  // True when a Secret Service answers on the session bus.
  static bool Available() {
    // Without a bus address in the environment the service is not asked at all.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) return false;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    bool ok = service != nullptr && error == nullptr;
    if (error) g_error_free(error);
    // The service comes with a reference that this function owns and must give back.
    if (service) g_object_unref(service);
    return ok;
  }
};

// Separate from the function of the same name in user_folders.cpp, whose header would make calls
// here ambiguous. A variable that is set but empty counts as unset, and the last resort is a
// folder relative to the working directory.
fs::path UserDataFolder() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "kel";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/kel";
  return fs::path(".kel");
}

}  // namespace

std::unique_ptr<SecretStore> MakeFileSecretStore(const fs::path& file) {
  return std::make_unique<FileSecretStore>(file);
}

SecretStore& UserSecretStore() {
  // Initialising a static local is thread-safe and happens once, so a Secret Service that starts
  // later is not picked up.
  static std::unique_ptr<SecretStore> store = [] () -> std::unique_ptr<SecretStore> {
    if (ServiceSecretStore::Available()) return std::make_unique<ServiceSecretStore>();
    return MakeFileSecretStore(UserDataFolder() / "secrets");
  }();
  return *store;
}

}  // namespace kel::platform
