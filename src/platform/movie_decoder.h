// Movies as the engine sees them: a decoder that reads a container from a
// file opened for reading at any offset and hands out, in order, pictures in
// the engine's pixel layout (0xAARRGGBB words, opaque) with their times from
// the movie's start, and its sound as 44100 Hz interleaved stereo 16-bit
// samples. The FFmpeg backend lives in platform/movie/; nothing here touches
// a clock, so a run driven by a virtual clock shows the same pictures every
// time.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kel::platform {

struct MovieInfo {
  int width = 0;
  int height = 0;
  // From the first picture to the end, when the container says; else 0.
  int64_t durationUs = 0;
  // The picture rate as the container gives it (0/0 when unknown).
  int frameRateNum = 0;
  int frameRateDen = 0;
  bool hasAudio = false;
  // "h264", "mpeg4", ... and the container's name, for messages.
  std::string videoCodec;
  std::string container;
};

class MovieDecoder {
 public:
  enum class Result { kPicture, kEnd, kError };

  virtual ~MovieDecoder() = default;

  // Reads the container's header and opens its picture stream (and its first
  // sound stream, when one can be decoded). False with a short reason when
  // the bytes are no movie that can be shown; the decoder is then closed.
  virtual bool Open(std::unique_ptr<ReadableFile> file, std::string* error) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual const MovieInfo& Info() const = 0;

  // The size pictures are handed out at: the movie's own after Open, else
  // scaled to width x height (each 1 to 8192). False for a size out of range.
  virtual bool SetOutputSize(int width, int height) = 0;
  virtual int OutputWidth() const = 0;
  virtual int OutputHeight() const = 0;

  // The next picture, written at the output size with rows stride words
  // apart (stride at least the output width), and its time in microseconds after the movie's start
  // (the stream's start time subtracted, never negative). kEnd after the last
  // one; kError when the stream cannot be decoded any further (then also
  // Error()).
  virtual Result NextPicture(uint32_t* pixels, int stride, int64_t* timeUs) = 0;

  // Up to frames frames of sound, in order; the number given. 0 when none is
  // decoded yet (the next picture lies ahead in the file) or the sound ended.
  virtual size_t ReadAudio(int16_t* samples, size_t frames) = 0;
  // No sound stream, or every sample of it has been read.
  virtual bool AudioEnded() const = 0;

  // From timeUs on: the next picture is the one shown at that time (the last
  // one starting at or before it) and the sound resumes there. False when
  // the container cannot seek (the decoder then starts again from the
  // beginning and skips forward) or the time lies beyond its end.
  virtual bool Seek(int64_t timeUs) = 0;

  virtual const std::string& Error() const = 0;
};

// Bytes in memory as a file opened for reading (tests, fuzz targets).
class MemoryReadableFile final : public ReadableFile {
 public:
  explicit MemoryReadableFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(uint64_t offset, void* dst, size_t n) override;

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace kel::platform
