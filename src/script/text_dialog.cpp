/*
 * Keeps the dialog's texts and limit and judges what was entered. Check gives a verdict, which
 * RefusalMessage turns into the text to show.
 */
#include "script/text_dialog.h"

#include <cstdio>

#include "script/script_messages.h"
#include "text/cp932.h"

namespace kel {

void TKelTextDialog::Reset() {
  Title = script_text::DialogTitle();
  Prompt = script_text::DialogPrompt();
  Text.clear();
  Limit = -1;
}

TKelTextDialog::Verdict TKelTextDialog::Check(std::string_view text) const {
  // Length is tested first, so a text that is both too long and forbidden is reported as too long.
  if (HasLimit() && text.size() > static_cast<size_t>(Limit)) return Verdict::kTooLong;
  for (size_t i = 0; i < text.size(); i += text::CharLength(text, i)) {
    // In CP932 a second byte can have the value of a backslash or brace, so it must not be tested
    // alone.
    if (text::CharLength(text, i) == 2) continue;
    // As a signed char, a byte above 127 would be negative and count as below 32.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c == '"' || c == ',' || c == '\\' || c == '{' || c == '}')
      return Verdict::kForbidden;
  }
  return Verdict::kAccepted;
}

namespace {
// The limit in a message of the pattern: the limit and half of it.
std::string WithLimit(const std::string& pattern, int32_t limit) {
  char buf[256];
  // A limit of 21 prints 21 and 10, the whole double-byte characters that fit.
  std::snprintf(buf, sizeof buf, pattern.c_str(), limit, limit / 2);
  return buf;
}
}  // namespace

std::string TKelTextDialog::RefusalMessage(Verdict verdict) const {
  // The fixed patterns hold two %d and nothing else.
  switch (verdict) {
    case Verdict::kTooLong:
      return WithLimit(script_text::DialogTooLong(), Limit);
    case Verdict::kForbidden:
      return script_text::DialogForbidden();
    default:
      return {};
  }
}

std::string TKelTextDialog::LimitLine() const {
  return HasLimit() ? WithLimit(script_text::DialogLimitLine(), Limit) : std::string();
}

std::string TKelTextDialog::ForbiddenNotice() { return script_text::DialogForbiddenNotice(); }

}  // namespace kel
