// Shared libraries loaded at run time with their names kept private: they
// are opened with RTLD_LOCAL, so no symbol they export (Oniguruma's POSIX
// regcomp/regexec, a plug-in's helpers) ever takes the place of another
// library's for the rest of the process. Only this unit talks to the loader.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace kel::platform {

class SharedLibrary {
 public:
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The library file at an absolute path (never searched for); none, with the
  // reason in error, when the path is relative, no regular file lies there or
  // the loader refuses it.
  static std::unique_ptr<SharedLibrary> OpenFile(const std::filesystem::path& path,
                                                 std::string* error);
  // A library of the system by its file name ("libonig.so.5"), found where
  // the loader finds the libraries programs are linked with.
  static std::unique_ptr<SharedLibrary> OpenSystem(const std::string& fileName, std::string* error);

  // The address of an exported function or variable; null when there is none.
  void* Symbol(const char* name) const;
  // The full path of the loaded file, as the loader reports it.
  const std::string& Path() const { return path_; }

 private:
  SharedLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  static std::unique_ptr<SharedLibrary> Open(const char* name, std::string* error);

  void* handle_;
  std::string path_;
};

// The address the rest of the process gets for name (the loader's default
// search order), and the file that holds an address: tests use these to see
// that a private library did not take the place of another's names.
void* GlobalSymbol(const char* name);
std::string FileOfAddress(const void* address);

}  // namespace kel::platform
