#include "shell/kel_direct_show.h"

#include "shell/shell_messages.h"
#include "text/cp932.h"

namespace kel {

namespace {

constexpr std::string_view kMovieFolder = "movie\\";
constexpr std::string_view kDataFolder = "GameData\\";
// A click skips a movie only after it has played this long.
constexpr int64_t kSkipAfterMs = 1500;

bool IsAbsolute(std::string_view path) {
  return (!path.empty() && (path[0] == '\\' || path[0] == '/')) ||
         (path.size() >= 2 && path[1] == ':');
}

}  // namespace

std::string MovieNameOfRecordPath(std::string_view path) {
  const std::string n = NormalizeGamePath(path);
  if (!IsAbsolute(path)) {
    if (text::StartsWithNoCase(n, kMovieFolder)) return n.substr(kMovieFolder.size());
    return n;
  }
  // Older records hold where the file lay on the machine that saved them:
  // what follows the last movie folder, else the file name. Separators are
  // looked for on character boundaries only (a trail byte may be 0x5C).
  size_t afterMovie = std::string::npos, afterLast = 0;
  for (size_t i = 0; i < n.size(); i += text::CharLength(n, i)) {
    if (n[i] != '\\') continue;
    afterLast = i + 1;
    if (text::StartsWithNoCase(std::string_view(n).substr(i + 1), kMovieFolder))
      afterMovie = i + 1 + kMovieFolder.size();
  }
  return n.substr(afterMovie != std::string::npos ? afterMovie : afterLast);
}

TKelDirectShowPlayer::TKelDirectShowPlayer(TDirectShowPlayer& player, GameFiles& files,
                                           std::function<bool()> switchedOff,
                                           std::function<int()> volume,
                                           std::function<void(const std::string&)> log)
    : player_(player),
      files_(files),
      switchedOff_(std::move(switchedOff)),
      volume_(std::move(volume)),
      log_(std::move(log)) {}

void TKelDirectShowPlayer::Reset() {
  player_.Close();
  record_ = {};
  diskPath_.clear();
}

bool TKelDirectShowPlayer::Locate(std::string_view name) {
  const std::string relative = NormalizeGamePath(std::string(kMovieFolder) + std::string(name));
  if (name.empty() || !IsSafeRelativeName(relative)) return false;
  // The data folder first, then the game's medium.
  std::optional<std::filesystem::path> found;
  if (!files_.EngineFolder().empty())
    found = files_.FileSystem().FindFile(files_.EngineFolder(), std::string(kDataFolder) + relative);
  if (!found) found = files_.FindOnCdDrives(relative);
  if (!found) return false;
  record_.path = std::string(ShortStringText(relative, 127));
  diskPath_ = *found;
  return true;
}

void TKelDirectShowPlayer::SetRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  record_.left = left;
  record_.top = top;
  record_.width = width;
  record_.height = height;
}

void TKelDirectShowPlayer::Play() {
  if (SwitchedOff() || record_.path.empty() || diskPath_.empty()) return;
  player_.SetRect(record_.left, record_.top, record_.width, record_.height);
  player_.SetVolume(volume_ ? volume_() : 255);
  std::string why;
  if (!player_.Open(diskPath_, &why)) {
    // Skipped: the script goes on as after the movie's end.
    if (log_) log_("[ERROR]:" + shell_text::MovieCannotPlay() + record_.path + " (" + why + ")");
    return;
  }
  player_.Play();
}

bool TKelDirectShowPlayer::ClickSkips(int32_t x, int32_t y) const {
  if (player_.State() == 0 || player_.PlayedMs() <= kSkipAfterMs) return false;
  const MoviePlace p = player_.Shown();
  if (p.width <= 0 || p.height <= 0) return false;
  const int64_t right = int64_t{p.left} + p.width, bottom = int64_t{p.top} + p.height;
  return x > p.left && x < right && y > p.top && y < bottom;
}

void TKelDirectShowPlayer::SaveState(RecordWriter& out) {
  MovieRecord r = record_;
  r.state = player_.State();
  r.position = r.state == 0 ? 0 : player_.Position();
  SyncMovieRecord(out, r);
}

bool TKelDirectShowPlayer::LoadState(RecordReader& in) {
  MovieRecord r;
  SyncMovieRecord(in, r);
  if (!in.Ok()) return false;
  player_.Close();
  record_.left = r.left;
  record_.top = r.top;
  record_.width = r.width;
  record_.height = r.height;
  record_.position = r.position;
  record_.state = r.state;
  // A record without a movie leaves none located (not the one before).
  record_.path.clear();
  diskPath_.clear();
  if (!r.path.empty() && !Locate(MovieNameOfRecordPath(r.path))) {
    // Gone since the save: nothing plays; the name is kept (as the game's
    // own, whatever form the save held it in).
    record_.path = std::string(ShortStringText(
        NormalizeGamePath(std::string(kMovieFolder) + MovieNameOfRecordPath(r.path)), 127));
    diskPath_.clear();
  }
  if (r.state == 2) {
    Play();
    player_.Seek(r.position);
  }
  return true;
}

}  // namespace kel
