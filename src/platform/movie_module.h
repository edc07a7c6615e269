// Movie decoders from the movie module ("kel_movie.so" in the folder of the
// running program), opened on the first call and kept for the run.
#pragma once
#include <memory>

#include "platform/movie_decoder.h"

namespace kel::platform {

// Changes whenever MovieDecoder changes, so a module built from other sources
// is refused instead of called through the wrong table.
inline constexpr int kMovieModuleAbi = 1;

// A new decoder, or nullptr when the module cannot be opened (the reason goes
// to standard error, once).
std::unique_ptr<MovieDecoder> MakeModuleMovieDecoder();

}  // namespace kel::platform
