/*
 * Checks how objects are named, found, walked and swapped, using fake layers and sound channels
 * that record calls instead of drawing or playing. Objects are built from a type name and handed
 * to a TKelObjectManager, which owns those it accepts and refuses a null or a name already taken.
 * Update, draw, pointer and hit passes then select objects by a set of groups. A test reaches the
 * fakes through the factory's made list, in order of creation, and sets depth, hits or callbacks
 * there before running a pass. Swaps go through TKelObjects, which exchanges the contents of two
 * named objects.
 */
#include "objects/object_manager.h"

#include <gtest/gtest.h>

#include "objects/kel_objects.h"
#include "objects/objects_fixture.h"
#include "script/text_utils.h"

namespace kel {
namespace {

using test::FakeChannels;
using test::FakeLayer;
using test::FakeLayerFactory;

std::unique_ptr<TKelObjectDataCustom> Make(std::string_view type, std::string name,
                                           ObjectEnvironment env = {}) {
  return CreateKelObject(type, std::move(name), env);
}

// Add takes the pointer by reference, so an object it does not take is freed with o on return. An
// unknown type gives a null o, which Add refuses too.
bool AddNew(TKelObjectManager& m, std::string_view type, std::string name,
            ObjectEnvironment env = {}) {
  auto o = Make(type, std::move(name), env);
  return m.Add(o);
}

// A manager whose objects get recording layers.
struct LayeredObjects {
  // Each listed object makes one layer, so made[i] in layers belongs to the i-th name in the list.
  LayeredObjects(std::initializer_list<std::pair<const char*, const char*>> objects) {
    for (const auto& [type, name] : objects) EXPECT_TRUE(AddNew(m, type, name, env));
  }
  // env points at layers, and m comes last so that its objects are destroyed while both still
  // exist.
  FakeLayerFactory layers;
  ObjectEnvironment env{&layers};
  TKelObjectManager m;
};

TEST(ObjectKinds, EveryTypeNameMakesItsKindInItsGroup) {
  struct Case {
    const char* type;
    uint8_t kind;
    uint8_t group;
  };
  const Case cases[] = {
      {"sys", 1, 0},    {"dat", 2, 0},   {"sdat", 3, 0},  {"snd", 4, 0},   {"dsnd", 5, 0},
      {"img", 6, 1},    {"msg", 7, 2},   {"btn", 8, 3},   {"eff", 9, 4},   {"scsr", 10, 5},
      {"csr", 11, 6},   {"log", 12, 0},  {"cam", 13, 10}, {"rep", 14, 0},  {"path", 15, 0},
      {"show", 16, 11}, {"simg", 17, 7}, {"sbtn", 18, 8}, {"file", 19, 0}, {"tcp", 20, 12},
      {"dlg", 21, 0},   {"slog", 22, 0}, {"flog", 23, 0}, {"math", 25, 0}, {"ext", 26, 9},
  };
  for (const Case& c : cases) {
    auto o = Make(c.type, "x,0");
    ASSERT_NE(o, nullptr) << c.type;
    EXPECT_EQ(o->Kind, c.kind) << c.type;
    EXPECT_EQ(o->Group, c.group) << c.type;
    EXPECT_EQ(TypeNameOfKind(c.kind), c.type);
  }
  EXPECT_EQ(Make("IMG", "x")->Kind, kKindImage);  // type names ignore case
  EXPECT_EQ(Make("int", "x"), nullptr);
  EXPECT_EQ(Make("", "x"), nullptr);
  EXPECT_EQ(TypeNameOfKind(24), "");
  // The system kinds reuse the image and button classes, so Kind, not the C++ type, tells them
  // apart.
  EXPECT_EQ(dynamic_cast<TKelObjectDataImage*>(Make("simg", "x").get()) != nullptr, true);
  EXPECT_EQ(dynamic_cast<TKelObjectDataButton*>(Make("sbtn", "x").get()) != nullptr, true);
}

TEST(ObjectManager, NamesIgnoreCaseAndStayUnique) {
  TKelObjectManager m;
  ASSERT_TRUE(AddNew(m, "img", "IMG1,0"));
  EXPECT_FALSE(AddNew(m, "btn", "img1,0"));  // the first stays
  ASSERT_EQ(m.Count(), 1);
  EXPECT_EQ(m.Find("Img1,0")->Kind, kKindImage);
  EXPECT_EQ(m.IndexOf("img1,0"), 0);
  EXPECT_EQ(m.IndexOf("img1,1"), -1);
  EXPECT_EQ(m.Find(""), nullptr);
  std::unique_ptr<TKelObjectDataCustom> none;
  EXPECT_FALSE(m.Add(none));
}

TEST(ObjectManager, EqualHashesAreToldApartByText) {
  // "ab" and "ca" both hash to 97*1 + 98*2 = 99*1 + 97*2.
  ASSERT_EQ(WeightedHash("ab"), WeightedHash("ca"));
  TKelObjectManager m;
  ASSERT_TRUE(AddNew(m, "img", "ab"));
  ASSERT_TRUE(AddNew(m, "btn", "ca"));
  for (int round = 0; round < 2; ++round) {  // cold, then through the cache
    // The two objects differ in kind, so a lookup that stopped at the matching hash would show as
    // the wrong Kind in one of these lines.
    EXPECT_EQ(m.Find("AB")->Kind, kKindImage);
    EXPECT_EQ(m.Find("ca")->Kind, kKindButton);
  }
}

TEST(ObjectManager, DeleteForgetsTheCachedNameAndTheSlot) {
  TKelObjectManager m;
  ASSERT_TRUE(AddNew(m, "img", "bg,0"));
  ASSERT_NE(m.Find("bg,0"), nullptr);  // now cached
  // The name is deleted in another case than it was cached in. A cache entry left behind would
  // make the next Find return a freed object.
  EXPECT_EQ(m.Delete("BG,0"), 1);
  EXPECT_EQ(m.Find("bg,0"), nullptr);
  EXPECT_EQ(m.Delete("bg,0"), 0);
  // A new object of that name is found, not the freed one.
  ASSERT_TRUE(AddNew(m, "btn", "bg,0"));
  EXPECT_EQ(m.Find("bg,0")->Kind, kKindButton);
}

TEST(ObjectManager, MoreNamesThanCacheEntriesAreAllFound) {
  TKelObjectManager m;
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(AddNew(m, "file", "f," + std::to_string(i)));
  // With more names than cache entries, some lookups in either pass must miss the cache and fall
  // back to the full list.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 39; i >= 0; --i) {
      TKelObjectDataCustom* o = m.Find("F," + std::to_string(i));
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->Name, "f," + std::to_string(i));
    }
  m.Clear();
  EXPECT_EQ(m.Find("f,3"), nullptr);
  EXPECT_EQ(m.Count(), 0);
}

TEST(ObjectManager, HitTestAnswersTheLastHitInCreationOrderOfTheGroups) {
  LayeredObjects o{{"btn", "a,0"}, {"btn", "b,0"}, {"btn", "c,0"}, {"img", "i,0"}, {"msg", "w,0"}};
  auto& m = o.m;
  auto& layers = o.layers;
  layers.made[0]->hits = layers.made[1]->hits = true;
  layers.made[3]->hits = true;  // an image never answers a hit
  const GroupSet buttons = GroupBit(kGroupButton);
  // a and b both hit and c does not, so the answer is b, the later one; with b switched off it
  // falls back to a.
  EXPECT_EQ(m.HitTestAll(-1, 5, 5, buttons)->Name, "b,0");
  layers.made[1]->hits = false;
  EXPECT_EQ(m.HitTestAll(-1, 5, 5, buttons)->Name, "a,0");
  EXPECT_EQ(m.HitTestAll(-1, 5, 5, GroupBit(kGroupImage)), nullptr);
  layers.made[4]->hits = true;
  EXPECT_EQ(m.HitTestAll(-1, 5, 5, buttons | GroupBit(kGroupMessage))->Name, "w,0");
  EXPECT_EQ(m.HitTestAll(-1, 5, 5, GroupBit(kGroupMessage) | GroupBit(kGroupSysButton))->Name,
            "w,0");
}

TEST(ObjectManager, DepthThousandAndAboveIsFixedToTheScreenAndAnOverlay) {
  LayeredObjects o{{"img", "low,0"}, {"img", "high,0"}};
  auto& m = o.m;
  auto& layers = o.layers;
  layers.made[0]->depth = 999.9f;
  layers.made[1]->depth = 1000.0f;
  // DrawAll uses the offset as the last UpdateAll left it, so the order of these calls matters.
  // 999.9 is just under the limit and moves with the camera; 1000 is drawn at (0, 0), and only
  // when the second argument of DrawAll is true.
  m.SetOffset(30, -7);
  m.UpdateAll(-1, 16, kAllObjectGroups);  // copies the camera offset in
  m.DrawAll(-1, false, kAllObjectGroups);
  using P = std::pair<int32_t, int32_t>;
  EXPECT_EQ(layers.made[0]->draws, (std::vector<P>{{30, -7}}));
  EXPECT_TRUE(layers.made[1]->draws.empty());  // hidden with the windows
  m.DrawAll(-1, true, kAllObjectGroups);
  EXPECT_EQ(layers.made[0]->draws.back(), P(30, -7));
  EXPECT_EQ(layers.made[1]->draws, (std::vector<P>{{0, 0}}));
}

TEST(ObjectManager, PassesSelectByGroup) {
  LayeredObjects o{{"img", "i,0"}, {"simg", "s,0"}, {"sbtn", "b,0"}};
  auto& m = o.m;
  auto& layers = o.layers;
  m.MouseMoveAll(-1, 1, 1, GroupBit(kGroupSysImage) | GroupBit(kGroupSysButton));
  EXPECT_EQ(layers.made[0]->moves, 0);
  EXPECT_EQ(layers.made[1]->moves, 1);
  EXPECT_EQ(layers.made[2]->moves, 1);
  m.UpdateAll(-1, 10, GroupBit(kGroupImage));
  EXPECT_EQ(layers.made[0]->updated, 10);
  EXPECT_EQ(layers.made[1]->updated, 0);
  m.ApplySkipStateAll();
  for (FakeLayer* l : layers.made) EXPECT_EQ(l->applied, 1);
  EXPECT_FALSE(InGroupSet(kEveryGroup, 16));
}

TEST(ObjectManager, PassesSurviveObjectsDeletedDuringThem) {
  LayeredObjects o{{"img", "a,0"}, {"img", "b,0"}, {"img", "c,0"}, {"img", "d,0"}};
  auto& m = o.m;
  auto& layers = o.layers;
  // a deletes itself and c; b clears everything and adds a newcomer.
  layers.made[0]->onUpdate = [&] {
    EXPECT_EQ(m.Delete("a,0"), 1);
    EXPECT_EQ(m.Delete("c,0"), 1);
    EXPECT_EQ(m.Find("a,0"), nullptr);
  };
  FakeLayer* b = layers.made[1];
  m.UpdateAll(-1, 5, kAllObjectGroups);
  EXPECT_EQ(b->updated, 5);
  EXPECT_EQ(m.Count(), 2);  // the holes are gone once the pass ends
  EXPECT_EQ(m.At(0)->Name, "b,0");
  EXPECT_EQ(m.At(1)->Name, "d,0");

  // After this callback b no longer exists, so the checks below read only the manager and the
  // newcomer's layer.
  b->onUpdate = [&] {
    m.Clear();
    EXPECT_TRUE(AddNew(m, "img", "new,0", o.env));
  };
  m.UpdateAll(-1, 5, kAllObjectGroups);
  ASSERT_EQ(m.Count(), 1);
  EXPECT_EQ(m.At(0)->Name, "new,0");
  EXPECT_EQ(layers.made.back()->updated, 5);  // added during the pass, updated in it
}

TEST(ObjectManager, AnObjectDeletedDuringAHitTestIsNotHandedOut) {
  LayeredObjects o{{"btn", "a,0"}, {"btn", "b,0"}};
  auto& m = o.m;
  o.layers.made[0]->hits = true;
  struct DeletingLayer : FakeLayer {
    using FakeLayer::FakeLayer;
    TKelObjectManager* m = nullptr;
    // Delete returns 1 here, so the answer is false and c is no hit itself. a, reached earlier,
    // was the remembered hit, and the pass has to forget it once it is deleted.
    bool HitTest(int32_t, int32_t&, int32_t&) override { return m->Delete("a,0") == 0; }
  };
  auto b = std::make_unique<TKelObjectDataButton>("c,0", std::make_unique<DeletingLayer>(9));
  static_cast<DeletingLayer*>(b->Layer.get())->m = &m;
  std::unique_ptr<TKelObjectDataCustom> c = std::move(b);
  ASSERT_TRUE(m.Add(c));
  EXPECT_EQ(m.HitTestAll(-1, 0, 0, kEveryGroup), nullptr);  // a hit, then was deleted
}

TEST(ObjectManager, ChannelOfName) {
  // The number after the first comma counts, up to the next comma: a,12,7 gives 12. A leading
  // space and a minus sign are read; missing digits, trailing letters and a number too large for
  // int give 0.
  const std::pair<const char*, int> cases[] = {
      {"snd,3", 3},   {"snd", 0},  {"snd,", 0},  {"snd,x", 0}, {"a,3x", 0},
      {"a,12,7", 12}, {"a, 5", 5}, {"a,-1", -1}, {",4", 4},    {"a,99999999999", 0},
  };
  for (const auto& [name, channel] : cases) EXPECT_EQ(ChannelOfName(name), channel) << name;
}

TEST(ObjectSwap, RulesAndRefusals) {
  FakeLayerFactory layers;
  FakeChannels stream(8), buffered(15);
  ObjectEnvironment env{&layers, &stream, &buffered};
  TKelObjects objects(env);
  TKelObjectManager& m = objects.Manager();
  for (auto [type, name] :
       std::initializer_list<std::pair<const char*, const char*>>{{"img", "a,0"},
                                                                  {"img", "b,0"},
                                                                  {"btn", "c,0"},
                                                                  {"simg", "s,0"},
                                                                  {"sys", "sys,0"},
                                                                  {"math", "math,0"},
                                                                  {"snd", "snd,2"},
                                                                  {"snd", "snd,5"},
                                                                  {"dsnd", "dsnd,1"},
                                                                  {"file", "f,0"},
                                                                  {"file", "g,0"}})
    ASSERT_TRUE(AddNew(m, type, name, env));
  auto layerOf = [&](const char* n) {
    return static_cast<TKelLayerObject*>(m.Find(n))->Layer.get();
  };
  ObjectLayer* la = layerOf("a,0");
  ObjectLayer* lb = layerOf("b,0");

  EXPECT_TRUE(objects.SwapObjects("A,0", "b,0"));
  EXPECT_EQ(layerOf("a,0"), lb);  // contents move, names stay
  EXPECT_EQ(layerOf("b,0"), la);
  EXPECT_EQ(m.Find("a,0")->Name, "a,0");

  // The numbers in the names are the channels, so this swaps channels 2 and 5 of the stream set
  // and leaves the buffered one alone.
  EXPECT_TRUE(objects.SwapObjects("snd,2", "snd,5"));
  EXPECT_EQ(stream.swaps, (std::vector<std::pair<int, int>>{{2, 5}}));
  EXPECT_TRUE(buffered.swaps.empty());

  auto* f = static_cast<TKelObjectDataFile*>(m.Find("f,0"));
  TFileIOLib* fileF = f->File.get();
  EXPECT_TRUE(objects.SwapObjects("f,0", "g,0"));
  EXPECT_EQ(static_cast<TKelObjectDataFile*>(m.Find("g,0"))->File.get(), fileF);

  // Pairing sys,0 and math,0 with themselves rules out a difference of kind or a missing name as
  // the reason for the refusal.
  const std::pair<const char*, const char*> refused[] = {
      {"a,0", "c,0"},                            // image and button
      {"a,0", "s,0"},                            // image and system image are different kinds
      {"a,0", "none,0"},                         // missing
      {"none,0", "a,0"},    {"sys,0", "sys,0"},  // no swap rule for the kind
      {"math,0", "math,0"}, {"snd,2", "dsnd,1"},
  };
  for (const auto& [x, y] : refused) EXPECT_FALSE(objects.SwapObjects(x, y)) << x << "/" << y;
  // None of the refusals may have exchanged anything, so a,0 still holds what the first swap gave
  // it.
  EXPECT_EQ(layerOf("a,0"), lb);
}

TEST(ObjectSwap, SoundObjectsWithoutChannelsCannotSwap) {
  TKelObjects objects;
  ASSERT_TRUE(AddNew(objects.Manager(), "snd", "snd,0"));
  ASSERT_TRUE(AddNew(objects.Manager(), "snd", "snd,1"));
  EXPECT_FALSE(objects.SwapObjects("snd,0", "snd,1"));
  // Two channels are numbered 0 and 1, so snd,7 names none of them; the swap is refused, though
  // the object exists and keeps its number.
  FakeChannels stream(2);
  TKelObjects withSound(ObjectEnvironment{nullptr, &stream, nullptr});
  ASSERT_TRUE(AddNew(withSound.Manager(), "snd", "snd,0", withSound.Environment()));
  ASSERT_TRUE(AddNew(withSound.Manager(), "snd", "snd,7", withSound.Environment()));
  EXPECT_FALSE(withSound.SwapObjects("snd,0", "snd,7"));  // channel 7 does not exist
  EXPECT_EQ(withSound.Manager().Find("snd,7")->Describe(), "file(ch7)");
}

}  // namespace
}  // namespace kel
