#include "audio/ogg_data.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "audio/audio_messages.h"
#include "audio/vorbis_check.h"
#include "text/cp932.h"

namespace kel {

namespace {

// Below this the fade counts as silence: 0.01 of full volume.
constexpr int64_t kSilentVolume = kVolumeUnity / 100;
// ⌊volume / kGainUnit⌋ is the volume in 1/256 steps.
constexpr int64_t kGainUnit = 2822400;
constexpr size_t kScratchBytes = 4096;
// Consecutive reads that give neither sound nor an end before a stream
// counts as broken (holes in the data are skipped).
constexpr int kMaxStalls = 64;
// ReadConverted's answer for a rate or channel count it cannot convert.
constexpr long kUnsupportedFormat = -1000;

// The decoder library reads the file from memory through these.
size_t ReadCallback(void* ptr, size_t size, size_t nmemb, void* source) {
  // The library takes a short read with errno set for a read error, so a
  // stale errno from elsewhere must not reach it: memory does not fail.
  errno = 0;
  if (size == 0) return 0;
  auto* s = static_cast<MemoryStream*>(source);
  return s->Read(ptr, size * nmemb) / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<MemoryStream*>(source);
  int64_t base = 0;
  if (whence == SEEK_CUR)
    base = static_cast<int64_t>(s->Position());
  else if (whence == SEEK_END)
    base = static_cast<int64_t>(s->Size());
  else if (whence != SEEK_SET)
    return -1;
  if (offset > INT64_MAX - base) return -1;
  const int64_t pos = base + offset;
  if (pos < 0 || pos > static_cast<int64_t>(s->Size())) return -1;
  s->Seek(static_cast<size_t>(pos));
  return 0;
}

long TellCallback(void* source) {
  return static_cast<long>(static_cast<MemoryStream*>(source)->Position());
}

// The stream is a member of the decoder and is released with it.
int CloseCallback(void*) { return 0; }

const ov_callbacks kCallbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

}  // namespace

TOggData::TOggData(size_t bufferLength, SoundClock clock)
    : clock_(std::move(clock)), buffer_(bufferLength & ~size_t{7}, 0), scratch_(kScratchBytes) {}

TOggData::~TOggData() {
  std::lock_guard lock(mu_);
  ResetLocked();
}

bool TOggData::Open(MemoryStream bytes, std::string* error) {
  std::lock_guard lock(mu_);
  ResetLocked();
  source_ = std::move(bytes);
  source_.Seek(0);
  if (!VorbisStreamsDecodable(source_.Bytes()) ||
      ov_open_callbacks(&source_, &file_, nullptr, 0, kCallbacks) != 0) {
    // The library has cleared its state; the bytes go.
    source_ = MemoryStream();
    if (error) *error = audio_text::FileReadFailed();
    return false;
  }
  open_ = true;
  if (vorbis_comment* vc = ov_comment(&file_, -1)) {
    if (vc->vendor) vendor_ = text::Utf8ToCp932(vc->vendor);
    for (int i = 0; i < vc->comments; ++i) {
      if (!vc->user_comments[i]) continue;
      comments_.push_back(text::Utf8ToCp932(std::string_view(
          vc->user_comments[i], static_cast<size_t>(std::max(0, vc->comment_lengths[i])))));
    }
  }
  if (vorbis_info* vi = ov_info(&file_, -1)) {
    channels_ = vi->channels;
    rate_ = static_cast<int>(vi->rate);
  }
  totalTime_ = std::max(0.0, ov_time_total(&file_, -1));
  if (!std::isfinite(totalTime_)) totalTime_ = 0;
  const ogg_int64_t samples = std::max<ogg_int64_t>(0, ov_pcm_total(&file_, -1));
  decodedLength_ = static_cast<uint64_t>(samples) * 4 * (rate_ == 22050 ? 2 : 1);
  loops_ = ParseLoopPoints(comments_);
  loaded_ = true;
  return true;
}

void TOggData::Reset() {
  std::lock_guard lock(mu_);
  ResetLocked();
}

void TOggData::ResetLocked() {
  StopLocked();
  vendor_.clear();
  comments_.clear();
  channels_ = 0;
  rate_ = 0;
  totalTime_ = 0;
  decodedLength_ = 0;
  if (open_) ov_clear(&file_);
  open_ = false;
  broken_ = false;
  source_ = MemoryStream();
  loaded_ = false;
  loops_ = {};
  std::fill(buffer_.begin(), buffer_.end(), 0);
  pending_.clear();
  pendingPos_ = 0;
}

void TOggData::Play(bool loop) {
  std::lock_guard lock(mu_);
  if (!loaded_) return;
  playing_ = true;
  looping_ = loop;
}

void TOggData::Stop() {
  std::lock_guard lock(mu_);
  StopLocked();
}

void TOggData::StopLocked() {
  playing_ = false;
  looping_ = false;
  if (open_) SeekLocked(0);
  for (LoopPoint& p : loops_) p.counter = 0;
  std::fill(buffer_.begin(), buffer_.end(), 0);
}

bool TOggData::SeekLocked(double seconds) {
  pending_.clear();
  pendingPos_ = 0;
  if (!open_ || broken_) return false;
  // The decoder refuses a time seek to the very end; the last sample is fine.
  if (seconds >= totalTime_ && totalTime_ > 0)
    return ov_pcm_seek(&file_, ov_pcm_total(&file_, -1)) == 0;
  return ov_time_seek(&file_, seconds) == 0;
}

void TOggData::FadeTo(double seconds, double target) {
  if (std::isnan(target)) return;
  target = std::clamp(target, 0.0, 2.0);
  const int64_t t = std::llround(target * static_cast<double>(kVolumeUnity));
  std::lock_guard lock(mu_);
  targetVolume_ = t;
  if (!(seconds >= 0.01)) {  // also a NaN time
    volume_ = t;
    step_ = 0;
    return;
  }
  const double frames = std::min(seconds, 1e7) * 44100.0;
  step_ = static_cast<int64_t>((static_cast<double>(t - volume_)) / frames);
  // A step that rounds to nothing would never arrive: move by the least step.
  if (step_ == 0 && t != volume_) step_ = t > volume_ ? 1 : -1;
}

void TOggData::SeekTo(double seconds) {
  if (std::isnan(seconds)) return;
  std::lock_guard lock(mu_);
  if (!loaded_ || !ov_seekable(&file_)) return;
  SeekLocked(std::clamp(seconds, 0.0, totalTime_));
}

double TOggData::Tell() {
  std::lock_guard lock(mu_);
  return open_ && !broken_ ? std::max(0.0, ov_time_tell(&file_)) : 0.0;
}

double TOggData::HeardPosition() {
  std::lock_guard lock(mu_);
  if (!open_) return 0.0;
  const double bufferSeconds = static_cast<double>(buffer_.size()) / kBytesPerSecond;
  const double sinceFill = static_cast<double>(Now() - lastFillMs_) / 1000.0;
  double pos = ov_time_tell(&file_) - bufferSeconds + std::min(sinceFill, bufferSeconds);
  // Just after a start or a wrap the estimate falls before the file's start.
  return std::clamp(pos, 0.0, totalTime_);
}

int TOggData::State() {
  std::lock_guard lock(mu_);
  return StateLocked();
}

int TOggData::StateLocked() const {
  if (!loaded_) return 0;
  if (!playing_) return 1;
  return looping_ ? 3 : 2;
}

long TOggData::ReadConverted(uint8_t* dst, size_t length) {
  if (pendingPos_ < pending_.size()) {
    size_t n = std::min(length, pending_.size() - pendingPos_);
    std::memcpy(dst, pending_.data() + pendingPos_, n);
    pendingPos_ += n;
    return static_cast<long>(n);
  }
  // Ask the decoder for no more than the request needs, so that its position
  // is the position of what was handed out.
  const vorbis_info* cur = ov_info(&file_, -1);
  size_t want = scratch_.size();
  if (cur && cur->channels > 0) {
    const size_t inFrame = static_cast<size_t>(cur->channels) * 2;
    const size_t f = (cur->rate == 22050 ? 2 : 1) * (cur->channels == 1 ? 2 : 1);
    const size_t need = (length / f + inFrame - 1) / inFrame * inFrame;
    want = std::clamp(need, inFrame, scratch_.size() / inFrame * inFrame);
  }
  if (broken_) return OV_EFAULT;
  int link = 0;
  long got = ov_read(&file_, reinterpret_cast<char*>(scratch_.data()), static_cast<int>(want), 0, 2,
                     1, &link);
  if (got <= 0) return got;
  vorbis_info* vi = ov_info(&file_, link);
  if (!vi) return OV_EFAULT;
  if ((vi->channels != 1 && vi->channels != 2) || (vi->rate != 44100 && vi->rate != 22050))
    return kUnsupportedFormat;
  const bool mono = vi->channels == 1;
  const int factor = (vi->rate == 22050 ? 2 : 1) * (mono ? 2 : 1);
  const size_t inBytes = static_cast<size_t>(got);
  const size_t outBytes = inBytes * factor;
  uint8_t* out = dst;
  if (outBytes > length) {
    pending_.resize(outBytes);
    pendingPos_ = 0;
    out = pending_.data();
  }
  const auto* in = reinterpret_cast<const int16_t*>(scratch_.data());
  auto* o = reinterpret_cast<int16_t*>(out);
  const size_t samples = inBytes / 2;
  if (factor == 1) {
    std::memcpy(out, scratch_.data(), inBytes);
  } else if (vi->rate == 44100) {  // mono: each sample to both sides
    for (size_t i = 0; i < samples; ++i) o[2 * i] = o[2 * i + 1] = in[i];
  } else if (!mono) {  // 22050 stereo: each frame twice
    for (size_t i = 0; i < samples / 2; ++i) {
      o[4 * i] = o[4 * i + 2] = in[2 * i];
      o[4 * i + 1] = o[4 * i + 3] = in[2 * i + 1];
    }
  } else {  // 22050 mono: each sample to both sides of two frames
    for (size_t i = 0; i < samples; ++i)
      o[4 * i] = o[4 * i + 1] = o[4 * i + 2] = o[4 * i + 3] = in[i];
  }
  if (out == dst) return static_cast<long>(outBytes);
  std::memcpy(dst, pending_.data(), length);
  pendingPos_ = length;
  return static_cast<long>(length);
}

TOggData::DecodeEnd TOggData::Decode(uint8_t* dst, size_t length, bool playback, size_t* done,
                                     bool stopAtWrap) {
  size_t n = 0;
  int stalls = 0;
  bool rewound = false;  // rewound at the end without a byte since
  DecodeEnd end = DecodeEnd::kFull;
  while (n < length) {
    long r = ReadConverted(dst + n, length - n);
    if (r > 0) {
      n += static_cast<size_t>(r);
      stalls = 0;
      rewound = false;
      continue;
    }
    if (r == OV_HOLE && ++stalls <= kMaxStalls) continue;
    if (r < 0) {
      // After a failure inside the decoder library its state cannot be
      // trusted (a later seek could divide by zero in it): the file is not
      // touched again until it is opened anew.
      if (r != kUnsupportedFormat) broken_ = true;
      end = DecodeEnd::kError;
      break;
    }
    // End of the stream. A looping stream starts again, unless it has no
    // sound at all.
    if (playback && looping_ && !rewound) {
      rewound = true;
      if (SeekLocked(0)) {
        if (!stopAtWrap) continue;
        end = DecodeEnd::kWrapped;
        break;
      }
    }
    if (playback) {
      playing_ = false;
      looping_ = false;
    }
    SeekLocked(0);
    end = DecodeEnd::kEnd;
    break;
  }
  if (n < length) std::memset(dst + n, 0, length - n);
  *done = n;
  return end;
}

size_t TOggData::Fill(uint8_t* buffer, size_t length) {
  std::lock_guard lock(mu_);
  return FillLocked(buffer, length);
}

size_t TOggData::FillLocked(uint8_t* buffer, size_t length) {
  length &= ~size_t{3};
  capturedState_ = StateLocked();
  if (volume_ < kSilentVolume && targetVolume_ < kSilentVolume) {
    playing_ = false;
    looping_ = false;
  }
  if (!loaded_ || !playing_) {
    std::memset(buffer, 0, length);
    return 0;
  }
  lastFillMs_ = Now();
  // The fill is decoded in stretches: up to the loop point playback reaches
  // first, or up to the end of the file when it wraps round, and the loop
  // points are looked at again from where each stretch leaves playback. So a
  // loop point fires on every pass, also when the wrap falls inside a fill.
  size_t pos = 0;
  int idle = 0;  // stretches in a row that gave no bytes
  DecodeEnd end = DecodeEnd::kFull;
  while (pos < length) {
    const size_t rest = length - pos;
    size_t got = 0;
    if (idle >= 2) {
      // Loop points that send playback where it stands (a target at its own
      // trigger) or a file without sound: the rest plays on without them.
      end = Decode(buffer + pos, rest, true, &got, false);
      pos += got;
      break;
    }
    const int fire = DueLoopPoint(rest);
    size_t want = rest;
    if (fire >= 0) {
      const double d = ov_time_tell(&file_);
      const double g = std::max(0.0, std::round((loops_[fire].trigger - d) * kBytesPerSecond));
      want = std::min(static_cast<size_t>(std::min(g, 1e15)) & ~size_t{3}, rest);
    }
    end = Decode(buffer + pos, want, true, &got, true);
    pos += got;
    idle = got > 0 ? 0 : idle + 1;
    if (end == DecodeEnd::kError || end == DecodeEnd::kEnd) break;
    if (fire >= 0) {
      // The trigger was reached (or the end of the file just before it).
      LoopPoint& p = loops_[fire];
      if (p.limit != -1) ++p.counter;
      SeekLocked(std::clamp(p.target, 0.0, totalTime_));
    }
  }
  if (pos < length) std::memset(buffer + pos, 0, length - pos);
  if (end == DecodeEnd::kError) {
    // A broken stream stops and rewinds this channel; the others go on.
    ++decodeErrors_;
    StopLocked();
    std::memset(buffer, 0, length);
    return 0;
  }
  auto* frames = reinterpret_cast<int16_t*>(buffer);
  if (eq_.Active()) eq_.Apply(frames, length / 4);
  ApplyGain(frames, length / 4);
  return pos;
}

int TOggData::DueLoopPoint(size_t length) {
  const double d = ov_time_tell(&file_);
  const double span = static_cast<double>(length) / kBytesPerSecond;
  int fire = -1;
  for (int i = 0; i < kLoopPointCount; ++i) {
    LoopPoint& p = loops_[i];
    const double t = p.trigger;
    if (d <= t && t <= d + span && (p.limit == -1 || p.counter < p.limit)) {
      if (fire < 0 || t < loops_[fire].trigger) fire = i;
    }
    if (d > t) p.counter = 0;
  }
  return fire;
}

int64_t StreamGainFactor(int groupGain, int64_t volume) {
  return (255 * int64_t{groupGain} / 256) * (volume / kGainUnit) / 256;
}

int16_t ApplyStreamGain(int64_t k, int16_t sample) {
  int64_t s = k * sample / 256;  // rounds toward zero
  if (k >= 256) s = std::clamp<int64_t>(s, -32766, 32766);
  return static_cast<int16_t>(s);
}

void TOggData::ApplyGain(int16_t* frames, size_t count) {
  size_t i = 0;
  for (; i < count && step_ != 0; ++i) {
    volume_ += step_;
    if (std::llabs(targetVolume_ - volume_) < std::llabs(step_)) {
      volume_ = targetVolume_;
      step_ = 0;
    }
    const int64_t k = StreamGainFactor(groupGain_, volume_);
    frames[2 * i] = ApplyStreamGain(k, frames[2 * i]);
    frames[2 * i + 1] = ApplyStreamGain(k, frames[2 * i + 1]);
  }
  const int64_t k = StreamGainFactor(groupGain_, volume_);
  for (i *= 2; i < count * 2; ++i) frames[i] = ApplyStreamGain(k, frames[i]);
}

size_t TOggData::FillHalf(int32_t* mix) {
  std::lock_guard lock(mu_);
  const size_t half = buffer_.size() / 2;
  const int next = 1 - lastHalf_;
  uint8_t* dst = buffer_.data() + next * half;
  const size_t n = FillLocked(dst, half);
  lastHalf_ = next;
  if (n > 0 && mix) {
    const auto* s = reinterpret_cast<const int16_t*>(dst);
    for (size_t i = 0; i < half / 2; ++i) mix[i] += s[i];
  }
  return n;
}

double TOggData::Level(int side) {
  std::lock_guard lock(mu_);
  if (!loaded_ || buffer_.empty()) return 0.0;
  const uint64_t elapsedMs = Now() - lastFillMs_;
  const uint64_t elapsed = elapsedMs * kBytesPerSecond / 1000 / 4 * 4;
  if (elapsed >= buffer_.size()) return 0.0;
  // What is heard now began in the half filled before the most recent one.
  const size_t start = static_cast<size_t>(1 - lastHalf_) * (buffer_.size() / 2);
  return BufferLevel(buffer_.data(), buffer_.size(), (start + elapsed) % buffer_.size(), side);
}

void TOggData::FindSound(int threshold) {
  std::lock_guard lock(mu_);
  if (!loaded_) return;
  uint8_t block[256];
  double found = -1;
  for (;;) {
    const double pos = ov_time_tell(&file_);
    size_t got = 0;
    if (Decode(block, sizeof block, false, &got) != DecodeEnd::kFull) break;
    const auto* s = reinterpret_cast<const int16_t*>(block);
    int64_t sum = 0;
    for (size_t i = 0; i < sizeof block / 2; ++i) sum += std::abs(static_cast<int>(s[i]));
    if (sum / static_cast<int64_t>(sizeof block / 2) > threshold) {
      found = pos;
      break;
    }
    if (pos + 0.2 >= totalTime_ || !SeekLocked(pos + 0.2)) break;
  }
  SeekLocked(found < 0 ? 0.0 : std::max(0.0, found - 0.2));
}

void TOggData::SetGroupGain(int gain) {
  std::lock_guard lock(mu_);
  groupGain_ = std::clamp(gain, 0, 255);
}

double TOggData::TargetVolume() {
  std::lock_guard lock(mu_);
  return static_cast<double>(targetVolume_) / kVolumeUnity;
}

double TOggData::CurrentVolume() {
  std::lock_guard lock(mu_);
  return static_cast<double>(volume_) / kVolumeUnity;
}

void TOggData::SetBand(int band, double seconds, float gain) {
  std::lock_guard lock(mu_);
  eq_.SetBand(band, seconds, gain);
}

void TOggData::SetCurve(const float* points, int count, double seconds) {
  std::lock_guard lock(mu_);
  eq_.SetCurve(points, count, seconds);
}

void TOggData::ResetBands() {
  std::lock_guard lock(mu_);
  eq_.Reset();
}

bool TOggData::EqualizerActive() {
  std::lock_guard lock(mu_);
  return eq_.Active();
}

std::array<float, TEqualizer::kBands> TOggData::CurrentBands() {
  std::lock_guard lock(mu_);
  std::array<float, TEqualizer::kBands> b;
  for (int i = 0; i < TEqualizer::kBands; ++i) b[i] = eq_.CurrentGain(i);
  return b;
}

bool TOggData::Seekable() {
  std::lock_guard lock(mu_);
  return open_ && ov_seekable(&file_);
}

}  // namespace kel
