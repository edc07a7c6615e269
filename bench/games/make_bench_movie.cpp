// Makes the movie benchmark game's movie: ten seconds of the speed
// measurements' 800x600 30 fps H.264 clip with an AAC chord.
// Usage: make_bench_movie OUT_FILE
#include <iostream>
#include <string>

#include "movie_clip.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_bench_movie OUT_FILE\n";
    return 1;
  }
  std::string error;
  const kel::test::ClipSpec spec = kel::bench::MovieClipSpec(10 * kel::bench::kMovieFps, true);
  if (!kel::test::WriteClipFile(argv[1], spec, &error)) {
    std::cerr << "make_bench_movie: " << error << "\n";
    return 1;
  }
  return 0;
}
