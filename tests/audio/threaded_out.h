// A sound device that calls the renderer from a thread of its own as fast as
// it can, as a sound card does (but faster), so refills run on the refill
// thread while the test's main thread changes channels.
#pragma once
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_out.h"

namespace kel::test {

class ThreadedOut final : public platform::AudioOut {
 public:
  ~ThreadedOut() override { Close(); }
  bool Open(platform::AudioRenderer* r, std::string*) override {
    stop_ = false;
    thread_ = std::thread([this, r] {
      std::vector<int16_t> buf(2 * 512);
      while (!stop_) {
        r->Render(buf.data(), 512);
        frames_ += 512;
        std::this_thread::yield();
      }
    });
    return true;
  }
  void Close() override {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  uint64_t NowMs() const override { return frames_ * 1000 / 44100; }
  bool RendersOnOwnThread() const override { return true; }
  std::string DriverName() const override { return "test"; }
  std::atomic<uint64_t> frames_{0};

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace kel::test
