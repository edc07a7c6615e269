// The movie decoder as a module of its own ("kel_movie.so" next to the kel
// program), which the engine opens the first time a game plays a movie: a
// game without movies never maps FFmpeg and the libraries it pulls in.
#include "platform/movie/ffmpeg_movie.h"
#include "platform/movie_module.h"

extern "C" __attribute__((visibility("default"))) kel::platform::MovieDecoder* KelMovieModuleMakeDecoder(
    int abi) {
  if (abi != kel::platform::kMovieModuleAbi) return nullptr;
  return kel::platform::MakeFfmpegMovieDecoder().release();
}
