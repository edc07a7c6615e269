/*
 * Mixes the static sounds, one live sound and one streaming buffer into 16-bit stereo whenever the
 * output calls Render. Control calls change channel state under mu_; Render reads it under the
 * same lock, adds everything up in 32 bits and clamps last. When the stream cursor leaves a half,
 * that half goes through RequestRefill to DoRefill, either inline or by way of the queue and
 * RefillThread. Where these locks nest, refillMu_ is taken first and mu_ or queueMu_ inside it;
 * the reverse order could deadlock.
 */
#include "audio/sound_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

// Turns hundredths of a decibel into a 16.16 factor: −2000 is a tenth, 65536 × 0.1 rounded to
// 6554. The floor is tested first because the formula would still give 1 at −10000, not silence.
// Nothing exceeds 65536, so a 16-bit sample times a gain still fits in 32 bits.
int32_t GainQ16(int hundredthsDb) {
  if (hundredthsDb <= SoundDevice::kVolumeMin) return 0;
  if (hundredthsDb >= 0) return 65536;
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

int VolumeToHundredthsDb(int v) { return v > 0 ? v * 12 - 3060 : -9000; }

SoundDevice::SoundDevice(platform::AudioOut& out) : out_(out) {}

SoundDevice::~SoundDevice() { Shutdown(); }

bool SoundDevice::Start(std::string* error) {
  if (started_) return true;
  threaded_ = out_.RendersOnOwnThread();
  // The flag and the thread must both be ready before Open, since the output may call Render at
  // once and the refill route is picked by threaded_.
  if (threaded_) {
    quit_ = false;
    thread_ = std::thread([this] { RefillThread(); });
  }
  if (!out_.Open(this, error)) {
    StopRefillThread();
    return false;
  }
  started_ = true;
  return true;
}

void SoundDevice::Shutdown() {
  if (started_) out_.Close();
  started_ = false;
  StopRefillThread();
}

void SoundDevice::StopRefillThread() {
  if (!thread_.joinable()) return;
  {
    // Setting quit_ under the lock keeps it from falling between the thread's test of the
    // condition and its sleep, where the wake-up would be lost and join would hang.
    std::lock_guard lock(queueMu_);
    quit_ = true;
  }
  queueCv_.notify_all();
  thread_.join();
}

// Pan only lowers one side: at pan 2000 the left gain is the volume gain times 6554 / 65536, and
// the right one stays as it is. The product is formed in 64 bits because 65536 × 65536 overflows
// 32.
void SoundDevice::UpdateGains(Channel& c) {
  int32_t g = GainQ16(c.volume);
  // A positive pan attenuates the left side, a negative one the right side.
  c.gainLeft = c.pan > 0 ? static_cast<int32_t>((int64_t{g} * GainQ16(-c.pan)) >> 16) : g;
  c.gainRight = c.pan < 0 ? static_cast<int32_t>((int64_t{g} * GainQ16(c.pan)) >> 16) : g;
}

void SoundDevice::Attach(int ch, std::shared_ptr<const PcmData> wave) {
  if (!Valid(ch)) return;
  std::shared_ptr<const PcmData> old;
  {
    std::lock_guard lock(mu_);
    Channel& c = channels_[ch];
    old = std::move(c.wave);
    c.wave = std::move(wave);
    c.pos = 0;
    c.playing = false;
    c.looping = false;
  }
  // The old sound is released outside the lock.
}

bool SoundDevice::HasWave(int ch) const {
  if (!Valid(ch)) return false;
  std::lock_guard lock(mu_);
  return channels_[ch].wave != nullptr;
}

void SoundDevice::StopChannel(int ch) {
  if (!Valid(ch)) return;
  std::lock_guard lock(mu_);
  channels_[ch].playing = false;
  channels_[ch].looping = false;
}

void SoundDevice::PlayChannel(int ch, bool loop) {
  if (!Valid(ch)) return;
  std::lock_guard lock(mu_);
  Channel& c = channels_[ch];
  if (!c.wave) return;
  c.pos = 0;
  c.playing = true;
  c.looping = loop;
  out_.Wake();
}

void SoundDevice::SetChannelVolume(int ch, int hundredthsDb) {
  if (!Valid(ch)) return;
  std::lock_guard lock(mu_);
  channels_[ch].volume = std::clamp(hundredthsDb, kVolumeMin, 0);
  UpdateGains(channels_[ch]);
}

void SoundDevice::SetChannelPan(int ch, int pan) {
  if (!Valid(ch)) return;
  std::lock_guard lock(mu_);
  channels_[ch].pan = std::clamp(pan, kPanLeft, kPanRight);
  UpdateGains(channels_[ch]);
}

int SoundDevice::ChannelVolume(int ch) const {
  if (!Valid(ch)) return 0;
  std::lock_guard lock(mu_);
  return channels_[ch].volume;
}

int SoundDevice::ChannelPan(int ch) const {
  if (!Valid(ch)) return 0;
  std::lock_guard lock(mu_);
  return channels_[ch].pan;
}

uint32_t SoundDevice::ChannelStatus(int ch) const {
  if (!Valid(ch)) return 0;
  std::lock_guard lock(mu_);
  const Channel& c = channels_[ch];
  if (!c.playing) return 0;
  return kStatusPlaying | (c.looping ? kStatusLooping : 0);
}

void SoundDevice::SwapChannels(int a, int b) {
  if (!Valid(a) || !Valid(b) || a == b) return;
  std::lock_guard lock(mu_);
  std::swap(channels_[a], channels_[b]);
}

void SoundDevice::CreateStream(size_t length, RefillFn refill, std::function<bool()> quiet) {
  DestroyStream();
  // Two halves of whole 4-byte frames need a multiple of 8: 20005 becomes 20000, or 2500 frames a
  // half.
  length &= ~size_t{7};
  {
    std::lock_guard lock(refillMu_);
    refill_ = std::move(refill);
    streamQuiet_ = std::move(quiet);
    refillScratch_.assign(length / 2, 0);
  }
  std::lock_guard lock(mu_);
  stream_.assign(length, 0);
  streamPos_ = 0;
  halfSilent_[0] = halfSilent_[1] = true;
  streamAttached_ = false;
}

// The order matters: detaching stops Render from asking for more, clearing the queue drops what
// was asked, and taking refillMu_ waits out a refill in progress. An offset the thread has already
// popped then finds refill_ empty and does nothing.
void SoundDevice::DestroyStream() {
  {
    std::lock_guard lock(mu_);
    streamAttached_ = false;
  }
  {
    std::lock_guard lock(queueMu_);
    pending_.clear();
  }
  RefillFn old;
  {
    std::lock_guard lock(refillMu_);  // waits for a running refill
    old = std::move(refill_);
    refill_ = nullptr;
    streamQuiet_ = nullptr;
  }
  std::lock_guard lock(mu_);
  stream_.clear();
  streamPos_ = 0;
}

void SoundDevice::AttachStream(bool on) {
  std::lock_guard lock(mu_);
  if (on && !streamAttached_) streamPos_ = 0;
  streamAttached_ = on && !stream_.empty();
  if (streamAttached_) out_.Wake();
}

bool SoundDevice::StreamAttached() const {
  std::lock_guard lock(mu_);
  return streamAttached_;
}

void SoundDevice::SetLiveSound(LiveSound* sound) {
  std::lock_guard lock(mu_);
  live_ = sound;
  if (live_) out_.Wake();
}

bool SoundDevice::Silent() const {
  // Held, no refill can change the stream's halves or what it is fed from; a
  // refill running now means the stream is busy.
  std::unique_lock refillLock(refillMu_, std::try_to_lock);
  if (!refillLock.owns_lock()) return false;
  {
    std::lock_guard lock(mu_);
    if (live_ && !live_->Idle()) return false;
    for (const Channel& c : channels_)
      if (c.playing && c.wave) return false;
    if (!streamAttached_ || stream_.empty()) return true;
    if (!halfSilent_[0] || !halfSilent_[1]) return false;
  }
  {
    std::lock_guard lock(queueMu_);
    if (!pending_.empty()) return false;
  }
  // Without a quiet callback an attached stream counts as busy even when both halves hold zeros,
  // for the next refill could bring sound.
  return streamQuiet_ && streamQuiet_();
}

void SoundDevice::MixStatics(int32_t* acc, size_t frames) {
  for (Channel& c : channels_) {
    if (!c.playing || !c.wave) continue;
    const PcmData& w = *c.wave;
    const size_t total = w.size() / 2;
    // An empty looping sound would otherwise spin forever below, adding 0 frames each time.
    if (total == 0) {
      c.playing = false;
      continue;
    }
    size_t done = 0;
    while (done < frames && c.playing) {
      if (c.pos >= total) {
        if (!c.looping) {
          c.playing = false;
          c.pos = total;
          break;
        }
        c.pos = 0;
      }
      // One pass goes up to the end of the block or of the sound. A looping sound of 1000 frames
      // at position 900 fills 256 frames as 100, then wraps and adds 156.
      size_t n = std::min(frames - done, total - c.pos);
      const int16_t* src = w.data() + c.pos * 2;
      int32_t* dst = acc + done * 2;
      if (c.gainLeft == 65536 && c.gainRight == 65536) {
        for (size_t i = 0; i < n * 2; ++i) dst[i] += src[i];
      } else {
        for (size_t i = 0; i < n; ++i) {
          dst[2 * i] += (src[2 * i] * c.gainLeft) >> 16;
          dst[2 * i + 1] += (src[2 * i + 1] * c.gainRight) >> 16;
        }
      }
      c.pos += n;
      done += n;
    }
    // A sound that ends exactly with the block is marked stopped now, so ChannelStatus need not
    // wait for the next block to show it.
    if (c.pos >= total && !c.looping) c.playing = false;
  }
}

void SoundDevice::Render(int16_t* samples, size_t frames) {
  while (frames > 0) {
    size_t n = frames;
    bool boundary = false;
    size_t finishedHalf = 0;
    {
      std::lock_guard lock(mu_);
      const bool stream = streamAttached_ && !stream_.empty();
      if (stream) {
        const size_t half = stream_.size() / 2;
        // A step never crosses a half. With a 16384-byte stream a half is 8192 bytes; at position
        // 8000 there are 192 bytes, or 48 frames, left to the boundary.
        const size_t toBoundary = (half - streamPos_ % half) / 4;
        n = std::min(n, toBoundary);
      }
      acc_.assign(n * 2, 0);
      MixStatics(acc_.data(), n);
      if (live_) live_->MixLive(acc_.data(), n, out_.NowMs());
      if (stream) {
        const auto* src = reinterpret_cast<const int16_t*>(stream_.data() + streamPos_);
        for (size_t i = 0; i < n * 2; ++i) acc_[i] += src[i];
        streamPos_ += n * 4;
        const size_t half = stream_.size() / 2;
        if (streamPos_ % half == 0) {
          boundary = true;
          // Playback enters the other half: the one just played is free.
          finishedHalf = streamPos_ - half;
          if (streamPos_ >= stream_.size()) streamPos_ = 0;
        }
      }
    }
    for (size_t i = 0; i < n * 2; ++i) samples[i] = Clamp16(acc_[i]);
    samples += n * 2;
    frames -= n;
    // Asked for only after mu_ is released: inline, DoRefill locks it again, and std::mutex is not
    // recursive.
    if (boundary) RequestRefill(finishedHalf);
  }
}

void SoundDevice::RequestRefill(size_t offset) {
  if (!threaded_) {
    DoRefill(offset);
    return;
  }
  {
    std::lock_guard lock(queueMu_);
    // A refill thread that has fallen behind catches up with the newest.
    while (pending_.size() >= 2) pending_.pop_front();
    pending_.push_back(offset);
  }
  queueCv_.notify_one();
}

void SoundDevice::DoRefill(size_t offset) {
  std::lock_guard refillLock(refillMu_);
  if (!refill_) return;
  const size_t half = refillScratch_.size();
  refill_(refillScratch_.data(), half);
  const bool silent =
      std::all_of(refillScratch_.begin(), refillScratch_.end(), [](uint8_t b) { return b == 0; });
  {
    std::lock_guard lock(mu_);
    // An offset queued for an earlier stream may not fit the present one, so such a half is
    // dropped. A half of 0 would also divide by zero below.
    if (half == 0 || offset + half > stream_.size()) return;
    std::memcpy(stream_.data() + offset, refillScratch_.data(), half);
    halfSilent_[offset / half] = silent;
  }
  if (!silent) out_.Wake();
}

void SoundDevice::RefillThread() {
  for (;;) {
    size_t offset;
    {
      std::unique_lock lock(queueMu_);
      queueCv_.wait(lock, [this] { return quit_ || !pending_.empty(); });
      if (quit_) return;
      offset = pending_.front();
      pending_.pop_front();
    }
    DoRefill(offset);
  }
}

}  // namespace kel
