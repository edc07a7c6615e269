// TKelDirectShowPlayer: the movie player as the engine uses it (the show
// object and the movie wait): finding "movie\" + name in the data folder or
// on the game's medium, the rectangle, the "MovieDecoder" switch, and the
// player's record in saved games. Movie files are plain files, not pack
// members.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "script/script_members.h"
#include "shell/direct_show_player.h"
#include "storage/game_files.h"
#include "storage/record_io.h"

namespace kel {

// The player's saved record (156 bytes). path is the movie's name relative to
// the data folder or medium ("movie\op.mpg"), never a path of the machine.
struct MovieRecord {
  int32_t left = 0, top = 0, width = 0, height = 0;
  std::string path;       // one length byte and 127 bytes
  int64_t position = 0;   // 100 ns from the movie's start
  int32_t state = 0;      // 0 stopped or ended, 1 paused, 2 playing
};

template <typename Io, RecordOf<MovieRecord> R>
void SyncMovieRecord(Io& io, R& r) {
  io.Field(r.left);
  io.Field(r.top);
  io.Field(r.width);
  io.Field(r.height);
  io.ShortString(r.path, 127);
  io.Field(r.position);
  io.Field(r.state);
}

// The name to look for below "movie\" from a record's path: its own name for
// "movie\..." (any case); for an absolute path of older records, what
// follows its last "\movie\" folder, else its file name.
std::string MovieNameOfRecordPath(std::string_view path);

class TKelDirectShowPlayer final : public ScriptMoviePlayer {
 public:
  // switchedOff: the "MovieDecoder" setting is 0; volume: the volume to play
  // at (0–255); log: a line for the error log.
  TKelDirectShowPlayer(TDirectShowPlayer& player, GameFiles& files,
                       std::function<bool()> switchedOff, std::function<int()> volume,
                       std::function<void(const std::string&)> log);

  void Reset() override;
  bool Locate(std::string_view name) override;
  void SetRect(int32_t left, int32_t top, int32_t width, int32_t height) override;
  void Play() override;
  bool IsPlaying() const override { return player_.State() == 2; }
  void Stop() override { player_.Stop(); }
  void Advance(int32_t elapsed) override { player_.Advance(elapsed); }
  bool SwitchedOff() const override { return switchedOff_ && switchedOff_(); }
  bool ClickSkips(int32_t x, int32_t y) const override;
  void SaveState(RecordWriter& out) override;
  bool LoadState(RecordReader& in) override;

  const MovieRecord& Record() const { return record_; }
  // Where the located movie lies on the disk (empty before Locate).
  const std::filesystem::path& DiskPath() const { return diskPath_; }

 private:
  TDirectShowPlayer& player_;
  GameFiles& files_;
  std::function<bool()> switchedOff_;
  std::function<int()> volume_;
  std::function<void(const std::string&)> log_;
  MovieRecord record_;
  std::filesystem::path diskPath_;
};

}  // namespace kel
