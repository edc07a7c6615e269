// A picture host for tests: real caches of pictures and sounds (so sharing
// and releases can be counted), a scripted random table, a settable voice
// level, and the effects played recorded; files come from a map.
#pragma once
#include <algorithm>
#include <deque>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "graphics/argb8888_manager.h"
#include "graphics/picture_host.h"

namespace kel::test {

// Sounds kept as their file bytes (the graphics tests need no decoder).
class RawWaveCache final : public TCache<MemoryStream> {
 protected:
  // Copies at most length bytes from the stream's current position: a length of 100 with 40 bytes
  // left gives a 40-byte item. The position is only read here, not moved. A null stream or a
  // length of zero or less gives null.
  std::unique_ptr<MemoryStream> LoadItem(MemoryStream* stream, int32_t length,
                                         const std::string&) override {
    if (!stream || length <= 0) return nullptr;
    const size_t n = std::min<size_t>(static_cast<size_t>(length), stream->Remaining());
    auto out = std::make_unique<MemoryStream>(std::vector<uint8_t>(
        stream->Data() + stream->Position(), stream->Data() + stream->Position() + n));
    return out;
  }
  int64_t ItemSize(const MemoryStream& s) const override { return static_cast<int64_t>(s.Size()); }
};

class FakePictureHost : public PictureHost {
 public:
  struct Played {
    int channel;
    std::string name;
    int volume;
    size_t bytes;
  };

  // The count and the key are taken before the cache answers, so shared hits and failed loads are
  // recorded too.
  TARGB8888* AcquireImage(MemoryStream& stream, int32_t length, std::string_view key) override {
    ++imageAcquires;
    keys.emplace_back(key);
    return images.Acquire(&stream, length, key);
  }
  void ReleaseImage(TARGB8888* image) override {
    ++imageReleases;
    images.Release(image);
  }
  // Wave keys go into the same list as image keys, in call order, and waves have no counter of
  // their own.
  const MemoryStream* AcquireWave(MemoryStream& stream, int32_t length,
                                  std::string_view key) override {
    keys.emplace_back(key);
    return waves.Acquire(&stream, length, key);
  }
  // The interface hands out const streams while the cache releases through a mutable pointer,
  // hence the cast.
  void ReleaseWave(const MemoryStream* wave) override {
    waves.Release(const_cast<MemoryStream*>(wave));
  }
  void PlayEffect(int channel, const MemoryStream& pcm, std::string_view name, int volume) override {
    played.push_back({channel, std::string(name), volume, pcm.Size()});
  }
  // One level serves whatever channel is asked for; the channel is kept so that a test can check
  // it.
  double StreamLevel(int channel) override {
    levelChannel = channel;
    return level;
  }
  int StreamChannelCount() const override { return 8; }
  int EffectChannelCount() const override { return 15; }
  // A scripted value is used up even when n is zero or less and the result is 0. With 7 at the
  // front, Random(5) returns 2; once the script runs out the value is 0. The argument is recorded
  // either way.
  int32_t Random(int32_t n) override {
    randomArgs.push_back(n);
    const int32_t v = randoms.empty() ? 0 : randoms.front();
    if (!randoms.empty()) randoms.pop_front();
    return n > 0 ? v % n : 0;
  }
  int MessageOpacity() const override { return messageOpacity; }
  std::string ResolveFile(std::string_view name) override {
    for (const auto& [n, bytes] : files)
      if (n == name) return n;
    return {};
  }
  // A missing name gives nullopt, which keeps it distinct from a file that is present but empty.
  std::optional<MemoryStream> OpenFile(std::string_view name) override {
    auto it = files.find(std::string(name));
    if (it == files.end()) return std::nullopt;
    return MemoryStream(it->second);
  }
  bool SceneSkipActive() const override { return sceneSkip; }

  TARGB8888Manager images{1 << 30};
  RawWaveCache waves;
  int imageAcquires = 0, imageReleases = 0;
  std::vector<std::string> keys;
  std::vector<Played> played;
  double level = 0;
  int levelChannel = -1;
  std::deque<int32_t> randoms;
  std::vector<int32_t> randomArgs;
  int messageOpacity = 255;
  std::map<std::string, std::string> files;
  bool sceneSkip = false;
};

}  // namespace kel::test
