// The regular-expression command strings on arbitrary bytes: the reader of
// m//, s/// and tr/// with its flags, the translator's lists, and the whole
// service (match, substitute, split) with the rest of the input as subject.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ext/bregexp.h"
#include "ext/regex_command.h"
#include "ext/regex_translate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<kel::ext::BuiltinRegexService> service =
      kel::ext::BuiltinRegexService::Create(nullptr);
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first line is the command, the rest the subject.
  const size_t cut = input.find('\n');
  const std::string_view command = input.substr(0, cut);
  const std::string_view subject = cut == std::string_view::npos ? "" : input.substr(cut + 1);
  std::string error;
  if (auto cmd = kel::ext::ParseRegexCommand(command, &error)) {
    if (cmd->op == kel::ext::RegexOp::kTrans) {
      if (auto t = kel::ext::Translation::Make(*cmd, &error)) {
        std::string out;
        (void)t->Apply(subject, out);
      }
    }
  }
  if (service) {
    std::string out;
    (void)service->Match(command, subject);
    (void)service->Subst(command, subject, out);
    (void)service->Split(command, subject, size ? data[0] % 8 : 0);
  }
  return 0;
}
