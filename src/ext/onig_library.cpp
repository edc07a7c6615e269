/*
 * Opens the Oniguruma shared library, fills a table of function pointers from it by name and hands
 * out one shared, initialised copy. Load works in a fixed order: open, look up the functions, look
 * up the encoding and syntax, initialise, set the retry limits. A failure at any step drops the
 * half-built object and returns null. Users must hold the shared_ptr for as long as they call
 * through the table, because the last release ends Oniguruma and gives up the library handle.
 */
#include "ext/onig_library.h"

#include "platform/shared_library.h"

namespace kel::ext {

namespace {

// F is deduced from the table field, so the cast follows that field's type. The compiler cannot
// check that name belongs to the field, so each pair in Load must be matched by hand.
template <typename F>
bool Find(const platform::SharedLibrary& lib, const char* name, F& out, std::string* error) {
  out = reinterpret_cast<F>(lib.Symbol(name));
  if (!out && error) *error = std::string("no function ") + name + " in " + lib.Path();
  return out != nullptr;
}

}  // namespace

std::shared_ptr<OnigLibrary> OnigLibrary::Load(std::string* error) {
  // Oniguruma's initialisation and limits are global to its library, so
  // there is one copy however many services use it.
  static std::weak_ptr<OnigLibrary> loaded;
  // The weak_ptr does not keep the library open: once the last user lets go, the next call loads
  // it afresh.
  if (auto shared = loaded.lock()) return shared;
  std::shared_ptr<OnigLibrary> onig(new OnigLibrary);
  onig->lib_ = platform::SharedLibrary::OpenSystem(kFileName, error);
  if (!onig->lib_) return nullptr;
  const platform::SharedLibrary& lib = *onig->lib_;
  OnigFunctions& f = onig->f_;
  // The chain stops at the first missing function, so error names that one.
  const bool found = Find(lib, "onig_initialize", f.Initialize, error) &&
                     Find(lib, "onig_end", f.End, error) && Find(lib, "onig_new", f.New, error) &&
                     Find(lib, "onig_free", f.Free, error) &&
                     Find(lib, "onig_search", f.Search, error) &&
                     Find(lib, "onig_region_new", f.RegionNew, error) &&
                     Find(lib, "onig_region_free", f.RegionFree, error) &&
                     Find(lib, "onig_number_of_captures", f.NumberOfCaptures, error) &&
                     Find(lib, "onig_error_code_to_str", f.ErrorCodeToStr, error) &&
                     Find(lib, "onig_set_retry_limit_in_match", f.SetRetryLimitInMatch, error) &&
                     Find(lib, "onig_set_retry_limit_in_search", f.SetRetryLimitInSearch, error) &&
                     Find(lib, "onig_version", f.Version, error);
  if (!found) return nullptr;
  // The encoding and syntax are exported variables.
  onig->sjis_ = static_cast<OnigEncoding>(lib.Symbol("OnigEncodingSJIS"));
  onig->perlNG_ = static_cast<OnigSyntaxType*>(lib.Symbol("OnigSyntaxPerl_NG"));
  if (!onig->sjis_ || !onig->perlNG_) {
    if (error) *error = "no Shift-JIS encoding or Perl syntax in " + lib.Path();
    return nullptr;
  }
  OnigEncoding encodings[] = {onig->sjis_};
  if (f.Initialize(encodings, 1) != ONIG_NORMAL) {
    if (error) *error = "Oniguruma did not initialise";
    return nullptr;
  }
  // The destructor calls End only after this point; on the earlier returns End may still be null.
  onig->initialised_ = true;
  f.SetRetryLimitInMatch(kRetryLimitInMatch);
  f.SetRetryLimitInSearch(kRetryLimitInSearch);
  // Remembered only after full success, so a failed load is tried again at the next call.
  loaded = onig;
  return onig;
}

OnigLibrary::~OnigLibrary() {
  if (initialised_) f_.End();
}

const std::string& OnigLibrary::Path() const { return lib_->Path(); }

std::string OnigLibrary::ErrorText(int code, const OnigErrorInfo* info) const {
  OnigUChar buf[ONIG_MAX_ERROR_MESSAGE_LEN + 1] = {};
  // The extra zeroed byte ends the text even when the message fills the maximum length.
  if (info)
    f_.ErrorCodeToStr(buf, code, info);
  else
    f_.ErrorCodeToStr(buf, code);
  return reinterpret_cast<const char*>(buf);
}

}  // namespace kel::ext
