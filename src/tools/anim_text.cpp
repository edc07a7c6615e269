/*
 * Converts animation files to and from an editable text description. Parsing splits each line into
 * tokens and hands them to DescriptionParser, which adds to one DescriptionResult: a layer joins
 * the last motion and a key the last layer, so the order of statements carries the structure.
 * Formatting writes the same statements back. Both directions look up key fields in kFields, which
 * ties a name to its place in the encoded record, so a change there alters reading and writing
 * together.
 */
#include "tools/anim_text.h"

#include <cstring>
#include <limits>

#include "platform/text_codec.h"
#include "storage/key_value.h"
#include "text/cp932.h"

namespace kel::anim {

namespace {

// ---- key fields by name, over the 57-byte record ----

enum class FieldType { kU8, kI16, kI32, kU32 };

// One named part of the key record: count values of one type, side by side from offset. A field
// with names may be written by name or by number; without names, names is null and nameCount 0.
struct Field {
  const char* name;
  size_t offset;
  int count;  // values, written comma-separated
  FieldType type;
  const char* const* names;  // names of the values 0..n-1, or null
  int nameCount;
};

// In these lists the position of a name is the stored value, so "stretch" is 3. Inserting or
// moving a name would change what existing descriptions mean.
constexpr const char* kDrawNames[] = {"none", "fill", "image", "stretch", "blend", "hit"};
constexpr const char* kBlendNames[] = {"alpha", "screen", "multiply", "difference", "lighten",
                                       "darken"};
constexpr const char* kCurveNames[] = {"hold", "linear",  "spline",  "easeout",
                                       "easein", "hermite", "tremble", "step"};
constexpr const char* kColourCurveNames[] = {"hold", "linear"};
constexpr const char* kControlNames[] = {"none", "jump", "start", "waitrand", "lip", "motion",
                                         "wait", "end",  "sound", "waitrand10", "wait10"};

#define KEL_NAMES(a) a, static_cast<int>(std::size(a))

// The fields cover the record without gap or overlap, ending at 54 + 3 = 57, so no byte is lost on
// the way through text. The order here is also the order in which FormatDescription writes them.
constexpr Field kFields[] = {
    {"time", 0, 1, FieldType::kI32, nullptr, 0},
    {"draw", 4, 1, FieldType::kU8, KEL_NAMES(kDrawNames)},
    {"blend", 5, 1, FieldType::kU8, KEL_NAMES(kBlendNames)},
    {"image", 6, 1, FieldType::kU8, nullptr, 0},
    {"byte7", 7, 1, FieldType::kU8, nullptr, 0},
    {"src", 8, 4, FieldType::kI16, nullptr, 0},
    {"src2", 16, 4, FieldType::kI16, nullptr, 0},
    {"dst", 24, 4, FieldType::kI16, nullptr, 0},
    {"depth", 32, 1, FieldType::kI16, nullptr, 0},
    {"depth2", 34, 1, FieldType::kI16, nullptr, 0},
    {"add", 36, 1, FieldType::kU32, nullptr, 0},
    {"mul", 40, 1, FieldType::kU32, nullptr, 0},
    {"opacity", 44, 1, FieldType::kU8, nullptr, 0},
    {"srccurve", 45, 1, FieldType::kU8, KEL_NAMES(kCurveNames)},
    {"bytes46", 46, 2, FieldType::kU8, nullptr, 0},
    {"dstcurve", 48, 1, FieldType::kU8, KEL_NAMES(kCurveNames)},
    {"bytes49", 49, 2, FieldType::kU8, nullptr, 0},
    {"colcurve", 51, 1, FieldType::kU8, KEL_NAMES(kColourCurveNames)},
    {"control", 52, 1, FieldType::kU8, KEL_NAMES(kControlNames)},
    {"param", 53, 1, FieldType::kU8, nullptr, 0},
    {"bytes54", 54, 3, FieldType::kU8, nullptr, 0},
};

#undef KEL_NAMES

size_t WidthOf(FieldType t) {
  switch (t) {
    case FieldType::kU8: return 1;
    case FieldType::kI16: return 2;
    default: return 4;
  }
}

// Reads value i of the field, widened so that signed and unsigned types share one result. For src,
// i = 2 reads two bytes at 8 + 2 * 2 = 12.
int64_t GetValue(const uint8_t* rec, const Field& f, int i) {
  const uint8_t* p = rec + f.offset + i * WidthOf(f.type);
  switch (f.type) {
    case FieldType::kU8: return p[0];
    case FieldType::kI16: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case FieldType::kI32: { int32_t v; std::memcpy(&v, p, 4); return v; }
    case FieldType::kU32: { uint32_t v; std::memcpy(&v, p, 4); return v; }
  }
  return 0;
}

// The casts cut off what does not fit, so v must have passed InRange first: 300 in a kU8 field
// would be stored as 44.
void SetValue(uint8_t* rec, const Field& f, int i, int64_t v) {
  uint8_t* p = rec + f.offset + i * WidthOf(f.type);
  switch (f.type) {
    case FieldType::kU8: p[0] = static_cast<uint8_t>(v); break;
    case FieldType::kI16: { int16_t x = static_cast<int16_t>(v); std::memcpy(p, &x, 2); break; }
    case FieldType::kI32: { int32_t x = static_cast<int32_t>(v); std::memcpy(p, &x, 4); break; }
    case FieldType::kU32: { uint32_t x = static_cast<uint32_t>(v); std::memcpy(p, &x, 4); break; }
  }
}

bool InRange(FieldType t, int64_t v) {
  switch (t) {
    case FieldType::kU8: return v >= 0 && v <= 255;
    case FieldType::kI16: return v >= INT16_MIN && v <= INT16_MAX;
    case FieldType::kI32: return v >= INT32_MIN && v <= INT32_MAX;
    case FieldType::kU32: return v >= 0 && v <= UINT32_MAX;
  }
  return false;
}

const Field* FieldNamed(std::string_view name) {
  for (const Field& f : kFields)
    if (name == f.name) return &f;
  return nullptr;
}

// A number as the settings files write them: decimal with a sign, or 0x or $
// hexadecimal naming any 32-bit pattern (unsigned fields take the pattern).
std::optional<int64_t> ParseNumber(std::string_view s, FieldType type) {
  // The value arrives as a signed 32-bit number, so a kU32 field turns it back into the unsigned
  // pattern: -1 becomes 4294967295. Other types leave the range check to InRange.
  std::optional<int32_t> v = ParseSettingInt(s);
  if (!v) return std::nullopt;
  if (type == FieldType::kU32) return static_cast<uint32_t>(*v);
  return *v;
}

// Names are tried before numbers, and the position found is the value: srccurve=spline and
// srccurve=2 both give 2.
std::optional<int64_t> ParseFieldValue(const Field& f, std::string_view s) {
  for (int i = 0; i < f.nameCount; ++i)
    if (s == f.names[i]) return i;
  return ParseNumber(s, f.type);
}

// The inverse of ParseFieldValue: a name where the value has one, else a number, so control=200
// survives too. kU32 values get at least six hex digits: 255 is written 0x0000FF.
std::string FormatFieldValue(const Field& f, int64_t v) {
  if (v >= 0 && v < f.nameCount) return f.names[v];
  if (f.type == FieldType::kU32) {
    char b[16];
    std::snprintf(b, sizeof b, v > 0xFFFFFF ? "0x%08X" : "0x%06X", static_cast<unsigned>(v));
    return b;
  }
  return std::to_string(v);
}

// ---- quoted texts ----

void AppendHex(std::string& out, unsigned char b) {
  char h[8];
  std::snprintf(h, sizeof h, "\\x%02X", b);
  out += h;
}

// A CP932 text as a quoted UTF-8 string: each character that converts to
// UTF-8 and back unchanged is written as UTF-8, any other byte as \xHH.
std::string Quote(std::string_view cp932) {
  std::string out = "\"";
  for (size_t i = 0; i < cp932.size();) {
    const size_t n = text::CharLength(cp932, i);
    const unsigned char b = static_cast<unsigned char>(cp932[i]);
    // Control bytes go to the other branch, so a line break in a name becomes \x0A and cannot
    // split the statement. Quotes and backslashes are escaped, as Tokenize and Unescape expect.
    if (n == 1 && b >= 0x20 && b < 0x7F) {
      if (b == '"' || b == '\\') out += '\\';
      out += static_cast<char>(b);
    } else {
      const std::string_view ch = cp932.substr(i, n);
      std::string utf8, back;
      // The way back is tested because CP932 holds some characters under two codes. 87 90 may
      // return as 81 E0, and is then written \x87\x90 to keep its bytes.
      if (b >= 0x80 && platform::Cp932ToUtf8(ch, utf8) && platform::Utf8ToCp932(utf8, back) &&
          back == ch) {
        out += utf8;
      } else {
        for (char c : ch) AppendHex(out, static_cast<unsigned char>(c));
      }
    }
    i += n;
  }
  return out + "\"";
}

// ---- reading a description ----

struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line into words and quoted strings (escapes kept raw for quoted
// strings: they are decoded by the user, which knows whether a name or a
// path is meant). False with a reason on an unclosed quote.
bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& why) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // CR counts as a blank because ParseDescription cuts at LF only, which leaves the CR of a CR
    // LF on the line.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      Token t;
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // A backslash and the character after it are taken as a pair, so \" does not close the
        // text. Both are kept for Unescape.
        if (line[i] == '\\' && i + 1 < line.size()) {
          t.text += line[i];
          t.text += line[i + 1];
          i += 2;
        } else if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          t.text += line[i++];
        }
      }
      if (!closed) {
        why = "a quoted text is not closed";
        return false;
      }
      out.push_back(std::move(t));
    } else {
      Token t;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
             line[i] != '#')
        t.text += line[i++];
      out.push_back(std::move(t));
    }
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The escapes of a quoted text resolved: runs of plain text are converted by
// convert (UTF-8 to CP932 for names, unchanged for paths), \xHH gives the
// byte itself.
bool Unescape(std::string_view raw, bool toCp932, std::string& out, std::string& why) {
  // Plain text is gathered and converted as a run, since one UTF-8 character can span several
  // bytes. It must be flushed before a \xHH byte is appended, or that byte would land ahead of the
  // text it follows.
  std::string run;
  const auto flush = [&]() {
    if (run.empty()) return true;
    if (toCp932) {
      std::string cp;
      if (!platform::Utf8ToCp932(run, cp)) {
        why = "\"" + run + "\" has characters Shift-JIS lacks";
        return false;
      }
      out += cp;
    } else {
      out += run;
    }
    run.clear();
    return true;
  };
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      run += raw[i];
      continue;
    }
    const char e = i + 1 < raw.size() ? raw[i + 1] : '\0';
    if (e == '"' || e == '\\') {
      run += e;
      ++i;
    } else if (e == 'x' && i + 3 < raw.size() && HexDigit(raw[i + 2]) >= 0 &&
               HexDigit(raw[i + 3]) >= 0) {
      if (!flush()) return false;
      out += static_cast<char>(HexDigit(raw[i + 2]) * 16 + HexDigit(raw[i + 3]));
      i += 3;
    } else {
      why = "unknown escape \\" + std::string(1, e) + " (write \\\\ for a backslash)";
      return false;
    }
  }
  return flush();
}

// Kinds from file extensions.
std::optional<uint8_t> KindOfExtension(std::string_view file, bool sound) {
  const size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  // Folding the case makes "A.PNG" give kind 3. A name without a dot or with another extension
  // gives no kind, and Entry then insists on kind=N.
  const std::string ext = text::LowerAscii(file.substr(dot));
  if (sound) {
    if (ext == ".wav") return 0;
    if (ext == ".ogg") return 1;
  } else {
    if (ext == ".bmp") return 0;
    if (ext == ".jpg" || ext == ".jpeg") return 1;
    if (ext == ".png") return 3;
  }
  return std::nullopt;
}

// Line picks a handler by the first word. Entries, motions, layers and keys are completed as local
// values before they are added, so a refused statement adds none. The reader and the result are
// held by reference and must outlive the parser.
class DescriptionParser {
 public:
  DescriptionParser(const DescriptionFileReader& read, DescriptionResult& r) : read_(read), r_(r) {}

  bool Line(const std::vector<Token>& t, std::string& why) {
    if (t.empty()) return true;
    if (t[0].quoted) return Bad(why, "a line starts with a statement, not a quoted text");
    const std::string& w = t[0].text;
    if (w == "name") return Name(t, why);
    if (w == "size") return Size(t, why);
    if (w == "image" || w == "sound") return Entry(t, w == "sound", why);
    if (w == "motion") return Motion(t, why);
    if (w == "layer") return Layer(t, why);
    if (w == "key") return Key(t, why);
    return Bad(why, "unknown statement \"" + w + "\"");
  }

  // Runs after the last line, when the counts are final. Surplus layers and keys stay in the
  // result and only earn a warning: 64 layers pass quietly, 65 do not.
  bool Finish(std::string& why) {
    (void)why;
    for (const AnimMotion& m : r_.file.motions) {
      if (m.layers.size() > 64)
        r_.warnings.push_back("motion " + Quote(m.name) + " has " + std::to_string(m.layers.size()) +
                              " layers; the player uses the first 64");
      for (const AnimLayer& l : m.layers)
        if (l.keys.size() > 32)
          r_.warnings.push_back("layer " + Quote(l.name) + " has " + std::to_string(l.keys.size()) +
                                " keys; the player uses the first 32");
    }
    return true;
  }

 private:
  static bool Bad(std::string& why, std::string text) {
    why = std::move(text);
    return false;
  }

  bool NameArg(const std::vector<Token>& t, size_t i, std::string& out, std::string& why) {
    if (i >= t.size() || !t[i].quoted) return Bad(why, t[0].text + " needs a quoted name");
    return Unescape(t[i].text, true, out, why);
  }

  bool Name(const std::vector<Token>& t, std::string& why) {
    if (t.size() != 2) return Bad(why, "name takes one quoted text");
    return NameArg(t, 1, r_.file.name, why);
  }

  bool Size(const std::vector<Token>& t, std::string& why) {
    if (t.size() != 3) return Bad(why, "size takes a width and a height");
    auto w = ParseNumber(t[1].text, FieldType::kU32), h = ParseNumber(t[2].text, FieldType::kU32);
    if (!w || !h) return Bad(why, "size needs two numbers");
    r_.file.width = static_cast<uint32_t>(*w);
    r_.file.height = static_cast<uint32_t>(*h);
    return true;
  }

  bool Entry(const std::vector<Token>& t, bool sound, std::string& why) {
    AnimEntry e;
    std::string path;
    if (t.size() < 3 || t.size() > 4 || !t[2].quoted)
      return Bad(why, t[0].text + " takes a quoted name, a quoted file name and optionally kind=N");
    if (!NameArg(t, 1, e.name, why) || !Unescape(t[2].text, false, path, why)) return false;
    std::optional<uint8_t> kind = KindOfExtension(path, sound);
    // An explicit kind=N wins over the extension. substr(5) is reached only once the prefix has
    // matched, so the text is long enough.
    if (t.size() == 4) {
      std::string_view k = t[3].text;
      std::optional<int64_t> v;
      if (k.substr(0, 5) == "kind=") v = ParseNumber(k.substr(5), FieldType::kU8);
      if (!v || !InRange(FieldType::kU8, *v)) return Bad(why, "kind=N needs a number from 0 to 255");
      kind = static_cast<uint8_t>(*v);
    }
    if (!kind) return Bad(why, "the kind of " + path + " is not known by its extension: add kind=N");
    e.kind = *kind;
    std::optional<std::vector<uint8_t>> bytes = read_(path);
    if (!bytes) return Bad(why, "cannot read " + path);
    // bytes is local to this call, so its contents move into owned and the entry takes them from
    // there; back() is the element just pushed.
    r_.owned.push_back(std::move(*bytes));
    e.bytes = r_.owned.back();
    (sound ? r_.file.sounds : r_.file.images).push_back(std::move(e));
    return true;
  }

  bool Motion(const std::vector<Token>& t, std::string& why) {
    if (t.size() != 2) return Bad(why, "motion takes one quoted name");
    AnimMotion m;
    if (!NameArg(t, 1, m.name, why)) return false;
    r_.file.motions.push_back(std::move(m));
    return true;
  }

  bool Layer(const std::vector<Token>& t, std::string& why) {
    if (r_.file.motions.empty()) return Bad(why, "layer before any motion");
    if (t.size() != 2) return Bad(why, "layer takes one quoted name");
    AnimLayer l;
    if (!NameArg(t, 1, l.name, why)) return false;
    r_.file.motions.back().layers.push_back(std::move(l));
    return true;
  }

  bool Key(const std::vector<Token>& t, std::string& why) {
    if (r_.file.motions.empty() || r_.file.motions.back().layers.empty())
      return Bad(why, "key before any layer");
    AnimLayer& layer = r_.file.motions.back().layers.back();
    uint8_t rec[kKeyBytes];
    // A key starts out cleared, its time set to 1000 for each key already in the layer, so the
    // third defaults to 2000. Fields given on the line overwrite the record; the others keep their
    // cleared values, which lets FormatDescription leave them out.
    EncodeKey(ClearedKey(static_cast<int32_t>(layer.keys.size() * 1000)), rec);
    for (size_t i = 1; i < t.size(); ++i) {
      const std::string& word = t[i].text;
      const size_t eq = word.find('=');
      if (t[i].quoted || eq == std::string::npos) return Bad(why, "key fields are written field=value");
      const std::string name = word.substr(0, eq);
      const Field* f = FieldNamed(name);
      if (!f) return Bad(why, "unknown key field \"" + name + "\"");
      std::string_view values = std::string_view(word).substr(eq + 1);
      for (int v = 0; v < f->count; ++v) {
        const size_t comma = values.find(',');
        const std::string_view one = values.substr(0, comma);
        // A comma must follow each value but the last, and none the last. src=1,2,3 fails at the
        // third value and src=1,2,3,4,5 at the fourth, so too few and too many are both caught.
        if ((comma == std::string_view::npos) != (v == f->count - 1))
          return Bad(why, name + " takes " + std::to_string(f->count) + " values");
        std::optional<int64_t> x = ParseFieldValue(*f, one);
        // Checked before SetValue, which would cut the value down: opacity=256 is refused here.
        if (!x || !InRange(f->type, *x))
          return Bad(why, name + "=" + std::string(one) + " is not a value of that field");
        SetValue(rec, *f, v, *x);
        values = comma == std::string_view::npos ? std::string_view() : values.substr(comma + 1);
      }
    }
    layer.keys.push_back(DecodeKey(rec));
    return true;
  }

  const DescriptionFileReader& read_;
  DescriptionResult& r_;
};

}  // namespace

// Lines are numbered from 1, and the first that fails ends the parse with an error such as "3:
// layer before any motion". The result then still holds what earlier lines built but lacks the
// warnings of Finish, so error must be looked at first.
DescriptionResult ParseDescription(std::string_view text, const DescriptionFileReader& read) {
  DescriptionResult r;
  DescriptionParser p(read, r);
  size_t lineNo = 0;
  std::string why;
  while (!text.empty()) {
    ++lineNo;
    const size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    std::vector<Token> tokens;
    if (!Tokenize(line, tokens, why) || !p.Line(tokens, why)) {
      r.error = std::to_string(lineNo) + ": " + why;
      return r;
    }
  }
  p.Finish(why);
  return r;
}

// The index keeps the names apart: stem "a" and image 2 give "a_img2" plus the extension. An empty
// extension becomes ".bin", which KindOfExtension does not know, so the description then carries
// kind=N.
std::string EntryFileName(std::string_view stem, bool sound, size_t index, uint8_t kind) {
  const char* ext = sound ? SoundKindExtension(kind) : ImageKindExtension(kind);
  return std::string(stem) + (sound ? "_snd" : "_img") + std::to_string(index) +
         (*ext ? ext : ".bin");
}

// File names are matched to entries by index, and EntryFileName fills in where a list is too
// short. The text holds only the size of an entry's bytes, as a comment; the bytes themselves must
// be stored under the names used before the description can be parsed.
std::string FormatDescription(const AnimFile& f, std::span<const std::string> imageFiles,
                              std::span<const std::string> soundFiles) {
  std::string out = "# Kel animation description (kel anim build DESC.txt OUT.b)\n";
  if (f.format == AnimFormat::kAbmp7) out += "# converted from an ABMP7 file\n";
  out += "name " + Quote(f.name) + "\n";
  const auto side = [](uint32_t v) {
    char b[16];
    // Sides above INT32_MAX go out in hex, since ParseNumber reads through a signed 32-bit value
    // and takes hex as a bit pattern.
    std::snprintf(b, sizeof b, v > INT32_MAX ? "0x%08X" : "%u", v);
    return std::string(b);
  };
  out += "size " + side(f.width) + " " + side(f.height) + "\n";
  const auto entries = [&](const std::vector<AnimEntry>& list, std::span<const std::string> files,
                           bool sound) {
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string& file = i < files.size() ? files[i] : EntryFileName("entry", sound, i, 0);
      out += std::string(sound ? "sound " : "image ") + Quote(list[i].name) + " " + Quote(file);
      // Also true when the extension gives no kind at all. "a.png" of kind 3 needs no kind=N,
      // while "a.bin" of kind 3 gets kind=3.
      if (KindOfExtension(file, sound) != list[i].kind)
        out += " kind=" + std::to_string(list[i].kind);
      out += "  # " + std::to_string(list[i].bytes.size()) + " bytes\n";
    }
  };
  entries(f.images, imageFiles, false);
  entries(f.sounds, soundFiles, true);
  uint8_t rec[kKeyBytes], cleared[kKeyBytes];
  for (size_t m = 0; m < f.motions.size(); ++m) {
    const AnimMotion& motion = f.motions[m];
    out += "\nmotion " + Quote(motion.name) + "  # " + std::to_string(m) + "\n";
    for (const AnimLayer& layer : motion.layers) {
      out += "  layer " + Quote(layer.name) + "\n";
      for (const AnimKey& key : layer.keys) {
        EncodeKey(key, rec);
        EncodeKey(ClearedKey(0), cleared);
        out += "    key";
        // The time is written even when it is 0, because Key fills in a missing one from the key's
        // position: a second key at 0 would be read back as 1000.
        for (const Field& fd : kFields) {
          // The time always, and a control's parameter with its control.
          const bool always = std::strcmp(fd.name, "time") == 0 ||
                              (std::strcmp(fd.name, "param") == 0 && key.control != kCtlNone);
          // A field is left out only if all its values match the cleared ones. One that differs
          // brings out the whole list, as Key insists on the full count.
          bool same = true;
          for (int v = 0; v < fd.count; ++v)
            same = same && GetValue(rec, fd, v) == GetValue(cleared, fd, v);
          if (same && !always) continue;
          out += std::string(" ") + fd.name + "=";
          for (int v = 0; v < fd.count; ++v) {
            if (v) out += ",";
            out += FormatFieldValue(fd, GetValue(rec, fd, v));
          }
        }
        out += "\n";
      }
    }
  }
  return out;
}

}  // namespace kel::anim
