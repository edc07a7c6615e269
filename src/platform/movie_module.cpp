/*
 * Loads the movie module from the program's own folder and makes decoders through the one function
 * looked up in it. The lookup runs once, so a failure is also remembered and reported a single
 * time.
 */
#include "platform/movie_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace kel::platform {

namespace {

using MakeDecoder = MovieDecoder* (*)(int abi);

MakeDecoder OpenModule() {
  static MakeDecoder make = [] () -> MakeDecoder {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path file = (ec ? std::filesystem::path() : self.parent_path()) / "kel_movie.so";
    // The absolute path only: the library search path never decides which
    // code is loaded.
    void* handle = file.is_absolute() ? dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    // A relative path never reached dlopen, so dlerror may return null here and the fallback text
    // is printed.
    if (!handle) {
      const char* why = dlerror();
      std::fprintf(stderr, "kel: movies cannot be played: %s: %s\n", file.c_str(),
                   why ? why : "the program's folder is unknown");
      return nullptr;
    }
    auto f = reinterpret_cast<MakeDecoder>(dlsym(handle, "KelMovieModuleMakeDecoder"));
    if (!f) std::fprintf(stderr, "kel: movies cannot be played: %s is no movie module\n", file.c_str());
    return f;
  }();
  return make;
}

}  // namespace

// The caller owns the decoder. The module is never closed, so the decoder's code stays mapped
// until its destructor has run.
std::unique_ptr<MovieDecoder> MakeModuleMovieDecoder() {
  const MakeDecoder make = OpenModule();
  return std::unique_ptr<MovieDecoder>(make ? make(kMovieModuleAbi) : nullptr);
}

}  // namespace kel::platform
