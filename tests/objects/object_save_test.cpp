// Variable tables holding objects: saved and loaded with the objects' own
// records, and loads of damaged records failing cleanly.
#include <gtest/gtest.h>

#include <set>

#include "fixtures/hex_bytes.h"
#include "objects/objects_fixture.h"
#include "storage/game_files.h"

namespace kel {
namespace {

// Every object in the manager is an element of some owning object variable
// of the table, and every such element has its object.
void ExpectObjectsMatchVariables(TKelObjects& objects, const TValue& table) {
  std::set<std::string> named;
  for (int i = 0; i < table.Count(); ++i) {
    const TValueData& d = table.Data(i);
    auto* a = dynamic_cast<const TValueArrayObject*>(d.array.get());
    if (!a || a->NonOwning) continue;
    for (const auto& n : a->Values()) {
      named.insert(n);
      EXPECT_NE(objects.Manager().Find(n), nullptr) << n;
    }
  }
  for (int i = 0; i < objects.Manager().Count(); ++i)
    EXPECT_EQ(named.count(objects.Manager().At(i)->Name), 1u) << objects.Manager().At(i)->Name;
}

// A variable table served by its own object library, with its own log.
struct ObjectTable {
  explicit ObjectTable(ObjectEnvironment env = {}) : objects(env) {
    table.SetObjectHooks(objects.ObjectHooks());
    table.SetErrorLog(&log);
  }
  bool Load(MemoryStream& saved) {
    saved.Seek(0);
    return table.LoadFromStream(saved);
  }
  test::TestLog log;
  TKelObjects objects;
  TValue table;
};

// Loose files and the lookup that reads them; Env hands it to file objects.
struct GameFolder {
  GameFolder() { files.SetEngineFolder(dir.path()); }
  ObjectEnvironment Env(ObjectLayerFactory* layers = nullptr) {
    ObjectEnvironment e{layers};
    e.Files = &files;
    return e;
  }
  test::TempDir dir;
  platform::DiskFileSystem disk;
  GameFiles files{disk};
};

TEST(ObjectSaves, VariableTablesHoldingObjectsRoundTrip) {
  GameFolder game;
  game.dir.Write("a.txt", "k=7\n");
  test::FakeLayerFactory layers;
  test::ObjectScript s(ObjectEnvironment{&layers}, game.dir.path());
  s.RunAll({"\\gvar,file,f,empty", "\\gvar,img,bg(2)", "\\gvar,btn,b", "\\scp,f", "\\l,\"a.txt\""});
  ASSERT_EQ(s.Messages(), std::vector<std::string>{});
  MemoryStream saved;
  s.script.Calc().GlobalVars.SaveToStream(saved);

  game.dir.Write("a.txt", "k=8\n");  // a save keeps the name, not the contents
  test::FakeLayerFactory layers2;
  test::ObjectScript t(ObjectEnvironment{&layers2}, game.dir.path());
  saved.Seek(0);
  ASSERT_TRUE(t.script.Calc().GlobalVars.LoadFromStream(saved));
  EXPECT_EQ(saved.Remaining(), 0u);
  ExpectObjectsMatchVariables(*t.objects, t.script.Calc().GlobalVars);
  EXPECT_EQ(t.objects->Manager().Count(), s.objects->Manager().Count());
  EXPECT_EQ(t.objects->Manager().At(0)->Name, "sys,0");

  t.RunAll({"\\scp,f", "\\g,\"k\""});
  EXPECT_EQ(t.ResultInt(), 8);
  auto* file = static_cast<TKelObjectDataFile*>(t.objects->Manager().Find("f,0"));
  EXPECT_EQ(file->File->FileName(), "a.txt");
  EXPECT_EQ(
      static_cast<TKelObjectDataFile*>(t.objects->Manager().Find("empty,0"))->File->FileName(), "");
  // Each layer read the block its twin wrote.
  for (const char* name : {"bg,0", "bg,1", "b,0"}) {
    auto* o = static_cast<TKelLayerObject*>(t.objects->Manager().Find(name));
    auto* twin = static_cast<TKelLayerObject*>(s.objects->Manager().Find(name));
    EXPECT_EQ(static_cast<test::FakeLayer*>(o->Layer.get())->loadedId,
              static_cast<test::FakeLayer*>(twin->Layer.get())->id)
        << name;
  }
}

// The saved form of owning object arrays: each element's name, then its
// object's record (a file object's file name; a layer object's layer block;
// nothing for a service object).
TEST(ObjectSaves, ObjectRecordsAreWrittenByteForByte) {
  GameFolder game;
  game.dir.Write("b.txt", "k=5\n");
  test::FakeLayerFactory layers;
  ObjectTable saving(game.Env(&layers));
  TValue& table = saving.table;
  ASSERT_TRUE(table.Declare("f", "file", false, kVarAllFlags, kValueObject, 0, 1, 1, 1, 1));
  ASSERT_TRUE(table.Declare("b", "img", false, kVarAllFlags, kValueObject, 0, 1, 1, 1, 2));
  ASSERT_TRUE(table.Declare("p", "path", false, kVarAllFlags, kValueObject, 0, 1, 1, 1, 1));
  auto* file = static_cast<TKelObjectDataFile*>(saving.objects.Manager().Find("f,0"));
  ASSERT_TRUE(file->File->Load(game.files, "b.txt"));
  MemoryStream saved;
  table.SaveToStream(saved);
  EXPECT_EQ(std::string(saved.View()),
            test::HexBytes("03000000"
                           "0000 0700 66000000 02 00 0100 66 0400 66696c65 01000000*5 "
                           "0300 662c30 0500 622e747874"  // f,0: "b.txt"
                           "0000 0700 62000000 02 00 0100 62 0300 696d67 02000000 01000000*3 "
                           "02000000 0300 622c30 00000000 0300 622c31 01000000"  // layers 0, 1
                           "0000 0700 70000000 02 00 0100 70 0400 70617468 01000000*5 "
                           "0300 702c30"));
}

// A load that fails part-way leaves only whole variables and their objects,
// never reads past the end and never leaves an object behind.
TEST(ObjectSaves, ShortDataFailsTheLoadCleanly) {
  GameFolder game;
  game.dir.Write("a.txt", "k=7\n");
  test::FakeLayerFactory layers;
  test::ObjectScript s(ObjectEnvironment{&layers}, game.dir.path());
  s.RunAll({"\\gvar,file,f", "\\gvar,img,bg(3)", "\\scp,f", "\\l,\"a.txt\"", "\\gvar,int,n"});
  MemoryStream saved;
  s.script.Calc().GlobalVars.SaveToStream(saved);
  const std::string_view all = saved.View();
  test::FakeLayerFactory layers2;
  ObjectTable loaded(game.Env(&layers2));
  TKelObjects& objects = loaded.objects;
  TValue& table = loaded.table;
  for (size_t cut = 0; cut < all.size(); ++cut) {
    MemoryStream part(all.substr(0, cut));
    EXPECT_FALSE(table.LoadFromStream(part)) << cut;
    EXPECT_LE(part.Position(), cut);
    ExpectObjectsMatchVariables(objects, table);
  }
  table.Clear();
  EXPECT_EQ(objects.Manager().Count(), 0);
}

// Fault: an object of a type the engine does not know cannot be read, so the
// load stops there instead of reading the following variables out of step.
TEST(ObjectSaves, AnUnknownObjectTypeFailsTheLoad) {
  ObjectTable saving;
  TValue& table = saving.table;
  ASSERT_TRUE(table.Declare("a", "file", false, kVarAllFlags, kValueObject, 0, 1, 1, 1, 1));
  table.Declare("odd", "zzz", false, kVarAllFlags, kValueObject, 0, 1, 1, 1, 1);
  EXPECT_EQ(saving.log.Take(), std::vector<std::string>{"Objectの生成に失敗しました：odd,0"});
  ASSERT_TRUE(table.Declare("n", "", false, kVarAllFlags, kValueInteger, 0, 1, 1, 1, 1));
  MemoryStream saved;
  table.SaveToStream(saved);
  ObjectTable loaded;
  EXPECT_FALSE(loaded.Load(saved));
  ASSERT_EQ(loaded.table.Count(), 1);  // "a" came whole; nothing after "odd"
  EXPECT_EQ(loaded.table.Data(0).Name(), "a");
  ExpectObjectsMatchVariables(loaded.objects, loaded.table);
  EXPECT_EQ(loaded.objects.Manager().Count(), 1);
}

// A saved element whose object is missing, or is of another kind (a local of
// a deeper level declared under the same name), writes what a new object of
// its type would, so the objects after it still load.
TEST(ObjectSaves, AMissingObjectSavesInStep) {
  GameFolder game;
  game.dir.Write("b.txt", "k=5\n");
  ObjectTable saving(game.Env());
  TKelObjects& objects = saving.objects;
  TValue& table = saving.table;
  ASSERT_TRUE(table.Declare("f", "file", false, kVarAllFlags, kValueObject, 0, 1, 1, 1, 2));
  auto* second = static_cast<TKelObjectDataFile*>(objects.Manager().Find("f,1"));
  ASSERT_TRUE(second->File->Load(game.files, "b.txt"));
  ASSERT_EQ(objects.Manager().Delete("f,0"), 1);
  MemoryStream saved;
  table.SaveToStream(saved);
  ObjectTable loaded(game.Env());
  ASSERT_TRUE(loaded.Load(saved));
  auto* f1 = static_cast<TKelObjectDataFile*>(loaded.objects.Manager().Find("f,1"));
  ASSERT_NE(f1, nullptr);
  EXPECT_EQ(f1->File->FileName(), "b.txt");

  test::FakeLayerFactory layers;
  ObjectTable levels(game.Env(&layers));
  ASSERT_TRUE(levels.table.Declare("x", "file", false, kVarAllFlags, kValueObject, 1, 1, 1, 1, 1));
  static_cast<TKelObjectDataFile*>(levels.objects.Manager().Find("x,0"))->File->Load(game.files, "b.txt");
  // The deeper level's image array names the file object of level 1.
  ASSERT_TRUE(levels.table.Declare("x", "img", false, kVarAllFlags, kValueObject, 2, 1, 1, 1, 1));
  EXPECT_EQ(levels.log.Take(), std::vector<std::string>{"Objectの生成に失敗しました：x,0"});
  ASSERT_TRUE(levels.table.Declare("y", "file", false, kVarAllFlags, kValueObject, 0, 1, 1, 1, 1));
  static_cast<TKelObjectDataFile*>(levels.objects.Manager().Find("y,0"))->File->Load(game.files, "b.txt");
  MemoryStream deep;
  levels.table.SaveToStream(deep);
  test::FakeLayerFactory layers2;
  ObjectTable reloaded(game.Env(&layers2));
  ASSERT_TRUE(reloaded.Load(deep));
  EXPECT_EQ(deep.Remaining(), 0u);
  auto* y = static_cast<TKelObjectDataFile*>(reloaded.objects.Manager().Find("y,0"));
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->File->FileName(), "b.txt");
}

}  // namespace
}  // namespace kel
