// The sound device as the engine sees it: one output of 44100 Hz, 16-bit
// signed, interleaved stereo frames that pulls what it plays from a renderer.
// Backends: SDL2 (a real or, without a sound card, a silent device that calls
// the renderer from its own thread) and headless (the caller advances a
// virtual clock and the renderer is called on the caller's thread, so the mix
// is exact and repeatable and can be written out as a WAV file).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kel::platform {

inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioChannels = 2;
inline constexpr int kAudioBytesPerFrame = 4;

// What the device plays. Render fills `frames` interleaved stereo frames
// (2 × frames samples). It may run on the device's own thread.
class AudioRenderer {
 public:
  virtual ~AudioRenderer() = default;
  virtual void Render(int16_t* samples, size_t frames) = 0;
  // True while Render would only write silence and change nothing (no sound
  // playing or queued). A device may then stop pulling until Wake.
  virtual bool Silent() const { return false; }
};

class AudioOut {
 public:
  virtual ~AudioOut() = default;

  // Starts pulling from renderer (not owned; it must outlive Close). False
  // with a reason in error when no device could be opened.
  virtual bool Open(AudioRenderer* renderer, std::string* error) = 0;
  // Stops pulling; when it returns, Render is no longer running or called.
  virtual void Close() = 0;

  // Something may sound now (called after a sound has been started): a device
  // that stopped pulling while the renderer was silent pulls again at once.
  // Safe from any thread.
  virtual void Wake() {}

  // Milliseconds on the clock the sound side measures by (restart guards,
  // the position being heard). Safe from any thread.
  virtual uint64_t NowMs() const = 0;

  // True when Render is called from a thread of the device's own (so long
  // work such as decoding must not be done inside it).
  virtual bool RendersOnOwnThread() const = 0;

  // Name of the driver in use ("headless", or SDL's driver name).
  virtual std::string DriverName() const = 0;
};

}  // namespace kel::platform
