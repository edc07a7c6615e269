// The user's secrets (the proxy password of the player settings): kept by the
// desktop's Secret Service through libsecret when one runs, otherwise in a
// per-user file readable only by its owner (mode 0600). Secrets are never
// logged.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kel::platform {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // id names the secret (for example the settings file it belongs to).
  virtual bool Store(std::string_view id, std::string_view secret) = 0;
  virtual std::optional<std::string> Lookup(std::string_view id) = 0;
  virtual bool Erase(std::string_view id) = 0;
};

// The process's store: the Secret Service when a session bus answers, else
// the file store in the per-user data folder ($XDG_DATA_HOME/kel/secrets, or
// ~/.local/share/kel/secrets).
SecretStore& UserSecretStore();

// A store in the given file (created with mode 0600, its folder with 0700).
std::unique_ptr<SecretStore> MakeFileSecretStore(const std::filesystem::path& file);

}  // namespace kel::platform
