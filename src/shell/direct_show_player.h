// TDirectShowPlayer: plays one movie file over the game's picture. A movie
// decoder (platform/movie_decoder.h) reads the file; its pictures are
// converted at the size of the movie's rectangle and handed to the compositor
// as they fall due (MoviePicture); its sound goes to the movie's channel of
// the mixer. The movie's clock is the sound heard while the movie has sound
// (so pictures keep pace with it), and the engine's ticks otherwise, so a
// headless run shows the same pictures at the same ticks every time.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/movie_sound.h"
#include "graphics/argb8888.h"
#include "graphics/movie_picture.h"
#include "platform/file_system.h"
#include "platform/movie_decoder.h"

namespace kel {

// Where a movie's picture is shown on the screen.
struct MoviePlace {
  int32_t left = 0, top = 0, width = 0, height = 0;
  bool fillsScreen = false;
};

// The rectangle (left, top, width, height; a width or height of 0 or less
// the movie's own, all four 0 the whole screen with the movie's shape kept,
// centred) as the picture is shown for a movie of movieWidth x movieHeight
// on a screen of screenWidth x screenHeight. Sides are held to 1..4096.
MoviePlace PlaceMovie(int32_t left, int32_t top, int32_t width, int32_t height, int movieWidth,
                      int movieHeight, int screenWidth, int screenHeight);

class TDirectShowPlayer final : public MoviePicture {
 public:
  using DecoderMaker = std::function<std::unique_ptr<platform::MovieDecoder>()>;
  // Seeking units per second (positions are in 100 ns).
  static constexpr int64_t kUnitsPerSecond = 10000000;

  // sound may be null (movies are then silent); soundNowMs is the clock of
  // the output the sound is heard on.
  TDirectShowPlayer(DecoderMaker makeDecoder, platform::FileSystem& fs, TMovieSound* sound,
                    std::function<uint64_t()> soundNowMs);
  ~TDirectShowPlayer() override;
  TDirectShowPlayer(const TDirectShowPlayer&) = delete;
  TDirectShowPlayer& operator=(const TDirectShowPlayer&) = delete;

  // The screen the movie is shown on (800 x 600 until set).
  void SetScreenSize(int width, int height);

  // Closes any open movie, then opens the file (a disk path): false with the
  // reason when it does not exist or is no movie that can be shown. The
  // movie is then loaded and stopped at its start.
  bool Open(const std::filesystem::path& file, std::string* error);
  void Close();
  bool Loaded() const { return decoder_ != nullptr; }

  // Shows the movie and runs it from where it stands; Pause holds it (the
  // picture stays); Stop holds it and shows nothing.
  void Play();
  void Pause();
  void Stop();
  void SetRect(int32_t left, int32_t top, int32_t width, int32_t height);
  // 0–255, heard at (v − 255) × 16 hundredths of a decibel.
  void SetVolume(int volume);
  int Volume() const { return volume_; }

  // Positions in 100 ns from the movie's start.
  void Seek(int64_t position);
  int64_t Position() const { return clockUs_ * 10; }
  // The last picture has been shown for its time and the sound is over.
  bool AtEnd() const;
  // 0 nothing loaded or at the end, 1 paused, 2 running, else 0.
  int State() const;

  // Once per tick: the clock moves on and the pictures that fell due are
  // decoded, the newest kept for showing; the sound is read ahead.
  void Advance(int32_t elapsedMs);
  // Milliseconds of ticks since Play.
  int64_t PlayedMs() const { return playedMs_; }
  // Where the picture is shown now (sides 0 when nothing is).
  MoviePlace Shown() const;
  const platform::MovieInfo* Info() const { return decoder_ ? &decoder_->Info() : nullptr; }

  // MoviePicture.
  const TARGB8888* Picture() const override;
  int Left() const override { return place_.left; }
  int Top() const override { return place_.top; }
  bool FillsScreen() const override { return place_.fillsScreen; }
  uint64_t Serial() const override { return serial_; }

 private:
  enum RunState { kStopped = 0, kPaused = 1, kRunning = 2 };

  void Place();
  // The next picture into next_; false at the end of the pictures.
  bool DecodeNext();
  // Restarts the pictures at the decoder's position: the first one shown.
  void RestartPictures();
  void ReadSoundAhead();
  bool SoundOver() const;
  int64_t SoundClockUs() const;

  DecoderMaker makeDecoder_;
  platform::FileSystem& fs_;
  TMovieSound* sound_;
  std::function<uint64_t()> soundNowMs_;
  std::unique_ptr<platform::MovieDecoder> decoder_;
  int screenWidth_ = 800, screenHeight_ = 600;

  int32_t rectLeft_ = 0, rectTop_ = 0, rectWidth_ = 0, rectHeight_ = 0;
  MoviePlace place_;
  int volume_ = 255;
  RunState state_ = kStopped;
  bool visible_ = false;

  // The picture shown and the next one, decoded ahead; they change places.
  TARGB8888 pictures_[2];
  int shownIndex_ = 0;
  TARGB8888& Front() { return pictures_[shownIndex_]; }
  const TARGB8888& Front() const { return pictures_[shownIndex_]; }
  TARGB8888& Back() { return pictures_[1 - shownIndex_]; }
  bool hasShown_ = false;
  int64_t shownUs_ = 0;
  int64_t nextUs_ = -1;  // -1: no next picture
  bool picturesOver_ = false;
  int64_t frameUs_ = 40000;
  uint64_t serial_ = 0;

  int64_t clockUs_ = 0;
  int64_t playedMs_ = 0;
  // The sound clock: the movie time at which the sound channel was emptied,
  // and how long the heard position has stood still.
  int64_t soundBaseUs_ = 0;
  int64_t lastHeardUs_ = -1;
  int32_t soundStillMs_ = 0;
  std::vector<int16_t> soundBlock_;
};

}  // namespace kel
