#include "script/text_dialog.h"

#include <cstdio>

#include "text/cp932.h"

namespace kel {

using text::operator""_sj;

void TKelTextDialog::Reset() {
  static const std::string kTitle = "テキスト入力ダイアログ"_sj;
  static const std::string kPrompt = "入力してください。"_sj;
  Title = kTitle;
  Prompt = kPrompt;
  Text.clear();
  Limit = -1;
}

TKelTextDialog::Verdict TKelTextDialog::Check(std::string_view text) const {
  if (HasLimit() && text.size() > static_cast<size_t>(Limit)) return Verdict::kTooLong;
  for (size_t i = 0; i < text.size(); i += text::CharLength(text, i)) {
    if (text::CharLength(text, i) == 2) continue;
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
  std::snprintf(buf, sizeof buf, pattern.c_str(), limit, limit / 2);
  return buf;
}
}  // namespace

std::string TKelTextDialog::RefusalMessage(Verdict verdict) const {
  // The fixed patterns hold two %d and nothing else.
  static const std::string kTooLong = "最大%d文字(2バイト文字は%d文字)までです。"_sj;
  static const std::string kForbidden = "使用禁止文字が含まれています。"_sj;
  switch (verdict) {
    case Verdict::kTooLong:
      return WithLimit(kTooLong, Limit);
    case Verdict::kForbidden:
      return kForbidden;
    default:
      return {};
  }
}

std::string TKelTextDialog::LimitLine() const {
  static const std::string kLine = "最大%d文字(２バイト文字は%d文字)までです。"_sj;
  return HasLimit() ? WithLimit(kLine, Limit) : std::string();
}

std::string TKelTextDialog::ForbiddenNotice() {
  static const std::string kNotice =
      "[注意] 外字、制御文字、以下の文字は使用できません。 \" , { } \\"_sj;
  return kNotice;
}

}  // namespace kel
