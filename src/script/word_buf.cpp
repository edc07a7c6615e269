/*
 * Splits command text into the words of a TWordBuf and edits that record in place. Nesting follows
 * quotes, brackets and braces one single-byte character at a time; SplitWords asks it where a
 * separator counts, InnerText where the first group closes. ParseCall joins the pieces: it clears
 * the record, splits the inside of the group and puts the name in front. Words beyond the capacity
 * are dropped and reported through Overflow.
 */
#include "script/word_buf.h"

#include "script/text_utils.h"
#include "text/cp932.h"

namespace kel {

using text::CharLength;

namespace {

// The nesting that protects separators: braces count everywhere; outside
// braces a quote toggles; outside braces and quotes brackets count.
struct Nesting {
  int braces = 0;
  int brackets = 0;
  bool quoted = false;

  // Applies c; true when c was taken as structure (not a candidate separator).
  bool Step(char c) {
    // Braces are tested before quotes, so a brace inside quotes still counts, while quotes and
    // brackets inside braces are plain text.
    if (c == '{') return ++braces, true;
    if (c == '}') return --braces, true;
    if (braces != 0) return false;
    if (c == '"') return quoted = !quoted, true;
    if (quoted) return false;
    if (c == '(' || c == '[') return ++brackets, true;
    if (c == ')' || c == ']') return --brackets, true;
    return false;
  }
  bool AtTop() const { return braces == 0 && !quoted && brackets == 0; }
};

}  // namespace

void ClearWords(TWordBuf& buf) {
  for (auto& w : buf.Words)
    if (!w.empty()) w.clear();
  buf.Flags.fill(0);
  buf.Count = 0;
  buf.Overflow = false;
}

void SplitWords(TWordBuf& buf, std::string_view text, char separator) {
  SplitWords(buf, text, std::string_view(&separator, 1));
}

// While splitting, Count is the index of the word being filled; only the last line turns it into a
// number of words. With ',' the text 'a,,b,' steps Count to 1, 2 and 3 at the separators; the
// empty fourth word is not counted, so 'a', '' and 'b' remain.
void SplitWords(TWordBuf& buf, std::string_view text, std::string_view separator) {
  if (TrimBlanks(text).empty()) return;
  // text must not view buf's own words, which are emptied here before text is read.
  ClearWords(buf);
  // A separator of any length but one never matches: use a value no single
  // byte outside a double-byte character can be compared equal to.
  const int sep = separator.size() == 1 ? static_cast<unsigned char>(separator[0]) : -1;
  Nesting nest;
  std::string* word = &buf.Words[0];
  // Characters are appended in runs: only a dropped 0x1F and a separator
  // break a run.
  size_t runStart = 0;
  auto flush = [&](size_t end) {
    if (end > runStart) {
      if (buf.Count >= kWordCapacity) {
        buf.Overflow = true;
      } else {
        word->append(text.data() + runStart, end - runStart);
      }
    }
  };
  for (size_t i = 0; i < text.size();) {
    size_t len = CharLength(text, i);
    if (len == 2) {
      i += 2;
      continue;
    }
    char c = text[i];
    if (c == 0x1F) {
      flush(i);
      runStart = ++i;
      continue;
    }
    if (!nest.Step(c) && static_cast<unsigned char>(c) == sep && nest.AtTop()) {
      flush(i);
      runStart = ++i;
      if (buf.Count >= kWordCapacity) {
        buf.Overflow = true;
        continue;
      }
      ++buf.Count;
      // After the 33rd word's separator Count is 33 and word stays on the last slot; flush then
      // drops text instead of appending to it.
      if (buf.Count < kWordCapacity) word = &buf.Words[static_cast<size_t>(buf.Count)];
      continue;
    }
    ++i;
  }
  flush(text.size());
  if (buf.Count < kWordCapacity && !word->empty()) ++buf.Count;
}

void InsertWord(TWordBuf& buf, int index, std::string_view word) {
  if (word.empty()) return;
  if (index < 0) index = 0;
  if (index > buf.Count) index = buf.Count;
  int last = buf.Count;  // slot the last word moves into
  if (last >= kWordCapacity) {
    last = kWordCapacity - 1;  // the last word falls off the end
    buf.Overflow = true;
  }
  // Only an insertion at the end of a full record stops here: the new word itself is dropped.
  if (index >= kWordCapacity) return;
  // With 3 words and index 1, words 2 and 1 move to slots 3 and 2, from the top so that none is
  // overwritten before it has moved.
  for (int k = last; k > index; --k) {
    buf.Words[static_cast<size_t>(k)] = std::move(buf.Words[static_cast<size_t>(k - 1)]);
    buf.Flags[static_cast<size_t>(k)] = buf.Flags[static_cast<size_t>(k - 1)];
  }
  buf.Words[static_cast<size_t>(index)].assign(word);
  buf.Flags[static_cast<size_t>(index)] = 0;
  buf.Count = last + 1;
}

void CompactWords(TWordBuf& buf) {
  int n = 0;
  for (int i = 0; i < kWordCapacity; ++i) {
    auto& w = buf.Words[static_cast<size_t>(i)];
    if (w.empty()) continue;
    if (i != n) {
      buf.Words[static_cast<size_t>(n)] = std::move(w);
      buf.Flags[static_cast<size_t>(n)] = buf.Flags[static_cast<size_t>(i)];
      w.clear();
    }
    ++n;
  }
  for (int i = n; i < kWordCapacity; ++i) {
    buf.Words[static_cast<size_t>(i)].clear();
    buf.Flags[static_cast<size_t>(i)] = 0;
  }
  buf.Count = n;
}

std::string InnerText(std::string_view text) {
  std::string out;
  if (TrimBlanks(text).empty()) return out;
  Nesting nest;
  char expected = 0;
  for (size_t i = 0; i < text.size();) {
    size_t len = CharLength(text, i);
    std::string_view ch = text.substr(i, len);
    i += len;
    if (len == 2) {
      if (expected) out.append(ch);
      continue;
    }
    char c = ch[0];
    if (!nest.quoted && nest.braces == 0 && static_cast<unsigned char>(c) <= 32) continue;
    nest.Step(c);
    if (expected) {
      // The closer counts only once the nesting is back at the top: in '(1+(2))' the first ')'
      // leaves one bracket open and is kept, the second ends the text. Without a closer the text
      // runs to its end.
      if (c == expected && nest.AtTop()) break;
      out.push_back(c);
    } else if (c == '(') {
      expected = ')';
    } else if (c == '[') {
      expected = ']';
    } else if (c == '"') {
      expected = '"';
    } else if (c == '{') {
      expected = '}';
    }
  }
  return out;
}

std::string HeadText(std::string_view text) {
  std::string out;
  if (TrimBlanks(text).empty()) return out;
  for (size_t i = 0; i < text.size();) {
    size_t len = CharLength(text, i);
    char c = text[i];
    if (len == 1) {
      if (c == '"' || c == '(' || c == '[' || c == '{') break;
      if (static_cast<unsigned char>(c) > 32) out.push_back(c);
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  return out;
}

void ParseCall(TWordBuf& buf, std::string_view text, std::string_view separator) {
  // SplitWords leaves the record alone for a blank text, so 'name()' would keep old words without
  // this.
  ClearWords(buf);
  if (text.empty()) return;
  SplitWords(buf, InnerText(text), separator);
  InsertWord(buf, 0, HeadText(text));
}

}  // namespace kel
