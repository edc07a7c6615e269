/*
 * Wraps dlopen handles in objects that close them when destroyed. OpenFile and OpenSystem check
 * what they are given and then share Open, which loads the library and records its path. An
 * address from Symbol must not be used after its SharedLibrary is gone, because closing may unmap
 * the code.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>
#include <link.h>

namespace kel::platform {

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

std::unique_ptr<SharedLibrary> SharedLibrary::Open(const char* name, std::string* error) {
  // Discards any message left by an earlier loader call.
  dlerror();
  // RTLD_NOW resolves undefined functions here, so a library that lacks one fails to open instead
  // of failing at a later call.
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (error) {
      // Reading the message also clears it, so it is fetched once and kept.
      const char* why = dlerror();
      *error = why ? why : "the loader refused it";
    }
    return nullptr;
  }
  // The given name stands in when the loader reports no path.
  std::string path = name;
  struct link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && map->l_name[0])
    path = map->l_name;
  // The constructor is private, which rules out make_unique.
  return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle, std::move(path)));
}

std::unique_ptr<SharedLibrary> SharedLibrary::OpenFile(const std::filesystem::path& path,
                                                       std::string* error) {
  if (!path.is_absolute()) {
    if (error) *error = "not an absolute path: " + path.string();
    return nullptr;
  }
  std::error_code ec;
  // With ec, a path that cannot be examined counts as no file instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (error) *error = "no library file at " + path.string();
    return nullptr;
  }
  return Open(path.c_str(), error);
}

std::unique_ptr<SharedLibrary> SharedLibrary::OpenSystem(const std::string& fileName,
                                                         std::string* error) {
  // A bare file name: the loader looks only in the system's library folders
  // (a name with a slash would be taken as a path).
  if (fileName.empty() || fileName.find('/') != std::string::npos) {
    if (error) *error = "not a library file name: " + fileName;
    return nullptr;
  }
  return Open(fileName.c_str(), error);
}

void* SharedLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }

void* GlobalSymbol(const char* name) { return dlsym(RTLD_DEFAULT, name); }

std::string FileOfAddress(const void* address) {
  Dl_info info{};
  if (!address || dladdr(address, &info) == 0 || !info.dli_fname) return {};
  return info.dli_fname;
}

}  // namespace kel::platform
