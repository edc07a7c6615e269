// The command-line splitters and the text helpers on arbitrary bytes: words
// by every separator, the inner and head texts, calls, lists, command codes,
// hex coding and the check value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/command_code.h"
#include "script/text_utils.h"
#include "script/word_buf.h"
#include "text/split.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  kel::TWordBuf buf;
  for (char sep : {',', '\\', '/', '"', '(', '{'}) {
    kel::SplitWords(buf, text, sep);
    for (int i = 0; i < buf.Count; ++i) (void)kel::CommandCode(buf.Words[static_cast<size_t>(i)]);
    kel::InsertWord(buf, 0, "w");
    kel::CompactWords(buf);
    (void)kel::text::SplitList(sep, text, true, 3, true);
    (void)kel::text::SplitList(sep, text, false, 0, false);
  }
  (void)kel::InnerText(text);
  (void)kel::HeadText(text);
  kel::ParseCall(buf, text, ",");
  (void)kel::HexDecode(kel::HexEncode(text));
  (void)kel::Crc16Text(text);
  (void)kel::StripBracketed(text);
  (void)kel::CharSubstring(text, size ? data[0] : 0, 7);
  (void)kel::ReplaceAllNoCase(text, text.substr(0, size / 3), "xy");
  (void)kel::FindOnBoundary(text, text.substr(size / 2));
  (void)kel::WeightedHash(text);
  return 0;
}
