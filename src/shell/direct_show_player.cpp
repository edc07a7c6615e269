/*
 * Decodes a movie's pictures one ahead into two buffers and shows the newest whose time has come.
 * Open loads the decoder and the first picture, Play starts the clock, and each Advance tops up
 * the sound, moves clockUs_ on and swaps the buffers for every picture due. The clock follows the
 * heard sound until that is over, then the ticks. Open, Stop and Seek empty the sound channel and
 * therefore also reset soundBaseUs_, to which the heard time is added.
 */
#include "shell/direct_show_player.h"

#include <algorithm>

namespace kel {

namespace {

constexpr int32_t kMaxSide = 4096;
// Sound read ahead of what is being heard.
constexpr size_t kSoundAheadFrames = 44100;
constexpr size_t kSoundBlockFrames = 4096;
// Heard position standing still this long while the movie runs: the output
// is not playing (or starved); the pictures go on by the ticks.
constexpr int32_t kSoundStillMs = 500;

int32_t Side(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 1, kMaxSide)); }

}  // namespace

MoviePlace PlaceMovie(int32_t left, int32_t top, int32_t width, int32_t height, int movieWidth,
                      int movieHeight, int screenWidth, int screenHeight) {
  MoviePlace p;
  if (left == 0 && top == 0 && width == 0 && height == 0 && movieWidth > 0 && movieHeight > 0 &&
      screenWidth > 0 && screenHeight > 0) {
    // The whole screen, the movie's shape kept, centred.
    int64_t w = screenWidth, h = screenHeight;
    // A 1280 x 720 movie on an 800 x 600 screen has the wider shape: the width stays 800, the
    // height becomes (720 * 800 + 640) / 1280 = 450 and the top 75.
    if (int64_t{movieWidth} * screenHeight >= int64_t{movieHeight} * screenWidth)
      h = (int64_t{movieHeight} * screenWidth + movieWidth / 2) / movieWidth;
    else
      w = (int64_t{movieWidth} * screenHeight + movieHeight / 2) / movieHeight;
    p.width = Side(w);
    p.height = Side(h);
    p.left = (screenWidth - p.width) / 2;
    p.top = (screenHeight - p.height) / 2;
    p.fillsScreen = true;
    return p;
  }
  p.left = left;
  p.top = top;
  p.width = Side(width > 0 ? width : movieWidth);
  p.height = Side(height > 0 ? height : movieHeight);
  return p;
}

TDirectShowPlayer::TDirectShowPlayer(DecoderMaker makeDecoder, platform::FileSystem& fs,
                                     TMovieSound* sound, std::function<uint64_t()> soundNowMs)
    : makeDecoder_(std::move(makeDecoder)),
      fs_(fs),
      sound_(sound),
      soundNowMs_(std::move(soundNowMs)),
      soundBlock_(kSoundBlockFrames * 2) {}

TDirectShowPlayer::~TDirectShowPlayer() { Close(); }

void TDirectShowPlayer::SetScreenSize(int width, int height) {
  screenWidth_ = std::max(1, width);
  screenHeight_ = std::max(1, height);
  Place();
}

bool TDirectShowPlayer::Open(const std::filesystem::path& file, std::string* error) {
  Close();
  std::unique_ptr<platform::ReadableFile> readable = fs_.OpenForReading(file);
  if (!readable) {
    if (error) *error = "the file cannot be read";
    return false;
  }
  std::unique_ptr<platform::MovieDecoder> decoder = makeDecoder_ ? makeDecoder_() : nullptr;
  std::string why;
  if (!decoder || !decoder->Open(std::move(readable), &why)) {
    if (error) *error = decoder ? why : "no movie decoder";
    return false;
  }
  // Taken over only once it has opened, so a failed Open leaves the player closed.
  decoder_ = std::move(decoder);
  const platform::MovieInfo& info = decoder_->Info();
  // A rate of 30000/1001 gives 33366 us; an unknown rate counts as 25 pictures a second.
  frameUs_ = info.frameRateNum > 0 && info.frameRateDen > 0
                 ? std::max<int64_t>(1, int64_t{1000000} * info.frameRateDen / info.frameRateNum)
                 : 40000;
  // The output size must be set before the first picture is decoded.
  Place();
  RestartPictures();
  if (sound_) {
    sound_->Clear();
    sound_->SetVolume(volume_);
  }
  soundBaseUs_ = 0;
  lastHeardUs_ = -1;
  soundStillMs_ = 0;
  return true;
}

void TDirectShowPlayer::Close() {
  const bool hadMovie = decoder_ != nullptr;
  decoder_.reset();
  state_ = kStopped;
  visible_ = false;
  hasShown_ = false;
  nextUs_ = -1;
  picturesOver_ = false;
  clockUs_ = 0;
  playedMs_ = 0;
  pictures_[0].Release();
  pictures_[1].Release();
  if (sound_ && hadMovie) sound_->Clear();
}

void TDirectShowPlayer::Place() {
  const platform::MovieInfo* info = Info();
  place_ = PlaceMovie(rectLeft_, rectTop_, rectWidth_, rectHeight_, info ? info->width : 0,
                      info ? info->height : 0, screenWidth_, screenHeight_);
  if (decoder_) decoder_->SetOutputSize(place_.width, place_.height);
}

bool TDirectShowPlayer::DecodeNext() {
  nextUs_ = -1;
  if (!decoder_ || picturesOver_) return false;
  const int w = decoder_->OutputWidth(), h = decoder_->OutputHeight();
  TARGB8888& next = Back();
  if (next.Width() != w || next.Height() != h) next.SetSize(w, h);
  int64_t us = 0;
  if (next.Empty() ||
      decoder_->NextPicture(next.Pixels(), w, &us) != platform::MovieDecoder::Result::kPicture) {
    // The end, or a stream that cannot be decoded any further: what was
    // shown stays until its time is over.
    picturesOver_ = true;
    return false;
  }
  next.Touch();
  nextUs_ = us;
  return true;
}

void TDirectShowPlayer::RestartPictures() {
  hasShown_ = false;
  picturesOver_ = false;
  if (DecodeNext()) {
    shownIndex_ = 1 - shownIndex_;
    shownUs_ = nextUs_;
    hasShown_ = true;
    ++serial_;
    DecodeNext();
  }
}

void TDirectShowPlayer::Play() {
  if (!decoder_) return;
  // Only a start after Open or Stop counts from 0; resuming from a pause goes on counting.
  if (state_ == kStopped) playedMs_ = 0;
  visible_ = true;
  state_ = kRunning;
  if (sound_) sound_->SetPaused(false);
  ReadSoundAhead();
}

void TDirectShowPlayer::Pause() {
  if (!decoder_) return;
  state_ = kPaused;
  if (sound_) sound_->SetPaused(true);
}

void TDirectShowPlayer::Stop() {
  if (!decoder_) return;
  state_ = kStopped;
  visible_ = false;
  if (sound_) sound_->Clear();
  soundBaseUs_ = clockUs_;
  lastHeardUs_ = -1;
}

void TDirectShowPlayer::SetRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  rectLeft_ = left;
  rectTop_ = top;
  rectWidth_ = width;
  rectHeight_ = height;
  Place();
}

void TDirectShowPlayer::SetVolume(int volume) {
  volume_ = std::clamp(volume, 0, 255);
  if (sound_ && decoder_) sound_->SetVolume(volume_);
}

// Converts 100 ns units to microseconds: 25000000 becomes 2500000, or 2.5 s; a negative position
// counts as 0. The decoder moves first because RestartPictures decodes from where it stands. Sound
// is read at once only while running; otherwise Play reads it.
void TDirectShowPlayer::Seek(int64_t position) {
  if (!decoder_) return;
  const int64_t us = std::max<int64_t>(position, 0) / 10;
  decoder_->Seek(us);
  clockUs_ = us;
  RestartPictures();
  if (sound_) {
    sound_->Clear();
    sound_->SetPaused(state_ == kPaused);
  }
  soundBaseUs_ = us;
  lastHeardUs_ = -1;
  soundStillMs_ = 0;
  if (state_ == kRunning) ReadSoundAhead();
}

// True also for a movie without sound, which leaves the clock to the ticks. The decoder's end is
// not enough: what is queued must still be heard.
bool TDirectShowPlayer::SoundOver() const {
  return !sound_ || !decoder_ || !decoder_->Info().hasAudio ||
         (decoder_->AudioEnded() && sound_->Queued() == 0);
}

// Call only when SoundOver() is false, which proves that sound_ is not null.
int64_t TDirectShowPlayer::SoundClockUs() const {
  return soundBaseUs_ + sound_->HeardUs(soundNowMs_ ? soundNowMs_() : 0);
}

bool TDirectShowPlayer::AtEnd() const {
  if (!decoder_) return false;
  // With the last picture due at 4960000 us and 40000 us a picture, the pictures end at 5000000.
  return picturesOver_ && nextUs_ < 0 && (!hasShown_ || clockUs_ >= shownUs_ + frameUs_) &&
         SoundOver();
}

// state_ itself stays kRunning at the end; only this report turns to 0.
int TDirectShowPlayer::State() const {
  if (!decoder_ || AtEnd()) return kStopped;
  return state_;
}

void TDirectShowPlayer::ReadSoundAhead() {
  if (!sound_ || !decoder_ || !decoder_->Info().hasAudio) return;
  while (sound_->Queued() < kSoundAheadFrames) {
    const size_t room = std::min(sound_->Space(), kSoundBlockFrames);
    if (room == 0) break;
    const size_t got = decoder_->ReadAudio(soundBlock_.data(), room);
    if (got == 0) break;
    sound_->Push(soundBlock_.data(), got);
  }
}

void TDirectShowPlayer::Advance(int32_t elapsedMs) {
  if (!decoder_ || state_ != kRunning || elapsedMs <= 0) return;
  playedMs_ += elapsedMs;
  ReadSoundAhead();
  if (!SoundOver()) {
    // The sound leads: the pictures are those of what is heard now.
    const int64_t heard = SoundClockUs();
    if (heard != lastHeardUs_) {
      lastHeardUs_ = heard;
      soundStillMs_ = 0;
      // Never backwards: after the ticks have led, the clock stands until the sound has caught up.
      clockUs_ = std::max(clockUs_, heard);
    } else if ((soundStillMs_ += elapsedMs) > kSoundStillMs) {
      // With ticks of 16 ms the first 31 still ones add up to 496 and hold the clock; the 32nd
      // makes 512 and moves it.
      clockUs_ += int64_t{elapsedMs} * 1000;
    }
  } else {
    clockUs_ += int64_t{elapsedMs} * 1000;
  }
  // Every picture that fell due; the newest is shown.
  while (nextUs_ >= 0 && nextUs_ <= clockUs_) {
    // A step from 0 to 100000 us with pictures at 40000, 80000 and 120000 swaps twice and leaves
    // the third waiting.
    shownIndex_ = 1 - shownIndex_;
    shownUs_ = nextUs_;
    hasShown_ = true;
    ++serial_;
    DecodeNext();
  }
}

// The size is the picture's own, not that of place_: pictures decoded before a SetRect keep the
// old size until later ones replace them.
MoviePlace TDirectShowPlayer::Shown() const {
  if (!Picture()) return {};
  MoviePlace p = place_;
  p.width = Front().Width();
  p.height = Front().Height();
  return p;
}

// Fetch the pointer anew after each Advance or Seek: its buffer is decoded over once the two have
// changed places.
const TARGB8888* TDirectShowPlayer::Picture() const {
  return visible_ && hasShown_ && decoder_ ? &Front() : nullptr;
}

}  // namespace kel
