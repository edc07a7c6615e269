// The movie decoder on FFmpeg: libavformat reads the container through our
// own reader over a ReadableFile (nothing else is ever opened: playlists and
// other containers that name further files are refused), libavcodec decodes
// the first picture stream and the first sound stream that goes with it,
// libswscale converts each picture to AV_PIX_FMT_BGRA (our 0xAARRGGBB words)
// and libswresample the sound to 44100 Hz stereo 16-bit.
#pragma once
#include <memory>

#include "platform/movie_decoder.h"

namespace kel::platform {

struct FfmpegMovieOptions {
  // Decoding threads of the picture stream; 0: as many as the machine has
  // cores, at most 4.
  int threads = 0;
  // Pictures larger than this many pixels (or wider or taller than 8192) are
  // refused at open.
  int64_t maxPixels = int64_t{1} << 25;
};

std::unique_ptr<MovieDecoder> MakeFfmpegMovieDecoder(const FfmpegMovieOptions& options = {});

}  // namespace kel::platform
