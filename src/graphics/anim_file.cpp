/*
 * Reads two animation formats into one AnimFile and writes the newer one back. In both, the
 * motions, layers and keys lie in a packed block that is unpacked and walked with a cursor of its
 * own, while images and sounds follow it unpacked in the file. ReadAnimationFile picks the reader;
 * ReadAbmp7 converts each old key to the new form, so users of the result see one kind of key.
 * Reading and writing must keep the same order of fields, since nearly everything is found by
 * position alone. Errors travel as text in the result, and the first one ends the work.
 */
#include "graphics/anim_file.h"

#include <cstring>
#include <optional>

#include "storage/block_pack.h"
#include "storage/byte_cursor.h"
#include "storage/memory_stream.h"
#include "storage/str16.h"

namespace kel::anim {

namespace {

// memcpy because p may have any alignment inside a key. Get and Put use the machine's own byte
// order, so the stored little-endian numbers come out right only on a little-endian machine.
template <class T>
T Get(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void Put(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

template <size_t N>
void GetArray(const uint8_t* p, std::array<int16_t, N>& a) {
  for (size_t i = 0; i < N; ++i) a[i] = Get<int16_t>(p + 2 * i);
}
template <size_t N>
void PutArray(uint8_t* p, const std::array<int16_t, N>& a) {
  for (size_t i = 0; i < N; ++i) Put<int16_t>(p + 2 * i, a[i]);
}

constexpr size_t kSignatureBytes = 16;

// A fixed field holding text padded with zero bytes: the text up to the
// first zero byte must equal text exactly.
bool FieldIs(std::span<const uint8_t> field, const char* text) {
  const size_t n = std::strlen(text);
  if (n > field.size() || std::memcmp(field.data(), text, n) != 0) return false;
  // The text must end exactly here: a field holding "abmp101" is not "abmp10". Bytes after the
  // first zero are not looked at.
  return n == field.size() || field[n] == 0;
}

// The field is consumed even when it does not match, so a caller cannot try a second signature at
// the same place.
bool Signature(ByteCursor& c, const char* sig) {
  std::span<const uint8_t> field;
  return c.Take(kSignatureBytes, field) && FieldIs(field, sig);
}

bool U8(ByteCursor& c, uint8_t& v) { return c.Le(v); }
bool U32(ByteCursor& c, uint32_t& v) { return c.Le(v); }

AnimReadResult Fail(std::string why) {
  AnimReadResult r;
  r.error = std::move(why);
  return r;
}

// Signatures of the "abmp10" elements (16-byte fields).
constexpr const char* kSigFile = "abmp10";
constexpr const char* kSigData = "abdata10";
constexpr const char* kSigMotion = "abmotion10";
constexpr const char* kSigLayer = "ablayer10";
constexpr const char* kSigImages = "abimage10";
constexpr const char* kSigImage = "abimgdat10";
constexpr const char* kSigSounds = "absound10";
constexpr const char* kSigSound = "absnddat10";

// One image or sound entry: signature, name, kind, size, bytes.
bool ReadEntry(ByteCursor& c, const char* sig, AnimEntry& e, std::string& why) {
  // The order is signature, name, kind, size and bytes, the same as WriteEntries puts them.
  uint32_t size = 0;
  if (!Signature(c, sig) || !c.Str16(e.name) || !U8(c, e.kind) || !U32(c, size)) {
    why = std::string("damaged ") + sig + " entry";
    return false;
  }
  if (!c.Take(size, e.bytes)) {
    why = std::string(sig) + " entry larger than the file";
    return false;
  }
  return true;
}

bool ReadEntries(ByteCursor& c, const char* block, const char* sig, std::vector<AnimEntry>& out,
                 std::string& why) {
  uint8_t count = 0;
  if (!Signature(c, block) || !U8(c, count)) {
    why = std::string("missing ") + block + " block";
    return false;
  }
  // The count is a single byte, so a damaged file can ask for no more than 255 entries here.
  out.resize(count);
  for (AnimEntry& e : out)
    if (!ReadEntry(c, sig, e, why)) return false;
  return true;
}

// The unpacked data block: name, size, motions of layers of keys.
bool ReadData(std::span<const uint8_t> bytes, AnimFile& f, std::string& why) {
  // This cursor runs over the unpacked block; the caller's cursor stays in the file, just after
  // the packed bytes.
  ByteCursor c(bytes);
  uint8_t motions = 0;
  if (!c.Str16(f.name) || !U32(c, f.width) || !U32(c, f.height) || !U8(c, motions)) {
    why = "damaged data block header";
    return false;
  }
  f.motions.resize(motions);
  for (AnimMotion& m : f.motions) {
    uint8_t layers = 0;
    if (!Signature(c, kSigMotion) || !c.Str16(m.name) || !U8(c, layers)) {
      why = "damaged motion";
      return false;
    }
    m.layers.resize(layers);
    for (AnimLayer& l : m.layers) {
      uint8_t keys = 0;
      std::span<const uint8_t> data;
      if (!Signature(c, kSigLayer) || !c.Str16(l.name) || !U8(c, keys)) {
        why = "damaged layer";
        return false;
      }
      // All the keys of a layer are taken in one piece, so the loop below needs no further bounds
      // check.
      if (!c.Take(static_cast<size_t>(keys) * kKeyBytes, data)) {
        why = "layer keys cut short";
        return false;
      }
      l.keys.resize(keys);
      for (size_t i = 0; i < keys; ++i) l.keys[i] = DecodeKey(data.data() + i * kKeyBytes);
    }
  }
  // Bytes left over after the last layer are ignored.
  return true;
}

// A 32-byte name field of the older format: a length byte (at most 31 count)
// and the text.
std::string Name32(const uint8_t* field) {
  // The text has room for 31 bytes after the length byte, so a larger length is cut instead of
  // running into the next field.
  const size_t n = field[0] > 31 ? 31 : field[0];
  return std::string(reinterpret_cast<const char*>(field + 1), n);
}

// Conversion of a legacy 32-byte key; prev is the key before it (itself for
// the first key).
AnimKey ConvertLegacyKey(const uint8_t* k, const uint8_t* prev) {
  // Starts from a cleared key because the old one has no counterpart for several fields, such as
  // src2 and depth2.
  AnimKey key = ClearedKey(Get<int32_t>(k));
  for (int i = 0; i < 4; ++i) {
    key.src[i] = Get<int16_t>(k + 4 + 2 * i);
    key.dst[i] = Get<int16_t>(k + 12 + 2 * i);
  }
  key.depth = Get<int16_t>(k + 20);
  // The four colour bytes start at offset 22, which is no multiple of four; Get copes with that.
  // The top byte is the opacity and the lower three are the colour.
  const uint32_t colour = Get<uint32_t>(k + 22);
  const uint8_t type = k[26];
  key.src_curve = k[27];
  key.dst_curve = k[28];
  key.colour_curve = k[29];
  key.control = k[30];
  key.param = k[31];
  // The old type number mixes how to draw with how to blend. Each run of three becomes blend 1 to
  // 3: types 2, 3, 4 for images, 10, 11, 12 for stretching, 15, 16, 17 for fills. Types not
  // listed, 5 and 6 among them, draw an image with the blend of the cleared key.
  switch (type) {
    case 0: case 20: key.draw = kDrawNone; break;
    case 2: case 3: case 4: key.draw = kDrawImage; key.blend = static_cast<uint8_t>(type - 1); break;
    case 8: case 14: key.draw = kDrawFill; break;
    case 15: case 16: case 17: key.draw = kDrawFill; key.blend = static_cast<uint8_t>(type - 14); break;
    case 9: case 13: key.draw = kDrawStretch; break;
    case 10: case 11: case 12: key.draw = kDrawStretch; key.blend = static_cast<uint8_t>(type - 9); break;
    case 18: key.draw = kDrawBlend; break;
    case 19: key.draw = kDrawHit; break;
    default: key.draw = kDrawImage; break;
  }
  // The colour's meaning follows the previous key's type while the previous
  // key interpolates colour and is not itself a colour type.
  const auto colourType = [](uint8_t t) {
    return t == 5 || t == 6 || t == 8 || t == 14 || t == 15 || t == 16 || t == 17;
  };
  // prev is the raw key because the converted one no longer tells its type: 5 and 6 both end as
  // kDrawImage. If the previous key has type 2 with a colour curve and this one has type 5, t is 2
  // and this key's colour is dropped, apart from its opacity. For the first key prev is the key
  // itself, so t is its own type either way.
  const uint8_t t = (prev[29] != 0 && !colourType(prev[26])) ? prev[26] : type;
  // Taken whatever the type is: the colour 0x80FF8040 gives opacity 128.
  key.opacity = static_cast<uint8_t>(colour >> 24);
  // Type 5 adds its colour to the picture, the other colour types multiply by theirs. Adding 0 and
  // multiplying by 0xFFFFFF are the values used when the colour has no meaning.
  if (t == 5) {
    key.add = colour & 0xFFFFFF;
    key.multiply = 0xFFFFFF;
  } else if (colourType(t)) {
    key.add = 0;
    key.multiply = colour & 0xFFFFFF;
  } else {
    key.add = 0;
    key.multiply = 0xFFFFFF;
  }
  return key;
}

constexpr size_t kLegacyKeyBytes = 32;
constexpr size_t kLegacyKeys = 32;
constexpr size_t kLegacyLayerBytes = 32 + kLegacyKeys * kLegacyKeyBytes;  // 1056

}  // namespace

// The fields fill bytes 0 to 56 without gaps, so out needs room for 57 bytes. DecodeKey reads the
// same offsets, and a change in one must be made in the other. The byte7, bytes46, bytes49 and
// bytes54 fields are carried along so that a key read and written again keeps all its bytes.
void EncodeKey(const AnimKey& k, uint8_t* out) {
  Put<int32_t>(out + 0, k.time);
  out[4] = k.draw;
  out[5] = k.blend;
  out[6] = k.image;
  out[7] = k.byte7;
  PutArray(out + 8, k.src);
  PutArray(out + 16, k.src2);
  PutArray(out + 24, k.dst);
  Put<int16_t>(out + 32, k.depth);
  Put<int16_t>(out + 34, k.depth2);
  Put<uint32_t>(out + 36, k.add);
  Put<uint32_t>(out + 40, k.multiply);
  out[44] = k.opacity;
  out[45] = k.src_curve;
  out[46] = k.bytes46[0];
  out[47] = k.bytes46[1];
  out[48] = k.dst_curve;
  out[49] = k.bytes49[0];
  out[50] = k.bytes49[1];
  out[51] = k.colour_curve;
  out[52] = k.control;
  out[53] = k.param;
  out[54] = k.bytes54[0];
  out[55] = k.bytes54[1];
  out[56] = k.bytes54[2];
}

AnimKey DecodeKey(const uint8_t* in) {
  AnimKey k;
  k.time = Get<int32_t>(in + 0);
  k.draw = in[4];
  k.blend = in[5];
  k.image = in[6];
  k.byte7 = in[7];
  GetArray(in + 8, k.src);
  GetArray(in + 16, k.src2);
  GetArray(in + 24, k.dst);
  k.depth = Get<int16_t>(in + 32);
  k.depth2 = Get<int16_t>(in + 34);
  k.add = Get<uint32_t>(in + 36);
  k.multiply = Get<uint32_t>(in + 40);
  k.opacity = in[44];
  k.src_curve = in[45];
  k.bytes46 = {in[46], in[47]};
  k.dst_curve = in[48];
  k.bytes49 = {in[49], in[50]};
  k.colour_curve = in[51];
  k.control = in[52];
  k.param = in[53];
  k.bytes54 = {in[54], in[55], in[56]};
  return k;
}

// Reads signature, packed block, images and sounds in that order. On a failure inside the block or
// the entries, the result holds what was read so far together with the error, so callers must test
// for the error before using the file.
AnimReadResult ReadAbmp10(std::span<const uint8_t> bytes) {
  ByteCursor c(bytes);
  AnimReadResult r;
  r.file.format = AnimFormat::kAbmp10;
  if (!Signature(c, kSigFile)) return Fail("not an abmp10 file");
  uint32_t packed = 0;
  std::span<const uint8_t> block;
  if (!Signature(c, kSigData) || !U32(c, packed)) return Fail("missing abdata10 block");
  if (!c.Take(packed, block)) return Fail("abdata10 block larger than the file");
  // data owns the unpacked bytes and ends with this function, so nothing in the result may keep
  // pointing into it; the keys are decoded by value.
  std::optional<MemoryStream> data = BlockUnpack(block);
  if (!data) return Fail("abdata10 block does not unpack");
  if (!ReadData(data->Bytes(), r.file, r.error)) return r;
  if (!ReadEntries(c, kSigImages, kSigImage, r.file.images, r.error)) return r;
  if (!ReadEntries(c, kSigSounds, kSigSound, r.file.sounds, r.error)) return r;
  return r;
}

// The older format has a 12-byte header that gives the numbers of motions and sounds and the kind
// of its single image. Layer counts are 32-bit, and each layer has a fixed size with all its 32
// key slots present.
AnimReadResult ReadAbmp7(std::span<const uint8_t> bytes) {
  ByteCursor c(bytes);
  AnimReadResult r;
  r.file.format = AnimFormat::kAbmp7;
  std::span<const uint8_t> header;
  if (!c.Take(12, header) || !FieldIs(header.first(8), "ABMP7"))
    return Fail("not an ABMP7 file");
  const uint8_t motions = header[8];
  const uint8_t imageKind = header[10];
  const uint8_t sounds = header[11];
  uint32_t packed = 0;
  std::span<const uint8_t> block;
  if (!U32(c, packed) || !c.Take(packed, block)) return Fail("ABMP7 data block cut short");
  std::optional<MemoryStream> data = BlockUnpack(block);
  if (!data) return Fail("ABMP7 data block does not unpack");
  // d walks the unpacked motions, while c waits in the file just behind the packed block, where
  // the image size comes next.
  ByteCursor d(data->Bytes());
  r.file.motions.resize(motions);
  for (AnimMotion& m : r.file.motions) {
    std::span<const uint8_t> name;
    uint32_t layers = 0;
    if (!d.Take(32, name) || !U32(d, layers)) return Fail("damaged ABMP7 motion");
    m.name = Name32(name.data());
    // Checked before the resize, because a 32-bit count from a damaged file could ask for a huge
    // allocation. With 2112 bytes left, at most 2 layers of 1056 bytes are possible.
    if (layers > d.Remaining() / kLegacyLayerBytes) return Fail("ABMP7 layers cut short");
    m.layers.resize(layers);
    for (AnimLayer& l : m.layers) {
      std::span<const uint8_t> raw;
      if (!d.Take(kLegacyLayerBytes, raw)) return Fail("ABMP7 layers cut short");
      l.name = Name32(raw.data());
      l.keys.resize(kLegacyKeys);
      // The keys follow the layer's 32-byte name field.
      const uint8_t* keys = raw.data() + 32;
      // All 32 slots are converted, since the format gives no number of used keys here. Key 0 gets
      // itself as its predecessor, key 5 gets key 4.
      for (size_t i = 0; i < kLegacyKeys; ++i)
        l.keys[i] = ConvertLegacyKey(keys + i * kLegacyKeyBytes,
                                     keys + (i == 0 ? 0 : i - 1) * kLegacyKeyBytes);
    }
  }
  uint32_t imageSize = 0;
  if (!U32(c, imageSize)) return Fail("ABMP7 image size missing");
  // A size of 0 means there is no image; the list then stays empty. The format stores no image
  // name, so a fixed one is given.
  if (imageSize > 0) {
    AnimEntry image;
    image.name = "ImgDat0";
    image.kind = imageKind;
    if (!c.Take(imageSize, image.bytes)) return Fail("ABMP7 image larger than the file");
    r.file.images.push_back(image);
  }
  r.file.sounds.resize(sounds);
  for (AnimEntry& s : r.file.sounds) {
    std::span<const uint8_t> head;
    // 32 bytes of name and 4 bytes of size, read at offset 32 below.
    if (!c.Take(36, head)) return Fail("ABMP7 sound header cut short");
    s.name = Name32(head.data());
    s.kind = 1;  // Ogg Vorbis
    if (!c.Take(Get<uint32_t>(head.data() + 32), s.bytes)) return Fail("ABMP7 sound larger than the file");
  }
  return r;
}

// Tries the newer format first. The order of the checks after a failure decides which message the
// user sees.
AnimReadResult ReadAnimationFile(std::span<const uint8_t> bytes) {
  AnimReadResult r = ReadAbmp10(bytes);
  if (r.ok()) return r;
  // The file does claim to be abmp10, so the precise reason from its reader is kept instead of the
  // general message at the end.
  if (bytes.size() >= kSignatureBytes && FieldIs(bytes.first(kSignatureBytes), kSigFile))
    return r;
  if (bytes.size() >= 8 && FieldIs(bytes.first(8), "ABMP7")) return ReadAbmp7(bytes);
  return Fail("neither an abmp10 nor an ABMP7 animation");
}

namespace {

// sig may have at most 16 characters, which the copy does not check. The zeroed rest is the
// padding that FieldIs expects when the file is read back.
void PutSignature(MemoryStream& s, const char* sig) {
  uint8_t field[kSignatureBytes] = {};
  std::memcpy(field, sig, std::strlen(sig));
  s.Write(field, sizeof field);
}

bool CheckName(const std::string& name, const char* what, std::string& why) {
  if (name.size() <= kStr16MaxBytes) return true;
  why = std::string(what) + " name longer than 65535 bytes";
  return false;
}

// Counts are stored in one byte: 256 would be written as 0 and the reader would lose its place, so
// larger lists are refused before the cast.
bool CheckCount(size_t n, const char* what, std::string& why) {
  if (n <= kMaxCount) return true;
  why = "more than 255 " + std::string(what);
  return false;
}

// Stops at the first entry that cannot be stored and leaves s partly written; WriteAbmp10 then
// returns without handing that stream out.
bool WriteEntries(MemoryStream& s, const char* block, const char* sig,
                  const std::vector<AnimEntry>& entries, const char* what, std::string& why) {
  if (!CheckCount(entries.size(), what, why)) return false;
  PutSignature(s, block);
  s.WriteLE(static_cast<uint8_t>(entries.size()));
  for (const AnimEntry& e : entries) {
    if (!CheckName(e.name, what, why)) return false;
    // The size field has 32 bits, and a longer entry would be stored with a wrapped size.
    if (e.bytes.size() > UINT32_MAX) {
      why = std::string(what) + " entry of 4 GiB or more";
      return false;
    }
    PutSignature(s, sig);
    WriteStr16(s, e.name);
    s.WriteLE(e.kind);
    s.WriteLE(static_cast<uint32_t>(e.bytes.size()));
    s.Write(e.bytes.data(), e.bytes.size());
  }
  return true;
}

}  // namespace

AnimWriteResult WriteAbmp10(const AnimFile& f) {
  AnimWriteResult r;
  // The motions go into a stream of their own, because they are packed as a whole and the packed
  // size has to stand before the packed bytes.
  MemoryStream data;
  if (!CheckName(f.name, "animation", r.error) || !CheckCount(f.motions.size(), "motions", r.error))
    return r;
  WriteStr16(data, f.name);
  data.WriteLE(f.width);
  data.WriteLE(f.height);
  data.WriteLE(static_cast<uint8_t>(f.motions.size()));
  uint8_t key[kKeyBytes];
  for (const AnimMotion& m : f.motions) {
    // Name and count are checked before anything of the motion is written, and the layers below
    // follow the same pattern.
    if (!CheckName(m.name, "motion", r.error) ||
        !CheckCount(m.layers.size(), "layers in a motion", r.error))
      return r;
    PutSignature(data, kSigMotion);
    WriteStr16(data, m.name);
    data.WriteLE(static_cast<uint8_t>(m.layers.size()));
    for (const AnimLayer& l : m.layers) {
      if (!CheckName(l.name, "layer", r.error) ||
          !CheckCount(l.keys.size(), "keys in a layer", r.error))
        return r;
      PutSignature(data, kSigLayer);
      WriteStr16(data, l.name);
      data.WriteLE(static_cast<uint8_t>(l.keys.size()));
      for (const AnimKey& k : l.keys) {
        EncodeKey(k, key);
        data.Write(key, sizeof key);
      }
    }
  }
  // Only names, sizes, motions, layers and keys are packed; images and sounds are appended to out
  // as they are.
  MemoryStream packed = BlockPack(data.Bytes());
  MemoryStream out;
  PutSignature(out, kSigFile);
  PutSignature(out, kSigData);
  out.WriteLE(static_cast<uint32_t>(packed.Size()));
  out.Write(packed.Data(), packed.Size());
  if (!WriteEntries(out, kSigImages, kSigImage, f.images, "images", r.error) ||
      !WriteEntries(out, kSigSounds, kSigSound, f.sounds, "sounds", r.error))
    return r;
  // Set only here, so after an error bytes is left as it was created and only error tells what
  // happened.
  r.bytes = std::move(out.Buffer());
  return r;
}

// An unknown kind gives an empty extension, not a null pointer, so the result can be appended to a
// name directly. Kinds 2 and 3 share one extension, so the kind cannot be worked out again from
// the file name.
const char* ImageKindExtension(uint8_t kind) {
  switch (kind) {
    case 0: return ".bmp";
    case 1: return ".jpg";
    case 2: case 3: return ".png";
    default: return "";
  }
}

// Kind 1 is also what ReadAbmp7 gives to every sound of the older format, so those come out as
// ".ogg".
const char* SoundKindExtension(uint8_t kind) {
  switch (kind) {
    case 0: return ".wav";
    case 1: return ".ogg";
    default: return "";
  }
}

}  // namespace kel::anim
