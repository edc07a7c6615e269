// A plug-in library of the game's "DLL" folder: loaded once, from its
// absolute path only (never searched for along the loader's paths), with
// its names kept private, and released with the object.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace kel::platform {
class SharedLibrary;
}

namespace kel::ext {

class TDLLObject {
 public:
  TDLLObject();
  virtual ~TDLLObject();
  TDLLObject(const TDLLObject&) = delete;
  TDLLObject& operator=(const TDLLObject&) = delete;

  // Only when nothing is loaded yet: loads the file at an absolute path and
  // returns Init(). False with the reason when the file is not there, the
  // loader refuses it or Init fails (the library is then released again).
  bool Load(const std::filesystem::path& file, std::string* error);
  bool Loaded() const { return lib_ != nullptr; }
  // The function or variable of that name; null when there is none.
  void* GetProc(const char* name) const;
  // The full path of the loaded file (empty before a load).
  const std::string& ModulePath() const { return path_; }

 protected:
  // Looks up the library's functions; false with the reason when one is missing.
  virtual bool Init(std::string* error) = 0;

 private:
  std::unique_ptr<platform::SharedLibrary> lib_;
  std::string path_;
};

}  // namespace kel::ext
