// TKelSaveData: one save slot in memory. A slot file is the sealed form of a
// 1024-byte header (magic, flags, time of saving, four description texts, the
// newest backlog message), a thumbnail picture (a 15-bit BMP file image) and
// the game-state stream, packed on request and always scrambled with the
// game's key when written by the engine.
//
// Loading checks every length against the bytes present and says what is
// wrong and at which offset of the payload (SaveDataError), so a damaged slot
// is refused whole and the tools can name the damage.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "storage/memory_stream.h"

namespace kel {

inline constexpr size_t kSaveHeaderSize = 1024;
inline constexpr std::string_view kSaveMagic = "KELSAVEDATA1";
// Byte offsets inside the header.
inline constexpr size_t kSaveScrambledAt = 16;
inline constexpr size_t kSavePackedAt = 17;
inline constexpr size_t kSaveTimeAt = 18;
inline constexpr size_t kSaveTextsAt = 26;  // four texts of 128 bytes
inline constexpr size_t kSaveLogTextAt = 538;
inline constexpr size_t kSaveTextField = 128;  // one length byte + 127
inline constexpr size_t kSaveLogChars = 30;    // characters kept of the log text
// Where the thumbnail's length stands in the payload.
inline constexpr size_t kSaveThumbnailAt = kSaveHeaderSize;

// The decoded header.
struct TSaveHeader {
  bool scrambled = false;
  bool packed = false;
  // Days since 30 December 1899 with the time of day as the fraction.
  double time = 0;
  std::array<std::string, 4> texts;
  std::string logText;
};

// A picture in 0xAARRGGBB words, top row first.
struct ThumbnailPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  bool empty() const { return width <= 0 || height <= 0; }
};

// The BMP file image of a picture at 15 bits per pixel (5-5-5), bottom-up rows
// padded to four bytes, as slots store thumbnails.
std::vector<uint8_t> EncodeThumbnailBmp(const ThumbnailPicture& picture);

// text cut to at most chars characters (a double-byte character counts as
// one).
std::string_view CutToCharacters(std::string_view text, size_t chars);

// Why a load failed: what is wrong, and the offset in the payload (after the
// 12-byte seal) where it was found; empty what when fine.
struct SaveDataError {
  std::string what;
  size_t offset = 0;
  bool seal = false;  // the envelope itself (magic, checksum, length) is wrong
  explicit operator bool() const { return !what.empty(); }
};

class TKelSaveData {
 public:
  explicit TKelSaveData(uint32_t codeKey) : code_key_(codeKey) {}

  // Clears the header, writes the magic, clears both flags, stamps time and
  // stores the four texts (each cut to 127 bytes on a character boundary) and
  // the log text cut to 30 characters.
  void SetHeader(std::string_view text1, std::string_view text2, std::string_view text3,
                 std::string_view text4, std::string_view logText, double time);
  // The game-state stream, as it is (packing and scrambling come at saving).
  void SetState(std::vector<uint8_t> state) {
    state_ = std::move(state);
    has_state_ = true;
  }
  // The thumbnail as a BMP file image (see EncodeThumbnailBmp); empty: none.
  void SetThumbnail(std::vector<uint8_t> bmp) { thumbnail_ = std::move(bmp); }

  // Appends the sealed slot to out. False (nothing written) without a state.
  bool SaveToStream(MemoryStream& out, bool scramble, bool pack) const;
  // Builds the slot in memory, then replaces the file atomically (the old slot
  // stays whole until the new one is in place). False on any failure.
  bool SaveToFile(platform::FileSystem& fs, const std::filesystem::path& file, bool scramble,
                  bool pack) const;

  // Reads a slot at the stream's position. wantHeader / wantState: the header
  // is read and checked (the state needs it for its flags); wantThumbnail: the
  // thumbnail's bytes are kept. The state is restored and unpacked only when
  // wanted, so reading the headers of many slots stays cheap. Clears the
  // object first; false with error set on any damage.
  bool LoadFromStream(MemoryStream& in, bool wantHeader, bool wantState, bool wantThumbnail,
                      SaveDataError* error = nullptr);
  bool LoadFromFile(platform::FileSystem& fs, const std::filesystem::path& file, bool wantHeader,
                    bool wantState, bool wantThumbnail, SaveDataError* error = nullptr);

  const TSaveHeader& Header() const { return header_; }
  // The raw 1024 bytes as stored (after a load) or as they will be written.
  const std::array<uint8_t, kSaveHeaderSize>& HeaderBytes() const { return header_bytes_; }
  const std::vector<uint8_t>& Thumbnail() const { return thumbnail_; }
  // After a load with wantState: the game-state stream, restored and
  // unpacked.
  const std::vector<uint8_t>& State() const { return state_; }
  bool HasState() const { return has_state_; }
  // After a load: the length of the state as stored (packed, scrambled) and
  // where it begins in the payload.
  size_t StoredStateSize() const { return stored_state_size_; }
  size_t StoredStateOffset() const { return stored_state_offset_; }
  size_t StoredThumbnailSize() const { return stored_thumbnail_size_; }

 private:
  void Clear();

  uint32_t code_key_;
  TSaveHeader header_;
  std::array<uint8_t, kSaveHeaderSize> header_bytes_{};
  std::vector<uint8_t> thumbnail_;
  std::vector<uint8_t> state_;
  bool has_state_ = false;
  size_t stored_state_size_ = 0;
  size_t stored_state_offset_ = 0;
  size_t stored_thumbnail_size_ = 0;
};

// Decodes the 1024 header bytes; false (with error) when the magic is wrong.
bool DecodeSaveHeader(std::span<const uint8_t> bytes, TSaveHeader& header,
                      SaveDataError* error = nullptr);

}  // namespace kel
