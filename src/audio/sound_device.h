// The hardware side of the sound channels, as the engine's channel code
// expects it: 16 channels, of which the first 15 hold static wave buffers
// (whole sounds played once or looping, volume in hundredths of a decibel,
// pan, status) and the last carries one streaming buffer of L bytes that is
// played round and round and refilled a half at a time: when playback enters
// one half, the refill of the other half is requested.
//
// It is the renderer of an AudioOut. With a device that renders on its own
// thread, refills run on a refill thread of this object (decoding must not
// hold up the device); with the headless device they run inline, in step with
// the virtual clock. Every field shared with those threads is guarded by mu_.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_out.h"

namespace kel {

// Decoded sound ready for a static buffer: 44100 Hz interleaved stereo.
using PcmData = std::vector<int16_t>;

// A sound mixed in at the moment it is played, with no buffer of its own
// ahead of the device (a movie's, which must keep pace with its pictures).
class LiveSound {
 public:
  virtual ~LiveSound() = default;
  // Adds frames frames (interleaved stereo) into acc. Runs on the rendering
  // thread with the device's lock held; nowMs is the output's clock.
  virtual void MixLive(int32_t* acc, size_t frames, uint64_t nowMs) = 0;
  // True while MixLive would add nothing and change nothing; whatever ends
  // that calls the device's Wake.
  virtual bool Idle() const { return false; }
};

class SoundDevice final : public platform::AudioRenderer {
 public:
  static constexpr int kChannelCount = 16;
  static constexpr int kStaticChannels = kChannelCount - 1;  // the last carries the stream
  // Buffer status bits.
  static constexpr uint32_t kStatusPlaying = 1;
  static constexpr uint32_t kStatusLooping = 4;
  // Hundredths of a decibel.
  static constexpr int kVolumeMin = -10000;
  static constexpr int kPanLeft = -10000;
  static constexpr int kPanRight = 10000;

  // Writes `length` bytes of 44100 Hz stereo 16-bit PCM to dst.
  using RefillFn = std::function<void(uint8_t* dst, size_t length)>;

  explicit SoundDevice(platform::AudioOut& out);
  ~SoundDevice() override;
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // Opens the output; false with its reason when there is no device at all.
  bool Start(std::string* error);
  // Closes the output and the refill thread (also done on destruction).
  void Shutdown();

  // Milliseconds of the output's clock.
  uint64_t NowMs() const { return out_.NowMs(); }
  // Rendering runs on the output's own thread, in blocks that take a while
  // to be heard (false for the headless device, which renders as time moves).
  bool Threaded() const { return threaded_; }
  int ChannelCount() const { return kChannelCount; }

  // Static buffers, channels 0 .. kStaticChannels−1; other numbers are ignored.
  // A null wave detaches (and stops) the channel.
  void Attach(int ch, std::shared_ptr<const PcmData> wave);
  bool HasWave(int ch) const;
  void StopChannel(int ch);
  // Sets the position to the start and plays once or round and round.
  void PlayChannel(int ch, bool loop);
  void SetChannelVolume(int ch, int hundredthsDb);
  void SetChannelPan(int ch, int pan);
  int ChannelVolume(int ch) const;
  int ChannelPan(int ch) const;
  uint32_t ChannelStatus(int ch) const;
  void SwapChannels(int a, int b);

  // The streaming buffer of `length` bytes (a multiple of 8), silent at
  // first. refill is called for each half that has just been played. quiet,
  // when given, says that refills will write only silence until a sound is
  // started (and Wake called): a stream of silence then lets the device rest.
  void CreateStream(size_t length, RefillFn refill, std::function<bool()> quiet = nullptr);
  // After this returns no refill is running or will run.
  void DestroyStream();
  // Attached: the buffer plays from its start; detached: it is silent and
  // not refilled.
  void AttachStream(bool on);
  bool StreamAttached() const;

  // The live sound mixed into every rendered frame (null: none). When this
  // returns, the previous one is no longer being mixed.
  void SetLiveSound(LiveSound* sound);

  void Render(int16_t* samples, size_t frames) override;
  // No channel playing, no live sound with frames to mix, and the stream
  // detached, or holding and about to get only silence.
  bool Silent() const override;
  // A sound that does not go through the calls above (a stream's track, a
  // live sound's frames) is about to play: the output pulls again if it was
  // resting.
  void Wake() { out_.Wake(); }

 private:
  struct Channel {
    std::shared_ptr<const PcmData> wave;
    size_t pos = 0;  // frames
    bool playing = false;
    bool looping = false;
    int volume = 0;
    int pan = 0;
    int32_t gainLeft = 65536;  // Q16
    int32_t gainRight = 65536;
  };
  static bool Valid(int ch) { return ch >= 0 && ch < kStaticChannels; }
  static void UpdateGains(Channel& c);
  void MixStatics(int32_t* acc, size_t frames);
  void RequestRefill(size_t offset);
  void DoRefill(size_t offset);
  void RefillThread();
  void StopRefillThread();

  platform::AudioOut& out_;
  bool started_ = false;
  bool threaded_ = false;

  mutable std::mutex mu_;  // channels, the stream buffer and its cursor
  Channel channels_[kStaticChannels];
  std::vector<uint8_t> stream_;
  size_t streamPos_ = 0;               // bytes
  bool halfSilent_[2] = {true, true};  // what each half of the stream holds
  bool streamAttached_ = false;
  LiveSound* live_ = nullptr;

  mutable std::mutex refillMu_;  // held while a refill runs
  RefillFn refill_;
  std::function<bool()> streamQuiet_;
  std::vector<uint8_t> refillScratch_;

  mutable std::mutex queueMu_;
  std::condition_variable queueCv_;
  std::deque<size_t> pending_;
  bool quit_ = false;
  std::thread thread_;

  std::vector<int32_t> acc_;  // render thread only
};

// v (0–255) to hundredths of a decibel: v × 12 − 3060 when v > 0 (255 is
// 0 dB, 1 is −30.48 dB), −9000 for 0.
int VolumeToHundredthsDb(int v);

}  // namespace kel
