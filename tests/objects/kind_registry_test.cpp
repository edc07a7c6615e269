// The kind registry: one well-formed row per kind, and command tables whose
// codes are what scripts' command names pack to.
#include "objects/object_kinds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "objects/command_sets.h"

namespace kel {
namespace {

TEST(KindRegistry, EveryCodeHasOneRowAndUnusedCodesNone) {
  std::set<std::string> typeNames;
  for (int code = 0; code < 256; ++code) {
    const ObjectKindRow* row = KindRow(static_cast<uint8_t>(code));
    const bool used = code >= 1 && code <= 26 && code != 24;
    ASSERT_EQ(row != nullptr, used) << code;
    if (!row) continue;
    EXPECT_EQ(row->Kind, code);
    EXPECT_NE(row->Make, nullptr) << row->TypeName;
    EXPECT_NE(row->Commands, nullptr) << row->TypeName;
    EXPECT_EQ(KindRowOfTypeName(row->TypeName), row);
    EXPECT_TRUE(typeNames.insert(std::string(row->TypeName)).second) << row->TypeName;
    EXPECT_EQ(row->SystemVariable.empty(), row->SystemCount == SystemObjects::kNone)
        << row->TypeName;
  }
  EXPECT_EQ(ObjectKindRows().size(), typeNames.size());
}

// A name longer than four letters packs to -1 and two equal codes shadow each
// other: either would make a command unreachable.
TEST(KindRegistry, CommandRowsPackToDistinctCodes) {
  for (const ObjectKindRow& row : ObjectKindRows()) {
    std::set<int32_t> codes;
    for (const ObjectCommand& c : row.Commands->Commands) {
      SCOPED_TRACE(std::string(row.TypeName) + " \\" + std::string(c.Name));
      EXPECT_EQ(c.Code, CommandCode(c.Name));
      EXPECT_NE(c.Code, -1);
      EXPECT_NE(c.Code, 0);
      EXPECT_TRUE(codes.insert(c.Code).second);
      EXPECT_EQ(row.Commands->Find(c.Code), &c);
    }
  }
}

}  // namespace
}  // namespace kel
