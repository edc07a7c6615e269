// Compiled expressions by text. Programs keep their addresses while they stay
// in the cache; the cache is only emptied when no program is running.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "script/expression_program.h"

namespace kel {

class ExpressionCache {
 public:
  // Texts longer than this are compiled every time (they are rare, and the
  // cache should not hold arbitrary amounts of text).
  static constexpr size_t kMaxTextBytes = 1024;
  static constexpr size_t kMaxEntries = 8192;

  const ExpressionProgram* Find(std::string_view text) const {
    auto it = map_.find(text);
    return it == map_.end() ? nullptr : it->second.get();
  }
  // Takes program and stores it under text, returning it; when the cache is
  // full it is emptied first if mayEvict, else program stays with the caller
  // and the result is null.
  const ExpressionProgram* Insert(std::string_view text,
                                  std::unique_ptr<ExpressionProgram>& program, bool mayEvict);
  void Clear() { map_.clear(); }
  size_t Size() const { return map_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::unique_ptr<ExpressionProgram>, Hash, std::equal_to<>> map_;
};

}  // namespace kel
