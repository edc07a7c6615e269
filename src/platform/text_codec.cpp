#include "platform/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace kel::platform {

namespace {

// One iconv descriptor per direction, shared and guarded: conversions happen
// at the edges (file names, fonts, titles), never in a hot loop.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }

  // Converts in; an undecodable input byte (or unmappable character of
  // badLen bytes) is replaced by replacement and skipped.
  bool Convert(std::string_view in, std::string& out, std::string_view replacement,
               bool utf8Input) {
    std::lock_guard lock(mu_);
    out.clear();
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      out.assign(in);
      return false;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    bool clean = true;
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[1024];
    while (srcLeft > 0) {
      char* dst = buf;
      size_t dstLeft = sizeof buf;
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buf, static_cast<size_t>(dst - buf));
      if (r != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: skip one character of input.
      clean = false;
      out.append(replacement);
      size_t skip = 1;
      if (utf8Input) {
        unsigned char c = static_cast<unsigned char>(*src);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // Only skip a whole sequence when its continuation bytes are present.
        skip = len <= srcLeft ? len : 1;
        for (size_t i = 1; i < skip; ++i)
          if ((static_cast<unsigned char>(src[i]) & 0xC0) != 0x80) skip = 1;
      }
      src += skip;
      srcLeft -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, static_cast<size_t>(dst - buf));
    return clean;
  }

 private:
  iconv_t cd_;
  std::mutex mu_;
};

Converter& ToUtf8() {
  static Converter c("UTF-8", "CP932");
  return c;
}

Converter& ToCp932() {
  static Converter c("CP932", "UTF-8");
  return c;
}

}  // namespace

bool Cp932ToUtf8(std::string_view cp932, std::string& utf8) {
  return ToUtf8().Convert(cp932, utf8, "\xEF\xBF\xBD", false);
}

std::vector<uint32_t> Cp932CodePoints(std::string_view cp932) {
  std::string utf8;
  Cp932ToUtf8(cp932, utf8);
  // The converter's output is well-formed UTF-8.
  std::vector<uint32_t> out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = [&](size_t k) {
      return static_cast<uint32_t>(static_cast<unsigned char>(utf8[k]));
    };
    const uint32_t c = b(i);
    size_t n = 1;
    uint32_t cp = c;
    if (c >= 0xF0 && i + 3 < utf8.size()) {
      cp = (c & 0x07u) << 18 | (b(i + 1) & 0x3Fu) << 12 | (b(i + 2) & 0x3Fu) << 6 |
           (b(i + 3) & 0x3Fu);
      n = 4;
    } else if (c >= 0xE0 && i + 2 < utf8.size()) {
      cp = (c & 0x0Fu) << 12 | (b(i + 1) & 0x3Fu) << 6 | (b(i + 2) & 0x3Fu);
      n = 3;
    } else if (c >= 0xC0 && i + 1 < utf8.size()) {
      cp = (c & 0x1Fu) << 6 | (b(i + 1) & 0x3Fu);
      n = 2;
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

bool Utf8ToCp932(std::string_view utf8, std::string& cp932) {
  return ToCp932().Convert(utf8, cp932, "?", true);
}

}  // namespace kel::platform
