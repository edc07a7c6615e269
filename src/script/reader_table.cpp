// The reader's replacement table, macros and line prefixes.
#include <algorithm>

#include "script/reader.h"
#include "storage/record_io.h"
#include "text/cp932.h"

namespace kel {

// Writes the slot as given, with no sorting and no check for duplicates. An empty search frees the
// slot.
bool TKelReader::SetReplacement(int slot, std::string_view search, uint8_t mode,
                                std::string_view replacement) {
  if (slot < 0 || slot >= kReplacementSlots) return false;
  auto& r = replacements_[static_cast<size_t>(slot)];
  r.Search.assign(search);
  r.Replacement.assign(replacement);
  r.Mode = mode;
  // Counted afresh, since the write may fill, free or overwrite a slot. TransformLine skips the
  // table when the count is 0.
  used_replacements_ = static_cast<int>(
      std::count_if(replacements_.begin(), replacements_.end(),
                    [](const TReplacement& e) { return !e.Search.empty(); }));
  return true;
}

bool TKelReader::AddReplacement(std::string_view search, std::string_view replacement,
                                uint8_t mode) {
  for (int i = 0; i < kReplacementSlots; ++i) {
    const auto& r = replacements_[static_cast<size_t>(i)];
    // Same search text ignoring case: the rule is overwritten in place. Its length is unchanged,
    // so no sort is needed.
    if (!r.Search.empty() && text::EqualsNoCase(r.Search, search))
      return SetReplacement(i, search, mode, replacement);
  }
  if (search.empty()) return false;  // an empty rule is no rule
  for (int i = 0; i < kReplacementSlots; ++i) {
    if (!replacements_[static_cast<size_t>(i)].Search.empty()) continue;
    SetReplacement(i, search, mode, replacement);
    // Sorting moves rules between slots, so a slot number kept from before may now name another
    // rule.
    SortReplacements();
    return true;
  }
  return false;
}

bool TKelReader::RemoveReplacement(std::string_view search) {
  for (int i = 0; i < kReplacementSlots; ++i) {
    const auto& r = replacements_[static_cast<size_t>(i)];
    if (r.Search.empty() || !text::EqualsNoCase(r.Search, search)) continue;
    SetReplacement(i, "", 0, "");
    // Moves the freed slot behind the rules still in use.
    SortReplacements();
    return true;
  }
  return false;
}

// Longest search text first, so longer rules apply before shorter ones;
// empty slots last.
void TKelReader::SortReplacements() {
  // With "ab" and "abc" in the table, "abc" runs first; otherwise "ab" would break up its matches.
  // The stable sort keeps rules of equal length in their order.
  std::stable_sort(replacements_.begin(), replacements_.end(),
                   [](const TReplacement& a, const TReplacement& b) {
                     return a.Search.size() > b.Search.size();
                   });
}

void TKelReader::ClearReplacements() {
  for (auto& r : replacements_) r = TReplacement{};
  used_replacements_ = 0;
  // Goes beyond the table: replacing is switched on again and both prefixes are emptied, but
  // macros stay.
  replace_enabled_ = true;
  text_line_prefix_.clear();
  empty_line_prefix_.clear();
}

void TKelReader::SetTextLinePrefix(std::string_view prefix) {
  // Cut to the capacity the saved block has for it.
  text_line_prefix_ = std::string(ShortStringText(prefix, kShortStringCapacity));
}

void TKelReader::SetEmptyLinePrefix(std::string_view prefix) {
  empty_line_prefix_ = std::string(ShortStringText(prefix, kShortStringCapacity));
}

bool TKelReader::SetMacro(int index, std::string_view value) {
  if (index < 0 || index >= kMacroCount) return false;
  // The current line is already transformed, so the value shows from the next line entered.
  macros_[static_cast<size_t>(index)].value.assign(value);
  return true;
}

}  // namespace kel
