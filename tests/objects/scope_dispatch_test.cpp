// Commands reaching objects through the interpreter's scope, the predeclared
// system objects, \scp and \swap.
#include <gtest/gtest.h>

#include <set>

#include "objects/objects_fixture.h"
#include "storage/game_files.h"
#include "text/cp932.h"

namespace kel {
namespace {

using Lines = std::vector<std::string>;

TEST(SystemObjects, AreDeclaredAndCreatedInTheirOrder) {
  test::ObjectScript s;
  std::vector<std::string> names;
  TKelObjectManager& m = s.objects->Manager();
  for (int i = 0; i < m.Count(); ++i) names.push_back(m.At(i)->Name);
  std::vector<std::string> expected = {"sys,0", "dat,0", "sdat,0"};
  for (int i = 0; i < 8; ++i) expected.push_back("snd," + std::to_string(i));
  for (int i = 0; i < 15; ++i) expected.push_back("dsnd," + std::to_string(i));
  for (const char* n : {"eff", "csr", "scsr", "log", "cam", "rep", "path", "show", "tcp", "dlg",
                        "llog", "flog", "math", "ext"})
    expected.push_back(std::string(n) + ",0");
  EXPECT_EQ(names, expected);
  EXPECT_EQ(m.Find("llog,0")->Kind, kKindSkipLog);
  // The variables come first in the globals, read-only, holding their objects.
  const TValue& g = s.script.Calc().GlobalVars;
  ASSERT_GT(g.Count(), 19);
  EXPECT_EQ(g.Data(0).Name(), "sys");
  EXPECT_EQ(g.Data(18).Name(), "ext");
  EXPECT_EQ(g.Data(19).Name(), "ResultInt");
  EXPECT_EQ(g.Data(15).array->ObjectType, "slog");
  EXPECT_EQ(g.Data(3).array->size, 8);
  EXPECT_EQ(s.Read("dsnd[14]").TextValue, "dsnd,14");
  s.Run("\\cal,math=NULL");
  EXPECT_FALSE(s.Messages().empty());  // write-locked
  EXPECT_EQ(s.Read("math").TextValue, "math,0");
  // A reset makes them again.
  s.script.ResetState();
  EXPECT_EQ(m.Count(), static_cast<int>(expected.size()));
}

TEST(SystemObjects, ChannelCountsComeFromTheSoundChannels) {
  test::FakeChannels stream(3), buffered(2);
  test::ObjectScript s(ObjectEnvironment{nullptr, &stream, &buffered});
  EXPECT_EQ(s.Read("snd[2]").TextValue, "snd,2");
  EXPECT_NE(s.objects->Manager().Find("dsnd,1"), nullptr);
  EXPECT_EQ(s.objects->Manager().Find("dsnd,2"), nullptr);
}

TEST(ScopeDispatch, UndefinedCommandsAndEmptyScopes) {
  const std::string u = "未定義の命令：";
  const std::string sys = "未定義の命令です：(sys)/";  // sys says so itself first
  struct Case {
    const char* scope;
    const char* command;
    Lines messages;
  } cases[] = {
      {"", "\\nonsense", {}},                                 // empty scope: ignored silently
      {"\\scp", "\\nonsense", {}},                            // "sys" names no object
      {"\\scp,sys", "\\p,1", {}},                              // a command of sys
      {"\\scp,sys", "\\pp,1", {sys + "\\pp", u + "\\pp,1", "[位置]:EOF"}},  // a typo
      {"\\scp,sys,dat,snd[3],img",
       "\\i",
       {sys + "\\i", u + "\\i", u + "\\i", "[位置]:EOF"}},  // snd and img know \i
      {"\\scp,tcp", "\\anything,1,2", {}},     // tcp accepts every command
      {"\\scp,tcp,math", "\\xyz", {u + "\\xyz", "[位置]:EOF"}},
      {"\\scp,ext", "\\i", {}},
      {"\\scp,ext", "\\q", {u + "\\q", "[位置]:EOF"}},
      {"\\scp,math,NULL", "\\zz", {u + "\\zz", "[位置]:EOF"}},  // an empty name is skipped
  };
  for (const Case& c : cases) {
    test::ObjectScript s;
    s.Run("\\gvar,img,img");
    if (*c.scope) s.Run(c.scope);
    ASSERT_EQ(s.Messages(), Lines{}) << c.scope;
    s.Run(c.command);
    EXPECT_EQ(s.Messages(), c.messages) << c.scope << " " << c.command;
  }
}

// Scripts declare objects of the kinds without system objects only; the
// system types are refused like an unknown one.
TEST(ObjectVariables, OnlyTheKindsWithoutSystemObjectsAreDeclarable) {
  const std::set<std::string> declarable = {"img", "msg", "btn", "simg", "sbtn", "file"};
  for (const char* type : {"sys",  "dat", "sdat", "snd",  "dsnd", "img",  "msg",  "btn",  "eff",
                           "scsr", "csr", "log",  "cam",  "rep",  "path", "show", "simg", "sbtn",
                           "file", "tcp", "dlg",  "slog", "flog", "math", "ext"}) {
    SCOPED_TRACE(type);
    test::ObjectScript s;
    s.Run(std::string("\\gvar,") + text::UpperAscii(type) + ",v");
    if (declarable.count(type)) {
      EXPECT_EQ(s.Messages(), Lines{});
      ASSERT_NE(s.objects->Manager().Find("v,0"), nullptr);
      EXPECT_EQ(TypeNameOfKind(s.objects->Manager().Find("v,0")->Kind), type);
    } else {
      EXPECT_EQ(s.Messages(), (Lines{std::string("指定されたオブジェクトは生成出来ません：") + type,
                                     "[位置]:EOF"}));
      EXPECT_EQ(s.objects->Manager().Find("v,0"), nullptr);
    }
    // Never as system variables.
    s.Run(std::string("\\svar,") + type + ",w");
    EXPECT_EQ(s.Messages().size(), 2u);
  }
}

TEST(ScopeDispatch, ExtensionCommandsYieldTheTickUnlessFast) {
  test::ObjectScript s;
  s.RunAll({"\\scp,ext", "\\s,\"text\""});
  EXPECT_EQ(s.script.DrawHold, 2);
  s.script.DrawHold = 0;
  s.script.RunMode = 2;
  s.Run("\\i");
  EXPECT_EQ(s.script.DrawHold, 0);
}

TEST(ObjectVariables, UndeclaringAnOwningArrayDeletesItsObjects) {
  test::ObjectScript s;
  TKelObjectManager& m = s.objects->Manager();
  s.RunAll({"\\gvar,img,bg(3)", "\\gvar,file,f"});
  ASSERT_NE(m.Find("bg,2"), nullptr);
  s.Run("\\del,bg,sys");
  EXPECT_EQ(s.Messages(), Lines{});
  EXPECT_EQ(m.Find("bg,0"), nullptr);
  EXPECT_EQ(m.Find("bg,2"), nullptr);
  EXPECT_NE(m.Find("sys,0"), nullptr);  // system objects cannot be undeclared
  EXPECT_NE(m.Find("f,0"), nullptr);
  // The name is free again.
  s.Run("\\gvar,btn,bg");
  EXPECT_EQ(m.Find("bg,0")->Kind, kKindButton);
  EXPECT_EQ(s.Messages(), Lines{});
}

TEST(ScopeCommand, SlotsAndMessages) {
  test::ObjectScript s;
  s.RunAll({"\\gvar,int,x", "\\gvar,img,bg", "\\gvar,msg,w(2)"});
  s.Run("\\scp,bg,w[1]");
  EXPECT_EQ(s.script.Scope[0], "bg,0");
  EXPECT_EQ(s.script.Scope[1], "w,1");
  s.Run("\\scp,x,math");
  EXPECT_EQ(s.Messages(), (Lines{"オブジェクト型以外の変数はスコープ出来ません：x", "[位置]:EOF"}));
  EXPECT_EQ(s.script.Scope[0], "");
  EXPECT_EQ(s.script.Scope[1], "math,0");
  s.Run("\\scp");
  EXPECT_EQ(s.script.Scope[0], "sys");
  EXPECT_EQ(s.script.Scope[1], "");
  std::string many = "\\scp";
  for (int i = 0; i < 17; ++i) many += ",math";
  s.Run(many);
  EXPECT_EQ(s.Messages(), Lines{});
  EXPECT_EQ(s.script.Scope[15], "math,0");
}

TEST(SwapCommand, ExchangesContentsAndReportsFailures) {
  test::FakeLayerFactory layers;
  test::ObjectScript s(ObjectEnvironment{&layers});
  s.RunAll({"\\gvar,img,a", "\\gvar,img,b", "\\gvar,btn,c", "\\gvar,int,n"});
  ASSERT_EQ(layers.made.size(), 3u);
  s.Run("\\swap,a,b");
  EXPECT_EQ(s.Messages(), Lines{});
  auto layerOf = [&](const char* n) {
    return static_cast<TKelLayerObject*>(s.objects->Manager().Find(n))->Layer.get();
  };
  EXPECT_EQ(layerOf("a,0"), layers.made[1]);
  EXPECT_EQ(layerOf("b,0"), layers.made[0]);
  s.Run("\\swap,a, c");
  EXPECT_EQ(s.Messages(), (Lines{"オブジェクトのスワップに失敗しました:a/ c", "[位置]:EOF"}));
  s.Run("\\swap,n,a");
  EXPECT_EQ(s.Messages(), (Lines{"オブジェクト型を渡してください:n",
                                 "オブジェクトのスワップに失敗しました:n/a", "[位置]:EOF"}));
}

// Fault: a command that frees objects while the scope loop runs must not
// touch a freed object, and the remaining scope slots are not offered it.
TEST(ScopeDispatch, ACommandThatFreesObjectsStopsTheScopeLoop) {
  test::TempDir game;
  game.Write("a.txt", "k=1\n");
  test::ObjectScript s({}, game.path());
  s.RunAll({"\\gvar,file,f", "\\gvar,file,g", "\\scp,f,g"});
  int loads = 0;
  // Loading the file frees every object of the game (as a reset or a load
  // would) and makes a new object under the second scoped name.
  s.storage.files.SetOnFileLoaded([&](const std::string&) {
    if (++loads > 1) return;
    s.script.Calc().ClearGameVariables();
    s.objects->Manager().Clear();
    auto fresh = s.objects->MakeObject("file", "g,0");
    s.objects->Manager().Add(fresh);
  });
  s.Run("\\l,\"a.txt\"");
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(s.Messages(), Lines{});
}

}  // namespace
}  // namespace kel
