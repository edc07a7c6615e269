// A split command line (33 words: the command name and 32 arguments) and the
// splitters that fill it. Every scanner here steps over a double-byte
// character as a whole; such a character never matches a separator, quote,
// bracket or brace.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kel {

constexpr int kWordCapacity = 33;

struct TWordBuf {
  std::array<std::string, kWordCapacity> Words;
  // Cleared and copied with the words; nothing sets them.
  std::array<uint8_t, kWordCapacity> Flags{};
  int32_t Count = 0;
  // Set when a split or an insertion had more words than the record holds;
  // the extra words were dropped (nothing outside the record is touched).
  bool Overflow = false;

  // Word i, or an empty text when i is not in use.
  std::string_view Word(int i) const {
    return (i >= 0 && i < Count) ? std::string_view(Words[static_cast<size_t>(i)])
                                 : std::string_view();
  }
};

// All words empty, flags 0, Count 0.
void ClearWords(TWordBuf& buf);

// Splits text at separator outside quotes, brackets and braces. Words keep
// their blanks and quotes; an empty word between two separators counts, a
// trailing separator adds none. The separator is one single-byte character: a
// longer or empty separator never matches. A text that is blank leaves buf
// as it was.
void SplitWords(TWordBuf& buf, std::string_view text, std::string_view separator);
void SplitWords(TWordBuf& buf, std::string_view text, char separator);

// Inserts a non-empty word at index (limited to Count); later words move up.
// In a full record the last word is dropped and Overflow set.
void InsertWord(TWordBuf& buf, int index, std::string_view word);

// Moves the non-empty words to the front in order.
void CompactWords(TWordBuf& buf);

// The inside of the first bracketed, quoted or braced group: '(1+(2))' gives
// '1+(2)'. Blanks outside quotes and braces are left out. No opener: empty.
std::string InnerText(std::string_view text);

// The characters before the first quote or opening bracket or brace, blanks
// left out: 'name (1,2)' gives "name".
std::string HeadText(std::string_view text);

// 'arr(1,x+1)' gives "arr", "1", "x+1"; a text without a name gives only the
// inner words.
void ParseCall(TWordBuf& buf, std::string_view text, std::string_view separator);

}  // namespace kel
