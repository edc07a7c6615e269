#include "script/expression_cache.h"

namespace kel {

const ExpressionProgram* ExpressionCache::Insert(std::string_view text,
                                                 std::unique_ptr<ExpressionProgram>& program,
                                                 bool mayEvict) {
  if (map_.size() >= kMaxEntries) {
    if (!mayEvict) return nullptr;
    map_.clear();
  }
  auto [it, added] = map_.try_emplace(std::string(text));
  if (added) it->second = std::move(program);
  return it->second.get();
}

}  // namespace kel
