// Opening and playing movie files from memory (our reader under libavformat):
// every picture converted, the sound read, a seek, all on damaged containers.
//
// An input that begins with 0xC1 is a recipe rather than a file: the next
// three bytes choose a container and picture codec, a sound codec and how
// much of the file to keep; a real clip is made with libavcodec's encoders
// (once per recipe) and the remaining bytes damage it, three at a time (a
// position in 1/65536 of the file and a value xor-ed into the byte there).
// So mutations reach deep into real streams of every kind, while the seeds
// are a few bytes each and no movie file is kept in the sources. Any other
// input is opened as it is.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fixtures/movie_writer.h"
#include "platform/movie/ffmpeg_movie.h"

namespace {

struct Kind {
  const char* container;
  const char* video;
};
constexpr Kind kKinds[] = {{"matroska", "mpeg4"}, {"avi", "mpeg4"},     {"mp4", "libx264"},
                           {"mpeg", "mpeg1video"}, {"ogg", "libtheora"}, {"webm", "libvpx"},
                           {"mpegts", "mpeg2video"}, {"avi", "mjpeg"},   {"asf", "wmv2"}};
constexpr const char* kSounds[] = {"", "mp2", "pcm_s16le", "libvorbis", "aac"};

const std::vector<uint8_t>& MadeClip(uint8_t kind, uint8_t sound) {
  static std::map<int, std::vector<uint8_t>> made;
  const Kind& k = kKinds[kind % std::size(kKinds)];
  std::string audio = kSounds[sound % std::size(kSounds)];
  const std::string c = k.container;
  // What each container can carry.
  if ((c == "webm" || c == "ogg") && !audio.empty()) audio = "libvorbis";
  if (c == "mpeg" && !audio.empty()) audio = "mp2";
  if (c == "mp4" && audio == "pcm_s16le") audio = "aac";
  const int key = (kind % std::size(kKinds)) * 16 + static_cast<int>(sound % std::size(kSounds));
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  kel::test::ClipSpec spec;
  spec.width = 32;
  spec.height = 24;
  spec.frames = 8;
  spec.gopSize = 4;
  spec.container = c;
  spec.videoCodec = k.video;
  spec.audioCodec = audio;
  spec.quality = k.video == std::string("libx264") ? 30 : k.video == std::string("libtheora") ? 5 : 4;
  return made[key] = kel::test::WriteClip(spec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes;
  if (size >= 4 && data[0] == 0xC1) {
    bytes = MadeClip(data[1], data[2]);
    if (data[3] != 0) bytes.resize(bytes.size() * data[3] / 256);
    for (size_t i = 4; i + 3 <= size && !bytes.empty(); i += 3) {
      const size_t at = ((size_t{data[i]} << 8 | data[i + 1]) * bytes.size()) >> 16;
      bytes[at] ^= data[i + 2];
    }
  } else {
    bytes.assign(data, data + size);
  }

  auto d = kel::platform::MakeFfmpegMovieDecoder({.threads = 1});
  if (!d->Open(std::make_unique<kel::platform::MemoryReadableFile>(std::move(bytes)), nullptr))
    return 0;
  const kel::platform::MovieInfo& info = d->Info();
  std::vector<uint32_t> pixels(static_cast<size_t>(info.width) * info.height);
  std::vector<int16_t> sound(2 * 4096);
  int64_t us = 0, last = -1;
  for (int i = 0; i < 64; ++i) {
    if (d->NextPicture(pixels.data(), info.width, &us) !=
        kel::platform::MovieDecoder::Result::kPicture)
      break;
    // Times never go back and never lie before the start.
    if (us < 0 || us < last) __builtin_trap();
    last = us;
    d->ReadAudio(sound.data(), 4096);
  }
  if (d->Seek(us / 2)) {
    for (int i = 0; i < 4; ++i) d->NextPicture(pixels.data(), info.width, &us);
    d->ReadAudio(sound.data(), 4096);
  }
  d->Close();
  return 0;
}
