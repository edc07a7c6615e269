/*
 * Looks up the stored value before an unforced write, so such writes only ever raise it; counting
 * a file view reads the name's count, adds one and writes it back the same way.
 */
#include "script/label_log.h"

#include "script/text_utils.h"
#include "text/cp932.h"

namespace kel {

bool TLabelLog::SetCount(std::string_view key, int32_t value, bool force) {
  int32_t stored = 0;
  if (!force && table_.Get(key, &stored, sizeof stored) && stored >= value) return false;
  return table_.Add(key, &value, sizeof value);
}

int32_t TLabelLog::GetCount(std::string_view key) {
  int32_t stored = 0;
  return table_.Get(key, &stored, sizeof stored) ? stored : -1;
}

void AddViewFilter(ViewFilterList& filters, std::string_view fragment) {
  std::string lower = text::LowerAscii(fragment);
  // The cut may leave fewer than 15 bytes: when byte 15 would be the first half of a double-byte
  // character, 14 remain.
  lower.resize(text::CharBoundaryAtOrBefore(lower, kViewFilterBytes));
  if (lower.empty()) return;
  for (auto& f : filters) {
    if (f.empty()) {
      f = std::move(lower);
      return;
    }
  }
}

void RemoveViewFilter(ViewFilterList& filters, std::string_view fragment) {
  for (auto& f : filters)
    if (!f.empty() && f == fragment) f.clear();
}

void CountFileView(TLabelLog& log, const ViewFilterList& filters, std::string_view resolvedName) {
  const std::string name = text::LowerAscii(resolvedName);
  if (name.starts_with("system\\")) return;
  bool watched = false;
  for (const auto& f : filters) {
    if (!f.empty() && FindOnBoundary(name, f) != std::string::npos) {
      watched = true;
      break;
    }
  }
  if (!watched) return;
  const int32_t seen = log.GetCount(name);
  const int32_t count = seen == -1 ? 1 : (seen >= kMaxViewCount ? kMaxViewCount : seen + 1);
  // At the maximum the value equals the stored one, so the unforced write changes nothing.
  log.SetCount(name, count, false);
}

}  // namespace kel
