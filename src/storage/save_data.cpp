/*
 * Builds and reads save slots and turns pictures into BMP thumbnails. Saving writes the header,
 * then thumbnail and state each behind a 32-bit length, and seals the whole; loading unseals and
 * walks the same layout. The state is packed before it is scrambled, so loading reverses the two
 * steps in the opposite order. The header lives both as raw bytes and decoded, and SetHeader and
 * loading fill both. A state must be set or loaded before saving.
 */
#include "storage/save_data.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "storage/block_pack.h"
#include "storage/codec_constants.h"
#include "storage/scramble.h"
#include "storage/seal.h"
#include "text/cp932.h"

namespace kel {

namespace {

// Writes the length and the text but not the rest of the field, which stays zero because SetHeader
// clears the whole header first.
void PutText(uint8_t* field, std::string_view text) {
  const size_t n = text::CharBoundaryAtOrBefore(text, kSaveTextField - 1);
  field[0] = static_cast<uint8_t>(n);
  std::memcpy(field + 1, text.data(), n);
}

std::string GetText(const uint8_t* field) {
  // A stored length above the field's 127 bytes is held to them.
  const size_t n = field[0] < kSaveTextField ? field[0] : kSaveTextField - 1;
  return std::string(reinterpret_cast<const char*>(field + 1), n);
}

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Answers false even when error is null, so a check can report and leave in one return statement.
bool Fail(SaveDataError* error, std::string what, size_t offset, bool seal = false) {
  if (error) *error = {std::move(what), offset, seal};
  return false;
}

}  // namespace

std::string_view CutToCharacters(std::string_view text, size_t chars) {
  size_t i = 0;
  // Steps by whole characters, so a double-byte one is not split: two of them kept make 4 bytes.
  for (size_t c = 0; c < chars && i < text.size(); ++c) i += text::CharLength(text, i);
  return text.substr(0, i);
}

std::vector<uint8_t> EncodeThumbnailBmp(const ThumbnailPicture& picture) {
  // The empty test comes first, so a negative width or height is never converted to size_t. Too
  // few pixels also give an empty image, which a slot stores as no thumbnail.
  if (picture.empty() ||
      picture.pixels.size() < static_cast<size_t>(picture.width) * picture.height)
    return {};
  const size_t w = static_cast<size_t>(picture.width);
  const size_t h = static_cast<size_t>(picture.height);
  // Rounds the row up to a multiple of four: width 3 needs 6 bytes and gets 8.
  const size_t stride = (w * 2 + 3) & ~size_t{3};
  // The 14-byte file header and the 40-byte info header come before the pixels, which start at 54.
  const size_t dataAt = 14 + 40;
  std::vector<uint8_t> bmp(dataAt + stride * h, 0);
  uint8_t* p = bmp.data();
  p[0] = 'B';
  p[1] = 'M';
  // Header fields not written here keep the zeros of the vector, among them the compression field,
  // where 0 means plain pixels.
  Put32(p + 2, static_cast<uint32_t>(bmp.size()));
  Put32(p + 10, static_cast<uint32_t>(dataAt));
  Put32(p + 14, 40);
  Put32(p + 18, static_cast<uint32_t>(w));
  Put32(p + 22, static_cast<uint32_t>(h));  // positive: bottom-up rows
  Put16(p + 26, 1);
  Put16(p + 28, 16);  // 16 bits, no bit fields: 5-5-5
  Put32(p + 34, static_cast<uint32_t>(stride * h));
  for (size_t y = 0; y < h; ++y) {
    // Flips the picture: with three rows, output row 0 comes from source row 2.
    const uint32_t* src = picture.pixels.data() + (h - 1 - y) * w;
    uint8_t* row = p + dataAt + y * stride;
    for (size_t x = 0; x < w; ++x) {
      const uint32_t c = src[x];
      // Keeps the top five bits of each colour and drops alpha: 0x00FF8000 gives red 31, green 16,
      // blue 0, stored as 0x7E00.
      const uint16_t v = static_cast<uint16_t>(((c >> 19) & 0x1F) << 10 | ((c >> 11) & 0x1F) << 5 |
                                               ((c >> 3) & 0x1F));
      Put16(row + 2 * x, v);
    }
  }
  return bmp;
}

bool DecodeSaveHeader(std::span<const uint8_t> bytes, TSaveHeader& header, SaveDataError* error) {
  header = {};
  // This one check covers the fixed offsets below; the last field read ends at 538 + 128 = 666.
  if (bytes.size() < kSaveHeaderSize)
    return Fail(error, "header cut short (" + std::to_string(bytes.size()) + " bytes)", 0);
  // The magic is the text up to the first NUL of the 16-byte field,
  // compared exactly.
  size_t n = 0;
  while (n < 16 && bytes[n] != 0) ++n;
  if (std::string_view(reinterpret_cast<const char*>(bytes.data()), n) != kSaveMagic)
    return Fail(error, "not a save slot (magic is not KELSAVEDATA1)", 0);
  // Only the value 1 sets a flag; any other byte reads as false.
  header.scrambled = bytes[kSaveScrambledAt] == 1;
  header.packed = bytes[kSavePackedAt] == 1;
  // Copied bytewise, since offset 18 is not aligned for a double.
  std::memcpy(&header.time, bytes.data() + kSaveTimeAt, sizeof header.time);
  for (size_t i = 0; i < 4; ++i)
    header.texts[i] = GetText(bytes.data() + kSaveTextsAt + i * kSaveTextField);
  header.logText = GetText(bytes.data() + kSaveLogTextAt);
  return true;
}

// code_key_ survives, so one object can load slot after slot with the same key.
void TKelSaveData::Clear() {
  header_ = {};
  header_bytes_.fill(0);
  thumbnail_.clear();
  state_.clear();
  has_state_ = false;
  stored_state_size_ = stored_state_offset_ = stored_thumbnail_size_ = 0;
}

void TKelSaveData::SetHeader(std::string_view text1, std::string_view text2,
                             std::string_view text3, std::string_view text4,
                             std::string_view logText, double time) {
  header_bytes_.fill(0);
  uint8_t* h = header_bytes_.data();
  // The magic is 12 bytes; the zeros filled in above end it, and DecodeSaveHeader relies on that
  // NUL.
  std::memcpy(h, kSaveMagic.data(), kSaveMagic.size());
  std::memcpy(h + kSaveTimeAt, &time, sizeof time);
  const std::string_view texts[4] = {text1, text2, text3, text4};
  for (size_t i = 0; i < 4; ++i) PutText(h + kSaveTextsAt + i * kSaveTextField, texts[i]);
  // Thirty characters are at most 60 bytes, so the 127-byte limit in PutText does not shorten them
  // again.
  PutText(h + kSaveLogTextAt, CutToCharacters(logText, kSaveLogChars));
  // Decoding the bytes just written makes Header() show the texts as cut, the same as after a
  // load.
  DecodeSaveHeader(header_bytes_, header_);
}

bool TKelSaveData::SaveToStream(MemoryStream& out, bool scramble, bool pack) const {
  if (!has_state_) return false;
  MemoryStream payload;
  // The flags go into a copy because the method is const; the arguments of this call replace
  // whatever flags a loaded header had.
  std::array<uint8_t, kSaveHeaderSize> h = header_bytes_;
  h[kSaveScrambledAt] = scramble ? 1 : 0;
  h[kSavePackedAt] = pack ? 1 : 0;
  payload.Write(h.data(), h.size());
  payload.WriteLE(static_cast<uint32_t>(thumbnail_.size()));
  payload.Write(thumbnail_.data(), thumbnail_.size());
  // Works on a separate buffer, since scrambling changes it in place and state_ has to stay plain
  // for further saves.
  std::vector<uint8_t> state = pack ? std::move(BlockPack(std::span(state_)).Buffer()) : state_;
  if (scramble) ScrambleBlock(state.data(), state.size(), false, code_key_);
  payload.WriteLE(static_cast<uint32_t>(state.size()));
  payload.Write(state.data(), state.size());
  SealStream(payload, out);
  return true;
}

bool TKelSaveData::SaveToFile(platform::FileSystem& fs, const std::filesystem::path& file,
                              bool scramble, bool pack) const {
  MemoryStream out;
  // Without a state this returns before the file is touched.
  if (!SaveToStream(out, scramble, pack)) return false;
  return fs.WriteFileAtomic(file, out.Bytes());
}

bool TKelSaveData::LoadFromStream(MemoryStream& in, bool wantHeader, bool wantState,
                                  bool wantThumbnail, SaveDataError* error) {
  Clear();
  // Remembered so that a failed unsealing can go back and look at the magic, which decides the
  // message; the stream is then left where it began.
  const size_t start = in.Position();
  std::optional<MemoryStream> sealed = UnsealStream(in);
  if (!sealed) {
    uint32_t magic = 0;
    in.Seek(start);
    const bool magicOk = in.ReadLE(magic) && magic == codec::kSealMagic;
    in.Seek(start);
    return Fail(error,
                magicOk ? "seal damaged: the length runs past the file or the checksum differs"
                        : "not a sealed file (seal magic missing)",
                0, true);
  }
  const std::vector<uint8_t>& p = sealed->Buffer();
  const size_t size = p.size();
  // When only the thumbnail is wanted the header stays cleared and its magic unchecked, but the
  // section lengths are still verified.
  if (wantHeader || wantState) {
    if (!DecodeSaveHeader(p, header_, error)) return false;
    std::memcpy(header_bytes_.data(), p.data(), kSaveHeaderSize);
  }
  // Every length is checked against the bytes present before it is used: a
  // section is a 4-byte length at `at` and that many bytes after it.
  const auto section = [&](size_t at, const char* name, uint32_t& length) {
    // Testing size < at first keeps the unsigned subtraction from wrapping. With size 1030 and at
    // 1024, 6 bytes remain, 4 hold the length and 2 are left, so a length of 3 is refused.
    if (size < at || size - at < 4)
      return Fail(error, std::string("cut short before the ") + name + " length",
                  std::min(size, at));
    std::memcpy(&length, p.data() + at, 4);
    const size_t left = size - at - 4;
    if (length > left)
      return Fail(error,
                  std::string(name) + " length " + std::to_string(length) +
                      " runs past the payload (" + std::to_string(left) + " bytes left)",
                  at);
    return true;
  };
  uint32_t thumb = 0;
  if (!section(kSaveThumbnailAt, "thumbnail", thumb)) return false;
  const size_t thumbAt = kSaveThumbnailAt + 4;
  stored_thumbnail_size_ = thumb;
  if (wantThumbnail) thumbnail_.assign(p.begin() + thumbAt, p.begin() + thumbAt + thumb);
  // The state's place depends on the thumbnail's length: 100 bytes from 1028 put the state length
  // at 1128 and the state at 1132.
  const size_t stateLengthAt = thumbAt + thumb;
  uint32_t stateSize = 0;
  if (!section(stateLengthAt, "state", stateSize)) return false;
  const size_t stateAt = stateLengthAt + 4;
  stored_state_size_ = stateSize;
  stored_state_offset_ = stateAt;
  // Sizes and offset are known by now, but has_state_ stays false, so such an object cannot be
  // saved.
  if (!wantState) return true;
  std::vector<uint8_t> state(p.begin() + stateAt, p.begin() + stateAt + stateSize);
  // Goes by the flags in the slot's own header, not by any argument; the key must equal the one
  // used at saving.
  if (header_.scrambled) ScrambleBlock(state.data(), state.size(), true, code_key_);
  if (header_.packed) {
    std::optional<MemoryStream> plain = BlockUnpack(std::span<const uint8_t>(state));
    if (!plain) return Fail(error, "packed state does not unpack (damaged or wrong key)", stateAt);
    state = std::move(plain->Buffer());
  }
  // Set only after every step succeeded: a refused load may leave the header or thumbnail filled,
  // but HasState() answers false.
  state_ = std::move(state);
  has_state_ = true;
  return true;
}

bool TKelSaveData::LoadFromFile(platform::FileSystem& fs, const std::filesystem::path& file,
                                bool wantHeader, bool wantState, bool wantThumbnail,
                                SaveDataError* error) {
  // Needed here as well, because an unreadable file returns before LoadFromStream would clear the
  // previous slot.
  Clear();
  std::vector<uint8_t> bytes;
  if (!fs.ReadFile(file, bytes)) return Fail(error, "cannot be read", 0);
  MemoryStream in(std::move(bytes));
  return LoadFromStream(in, wantHeader, wantState, wantThumbnail, error);
}

}  // namespace kel
