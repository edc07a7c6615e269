/*
 * Opens a library, has the derived class look up its functions through Init, and lets the library
 * go again when that fails.
 */
#include "ext/dll_object.h"

#include "platform/shared_library.h"

namespace kel::ext {

TDLLObject::TDLLObject() = default;
// Defined here because destroying the unique_ptr needs SharedLibrary as a complete type.
TDLLObject::~TDLLObject() = default;

bool TDLLObject::Load(const std::filesystem::path& file, std::string* error) {
  if (lib_) {
    if (error) *error = "already loaded from " + path_;
    return false;
  }
  lib_ = platform::SharedLibrary::OpenFile(file, error);
  if (!lib_) return false;
  // Set before Init, which may name the path in its error.
  path_ = lib_->Path();
  if (Init(error)) return true;
  lib_.reset();
  path_.clear();
  return false;
}

void* TDLLObject::GetProc(const char* name) const { return lib_ ? lib_->Symbol(name) : nullptr; }

}  // namespace kel::ext
