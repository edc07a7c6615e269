// Oniguruma, loaded privately at run time. Its shared library exports the
// POSIX names regcomp/regexec; linked normally they would replace the C
// library's for every other library in the process, so it is opened with
// RTLD_LOCAL (platform/shared_library.h) and its functions are looked up by
// name. Only this unit knows where they come from.
#pragma once
#include <oniguruma.h>

#include <memory>
#include <string>

namespace kel::platform {
class SharedLibrary;
}

namespace kel::ext {

// The functions the regular-expression service calls.
struct OnigFunctions {
  decltype(&onig_initialize) Initialize = nullptr;
  decltype(&onig_end) End = nullptr;
  decltype(&onig_new) New = nullptr;
  decltype(&onig_free) Free = nullptr;
  decltype(&onig_search) Search = nullptr;
  decltype(&onig_region_new) RegionNew = nullptr;
  decltype(&onig_region_free) RegionFree = nullptr;
  decltype(&onig_number_of_captures) NumberOfCaptures = nullptr;
  decltype(&onig_error_code_to_str) ErrorCodeToStr = nullptr;
  decltype(&onig_set_retry_limit_in_match) SetRetryLimitInMatch = nullptr;
  decltype(&onig_set_retry_limit_in_search) SetRetryLimitInSearch = nullptr;
  decltype(&onig_version) Version = nullptr;
};

class OnigLibrary {
 public:
  // Backtracking steps one match attempt, and one whole search, may take
  // before it gives up: a pathological pattern then fails instead of
  // holding the engine for minutes.
  static constexpr unsigned long kRetryLimitInMatch = 1'000'000;
  static constexpr unsigned long kRetryLimitInSearch = 4'000'000;
  // The file name of the library (Debian 12's libonig5).
  static constexpr const char* kFileName = "libonig.so.5";

  // The one loaded copy, shared by every user while any holds it: loads,
  // looks up every function and initialises the Shift-JIS encoding with the
  // retry limits; none with the reason when any step fails.
  static std::shared_ptr<OnigLibrary> Load(std::string* error);
  ~OnigLibrary();
  OnigLibrary(const OnigLibrary&) = delete;
  OnigLibrary& operator=(const OnigLibrary&) = delete;

  const OnigFunctions& f() const { return f_; }
  OnigEncoding Sjis() const { return sjis_; }
  OnigSyntaxType* PerlNG() const { return perlNG_; }
  // The loaded file's path (for the log line of start-up).
  const std::string& Path() const;
  // The text of an Oniguruma error code (with the pattern part of info).
  std::string ErrorText(int code, const OnigErrorInfo* info = nullptr) const;

 private:
  OnigLibrary() = default;

  std::unique_ptr<platform::SharedLibrary> lib_;
  OnigFunctions f_;
  OnigEncoding sjis_ = nullptr;
  OnigSyntaxType* perlNG_ = nullptr;
  bool initialised_ = false;
};

}  // namespace kel::ext
