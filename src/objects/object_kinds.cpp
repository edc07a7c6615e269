#include "objects/object_kinds.h"

#include "text/cp932.h"

namespace kel {

namespace {
const ObjectKindInfo* InfoOf(uint8_t kind) {
  for (const auto& k : kObjectKinds)
    if (k.Kind == kind) return &k;
  return nullptr;
}
}  // namespace

uint8_t KindOfTypeName(std::string_view typeName) {
  for (const auto& k : kObjectKinds)
    if (text::EqualsNoCase(k.TypeName, typeName)) return k.Kind;
  return 0;
}

std::string_view TypeNameOfKind(uint8_t kind) {
  const ObjectKindInfo* k = InfoOf(kind);
  return k ? k->TypeName : std::string_view();
}

uint8_t GroupOfKind(uint8_t kind) {
  const ObjectKindInfo* k = InfoOf(kind);
  return k ? k->Group : uint8_t{0};
}

}  // namespace kel
