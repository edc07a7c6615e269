// Saved games and the system data file through the dat and sdat objects: a
// game saved mid-run resumes where it was, damaged slots leave the game as it
// was, names cannot leave the save folder, and the system data file is read
// at start-up (from its copy when damaged) and written at the end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/fake_picture_host.h"
#include "fixtures/hex_bytes.h"
#include "fixtures/temp_dir.h"
#include "objects/kel_objects.h"
#include "objects/scene_members.h"
#include "platform/disk_file_system.h"
#include "script/calculation.h"
#include "script/game_state.h"
#include "script/interpreter.h"
#include "storage/codec_constants.h"
#include "storage/save_data.h"
#include "storage/system_config.h"
#include "storage/system_data_file.h"
#include "text/cp932.h"

namespace kel {
namespace {

using test::Sj;
namespace fs = std::filesystem;

// One engine over a game folder of loose scripts, its save folder inside.
class Engine {
 public:
  explicit Engine(const fs::path& game) {
    storage.files.SetEngineFolder(game);
    storage.files.SetLooseScripts(true);
    storage.saves.Create(game / "SaveData");
    context.log.SetFolder(game);
    ObjectEnvironment env;
    env.Files = &storage.files;
    script.SetObjectManager(std::make_unique<TKelObjects>(env));
    script.Init();
  }
  void Start() { script.StartGame("Startup.s"); }
  // Ticks until the script ends or stops on an error.
  void RunToEnd() {
    for (int i = 0; i < 200 && !script.ErrorFlag() && !script.AtScriptEnd(); ++i) script.Step(25, false);
  }
  void Run(std::string_view line) { script.ExecuteLine(line); }
  std::vector<uint8_t> State() {
    MemoryStream out;
    SaveGameState(script, out);
    return out.Buffer();
  }
  std::string Vars() { return DumpVariables(script.Calc()); }
  // Logged messages as UTF-8 without "[ERROR]:", the flag cleared.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& l : context.log.Lines())
      if (l.rfind("[ERROR]:", 0) == 0) out.push_back(text::Cp932ToUtf8(l.substr(8)));
    context.log.Clear();
    context.log.SetFlag(false);
    return out;
  }

  platform::DiskFileSystem disk;
  StorageContext storage{disk};
  ScriptContext context{storage};
  TKelScript script{context};
};

// The state stream a slot holds.
std::vector<uint8_t> SlotState(const fs::path& file) {
  platform::DiskFileSystem disk;
  TKelSaveData slot(codec::kDefaultCodeKey);
  EXPECT_TRUE(slot.LoadFromFile(disk, file, false, true, false));
  return slot.State();
}

// A slot holding the given state stream, as the engine writes slots.
void WriteSlot(const fs::path& file, std::vector<uint8_t> state) {
  TKelSaveData slot(codec::kDefaultCodeKey);
  slot.SetHeader("", "", "", "", "", 0);
  slot.SetState(std::move(state));
  MemoryStream out;
  slot.SaveToStream(out, true, true);
  test::WriteFileBytes(file, out.View());
}

// Counts in a subroutine's loop, saving in the middle of it (run stack: the
// subroutine and the loop frame; a local; an object; a changed scope).
constexpr std::string_view kCounting = R"(@@TOP
\gvar,int,n,seen(8)
\gvar,str,trail
\gvar,file,f
\svar,int,plays
\cal,plays=plays+1
\scp,f
\l,"data.txt"
\scp,math,f
\sub,@@work,self,7
\cal,trail=trail+"終"
\jmp,@@end
@@work
\var,int,k
\for,k=0,k<ParamInt(0),k++
  \cal,n=n+1,seen(k)=n,trail=trail+"k"
  \if,n==3
    \scp,dat
    \s,"slot.svd"
    \scp,math,f
  \fi
\next
\ret
@@end
)";

class SaveGames : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp.Write("Startup.s", Sj(kCounting));
    tmp.Write("data.txt", "a=1\n");
  }
  fs::path Slot(std::string_view name) const { return tmp.path() / "SaveData" / name; }
  test::TempDir tmp;
};

TEST_F(SaveGames, ASlotSavedMidRunResumesWhereItWasInAFreshEngine) {
  std::string uninterrupted;
  {
    Engine a(tmp.path());
    a.Start();
    a.RunToEnd();
    const auto m = a.Messages();
    ASSERT_TRUE(m.empty()) << m[0];
    uninterrupted = a.Vars();
  }
  ASSERT_TRUE(fs::exists(Slot("slot.svd")));
  const std::vector<uint8_t> saved = SlotState(Slot("slot.svd"));

  Engine b(tmp.path());
  b.Run(R"(\scp,dat)");
  b.Run(R"(\l,"slot.svd")");
  ASSERT_TRUE(b.Messages().empty());
  // Every section comes back as it was written.
  EXPECT_EQ(b.State(), saved);
  EXPECT_EQ(b.script.ScopeLevel, 1);
  ASSERT_EQ(b.script.RunStack.size(), 3u);  // subroutine, \for, \if
  EXPECT_EQ(b.script.Scope[0], "dat,0");
  b.RunToEnd();
  // The system variable counts this engine's start too (2 in both).
  EXPECT_EQ(b.Vars(), uninterrupted);
}

TEST_F(SaveGames, ALoadInTheScopeLoopOffersTheCommandToNoFreedObject) {
  // Saved with dat and a file object f in scope (f refuses "s": reported).
  {
    Engine a(tmp.path());
    a.Start();
    a.Run(R"(\gvar,file,f)");
    a.Run(R"(\scp,dat,f)");
    a.Run(R"(\s,"two.svd")");
    const auto m = a.Messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].find("未定義の命令："), 0u) << m[0];
  }
  // dat first in scope, then a file object the saved game does not have:
  // the load frees it while the scope loop walks the scope. The loop stops:
  // neither the freed object nor the saved game's f (now second in scope,
  // which would try to read "two.svd" as a game file) is offered "l".
  Engine b(tmp.path());
  b.Run(R"(\gvar,file,g)");
  b.Run(R"(\scp,dat,g)");
  b.Run(R"(\l,"two.svd")");
  const auto m = b.Messages();
  EXPECT_TRUE(m.empty()) << m[0];
  EXPECT_EQ(b.script.Scope[0], "dat,0") << "the saved scope";
  EXPECT_EQ(b.script.Scope[1], "f,0");
  EXPECT_EQ(b.Vars().find("g:g["), std::string::npos) << b.Vars();
}

TEST_F(SaveGames, ADamagedSlotLeavesTheGameAsItWas) {
  { Engine a(tmp.path()); a.Start(); a.RunToEnd(); }
  const std::vector<uint8_t> good = SlotState(Slot("slot.svd"));
  // Sections that fail at different depths: the first field, the reader (its
  // script is gone), the variables at their end, bytes after the last one.
  tmp.Write("other.s", "@@TOP\n\\scp,dat\n\\s,\"other.svd\"\n");
  {
    Engine o(tmp.path());
    o.Run(R"(\go,"@@TOP","other.s")");
    o.script.Step(25, false);
    ASSERT_TRUE(o.Messages().empty());
  }
  fs::remove(tmp.path() / "other.s");
  struct Case {
    const char* name;
    std::vector<uint8_t> state;
    const char* section;
  } cases[] = {
      {"cut in the first field", {good.begin(), good.begin() + 2}, "interpreter"},
      {"variables cut short", {good.begin(), good.end() - 3}, "variables"},
      {"bytes after the end", [&] { auto s = good; s.push_back(0); return s; }(), "after the last"},
      {"script gone", SlotState(Slot("other.svd")), "reader"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSlot(Slot("bad.svd"), c.state);
    Engine b(tmp.path());
    b.Start();
    // Stopped inside the loop, before its save.
    b.script.LinesPerTick = 12;
    b.script.Step(25, false);
    b.Run(R"(\cal,trail="before")");
    const std::vector<uint8_t> before = b.State();
    const std::string varsBefore = b.Vars();
    std::string why;
    EXPECT_FALSE(b.script.LoadGame("bad.svd", &why));
    EXPECT_NE(why.find(c.section), std::string::npos) << why;
    EXPECT_EQ(b.State(), before);
    EXPECT_EQ(b.Vars(), varsBefore);
    // Through the command: its message, and the game still as it was.
    b.Run(R"(\scp,dat)");
    const std::vector<uint8_t> scoped = b.State();
    b.Run(R"(\l,"bad.svd")");
    EXPECT_EQ(b.Messages(), std::vector<std::string>{"\\l：GameDataのロードに失敗：bad.svd"});
    EXPECT_EQ(b.State(), scoped);
  }
}

TEST_F(SaveGames, NamesThatLeaveTheSaveFolderAreRefusedWithTheCommandsMessage) {
  Engine e(tmp.path());
  struct Case {
    const char* command;
    const char* message;  // empty: no message (the command has none)
    const char* scope;
  } commands[] = {
      {R"(\s,"NAME")", "\\s：GameDataのセーブに失敗：NAME", "dat"},
      {R"(\l,"NAME")", "\\l：GameDataのロードに失敗：NAME", "dat"},
      {R"(\s,"NAME")", "\\s：SystemDataのセーブに失敗：NAME", "sdat"},
      {R"(\l,"NAME")", "\\l：SystemDataのロードに失敗：NAME", "sdat"},
      {R"(\d,"NAME")", "", "dat"},
      {R"(\g,"NAME")", "", "dat"},
  };
  // A file beside the save folder that the hostile names point at.
  tmp.Write("victim.svd", "keep");
  for (const char* name : {"..\\victim.svd", "../victim.svd", "C:victim.svd", "\\victim.svd",
                           "/tmp/victim.svd", "sub\\victim.svd"}) {
    for (const Case& c : commands) {
      std::string cmd = c.command;
      cmd.replace(cmd.find("NAME"), 4, name);
      SCOPED_TRACE(cmd);
      e.Run(std::string("\\scp,") + c.scope);
      e.Run(cmd);
      std::string expected = c.message;
      if (!expected.empty()) expected.replace(expected.find("NAME"), 4, name);
      EXPECT_EQ(e.Messages(),
                expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
    }
  }
  EXPECT_EQ(tmp.Read("victim.svd"), "keep");
  EXPECT_FALSE(fs::exists(tmp.path() / "sub"));
  EXPECT_FALSE(fs::exists("/tmp/victim.svd"));
  // g answers whether a plain name exists.
  e.Run(R"(\scp,dat)");
  e.Run(R"(\s,"real.svd")");
  e.Run(R"(\g,"REAL.SVD")");
  int32_t found = 0;
  TReturnValue v;
  e.script.Calc().ReadVariable("ResultInt", 0, v);
  found = v.IntValue;
  EXPECT_EQ(found, 1);
  e.Run(R"(\d,"real.svd")");
  EXPECT_FALSE(fs::exists(Slot("real.svd")));
}

TEST_F(SaveGames, SystemDataLoadsOnlyWholeFilesAndLeavesTheVariablesOtherwise) {
  Engine e(tmp.path());
  e.Run(R"(\svar,int,score)");
  e.Run(R"(\svar,str,name)");
  e.Run(R"(\cal,score=42,name="一")");
  e.Run(R"(\scp,sdat)");
  e.Run(R"(\s,"sys.dat")");
  e.Run(R"(\cal,score=1)");
  e.Run(R"(\l,"sys.dat")");
  EXPECT_TRUE(e.Messages().empty());
  const std::string good = e.Vars();
  EXPECT_NE(good.find("s:score[0]=42"), std::string::npos) << good;

  // A damaged copy (a block length past the end, then a variable table cut
  // inside a value) changes nothing.
  const std::string bytes = tmp.Read("SaveData/sys.dat");
  std::string cut = bytes.substr(0, bytes.size() - 5);
  tmp.Write("SaveData/cut.dat", cut);
  SystemDataImage image;
  image.variables = {1, 0, 0, 0, 0, 0};  // one variable, its header cut
  tmp.Write("SaveData/short.dat", [&] {
    auto f = EncodeSystemData(image, codec::kDefaultCodeKey);
    return std::string(f.begin(), f.end());
  }());
  for (const char* name : {"cut.dat", "short.dat", "missing.dat"}) {
    SCOPED_TRACE(name);
    e.Run(std::string(R"(\l,")") + name + "\"");
    EXPECT_EQ(e.Messages(), std::vector<std::string>{std::string("\\l：SystemDataのロードに失敗：") + name});
    EXPECT_EQ(e.Vars(), good);
  }
  e.Run(R"(\i)");
  EXPECT_EQ(e.script.Calc().SystemVars.Count(), 0);
}

TEST_F(SaveGames, SystemDataIsReadAtStartFromTheCopyWhenDamagedAndWrittenAtTheEnd) {
  {
    Engine e(tmp.path());
    e.Run(R"(\svar,int,plays)");
    e.Run(R"(\cal,plays=5)");
    // A game save writes the file and its copy.
    e.Run(R"(\scp,dat)");
    e.Run(R"(\s,"x.svd")");
    e.Run(R"(\cal,plays=6)");
  }  // the end writes SystemData.dat again
  EXPECT_EQ(tmp.Read("SaveData/SystemData.dat") == tmp.Read("SaveData/SystemData.dat.bak"), false);
  {
    Engine e(tmp.path());
    EXPECT_NE(e.Vars().find("s:plays[0]=6"), std::string::npos);
  }
  // The file damaged (a byte of a covered block): the copy, from the save.
  std::string damaged = tmp.Read("SaveData/SystemData.dat");
  damaged[20] ^= 0x40;
  tmp.Write("SaveData/SystemData.dat", damaged);
  Engine e(tmp.path());
  EXPECT_NE(e.Vars().find("s:plays[0]=5"), std::string::npos) << e.Vars();
}

TEST(GameStateStream, InterpreterFieldsStandInTheirOrder) {
  test::TempDir tmp;
  tmp.Write("Startup.s", "@@TOP\n");
  Engine e(tmp.path());
  e.Start();
  TKelScript& s = e.script;
  TScriptRunStack f;
  f.FrameKind = kFrameSubroutine;
  f.FrameFile = "a.s";
  f.FrameLabel = "@@b";
  f.FrameOffset = 2;
  f.FrameColumn = 3;
  f.FrameArgs[0] = "x";
  s.RunStack = {f};
  s.ScopeLevel = 1;
  s.Scope[0] = "sys";
  s.ScopeStackDepth = 0;
  s.WaitState = kWaitClick;
  s.WaitTime = -1;
  s.WaitExtra = 7;
  s.WaitChannel = 2;
  s.WaitJumpLabel = "@@j";
  s.ActionLockMask = 0x1F;
  s.RunMode = 1;
  s.LinesPerTick = 100;
  s.Elapsed = 9;
  s.TimeTarget = 10;
  s.SoundPosTarget = 11;
  s.SoundChannel = 3;
  s.SaveTexts = {"t1", "", "", "t4"};
  s.InputMask = 5;
  s.OutputMask = 6;
  s.ScreenLabels[0] = "L";
  s.SceneReturnLabel = "@@r";
  s.SceneSkipEnabled = 1;
  const std::vector<uint8_t> state = e.State();
  MemoryStream in(state);
  std::vector<GameStateSectionSpan> spans;
  Engine back(tmp.path());
  std::string error;
  ASSERT_TRUE(LoadGameState(back.script, in, {}, &error, &spans)) << error;
  ASSERT_EQ(spans.size(), GameStateSections().size());
  const std::string expected = test::HexBytes(
      "01000000 01000000"                          // scope level, one frame
      "0b 0300 612e73 0300 404062 02000000 03000000 0100 78 0000*7 "  // the frame
      "0300 737973 0000*15 "                       // scope
      "00000000 0000*256 "                         // scope stack
      "02 ffffffff 07000000 02 0300 40406a 1f000000 01 64000000 09000000 0a000000 0b000000 03"
      "0200 7431 0000 0000 0200 7434"              // save texts
      "05000000 06000000"                          // masks
      "0100 4c 0000 0000 0000 0300 404072 01");    // layouts, scene return, scene skip
  EXPECT_EQ(spans[0].size, expected.size());
  EXPECT_EQ(std::string(state.begin(), state.begin() + static_cast<long>(spans[0].size)), expected);
  // Sections of fixed size keep it.
  struct Fixed {
    const char* name;
    size_t size;
  } fixed[] = {{"search folders", 16 * 2 + 4},  // slot 15 is "root"
               {"cursor layers", 2 * 1331},
               {"composition", 156 + 1331},
               {"camera", 33},
               {"movie player", 156},
               {"log switches", 1 + 1025}};
  for (const Fixed& x : fixed) {
    bool seen = false;
    for (const auto& span : spans)
      if (std::string(span.name) == x.name) {
        EXPECT_EQ(span.size, x.size) << x.name;
        seen = true;
      }
    EXPECT_TRUE(seen) << x.name;
  }
  EXPECT_EQ(back.State(), state);
}

// The compositor, camera and cursor layers of a real scene write records of
// the sizes the neutral ones keep, and load back to the same bytes.
// An engine with a real scene (compositor, camera, cursor layers).
struct SceneEngine {
  explicit SceneEngine(const fs::path& game) : e(game) { scene.InstallInto(e.script, {}); }
  test::FakePictureHost host;
  SceneMembers scene{host, [](int32_t n) { return n / 2; }};
  Engine e;
};

TEST(GameStateStream, SceneRecordsKeepTheirPlaceAndRoundTrip) {
  test::TempDir tmp;
  tmp.Write("Startup.s", "@@TOP\n");
  SceneEngine first(tmp.path());
  SceneMembers& scene = first.scene;
  Engine& e = first.e;
  e.Start();
  scene.Camera().MoveCamera(30, -20, 500);
  scene.Camera().AdvanceCamera(100);
  scene.Cursor().MoveTo(5, 6, 7, 0);
  scene.Graphic().SetBackground(0xFF102030u);
  const std::vector<uint8_t> state = e.State();
  MemoryStream in(state);
  std::vector<GameStateSectionSpan> spans;
  SceneEngine second(tmp.path());
  SceneMembers& scene2 = second.scene;
  Engine& back = second.e;
  std::string error;
  ASSERT_TRUE(LoadGameState(back.script, in, {}, &error, &spans)) << error;
  for (const auto& span : spans) {
    const std::string name = span.name;
    const size_t want = name == "cursor layers" ? 2 * kLayerRecordSize
                        : name == "composition" ? kCompositorRecordSize + kLayerRecordSize
                        : name == "camera"      ? kCameraRecordSize
                                                : span.size;
    EXPECT_EQ(span.size, want) << name;
  }
  EXPECT_EQ(back.State(), state);
  EXPECT_EQ(scene2.Camera().OffsetX(), scene.Camera().OffsetX());
}

// A composition record with a state and an effect kind the compositor does
// not know loads as live and none, and the error log says so; the game goes on.
TEST(GameStateStream, UnknownCompositionValuesLoadAsLiveAndNoneAndAreLogged) {
  test::TempDir tmp;
  tmp.Write("Startup.s", "@@TOP\n");
  SceneEngine run(tmp.path());
  run.e.Start();
  std::vector<uint8_t> state = run.e.State();
  std::vector<GameStateSectionSpan> spans;
  {
    MemoryStream in(state);
    std::string error;
    ASSERT_TRUE(LoadGameState(run.e.script, in, {}, &error, &spans)) << error;
  }
  size_t at = 0;
  for (const auto& span : spans)
    if (std::string(span.name) == "composition") at = span.offset;
  ASSERT_NE(at, 0u);
  state[at + 133] = 7;    // the state byte, after the colour, blur byte and file name
  state[at + 152] = 200;  // the effect kind
  run.e.context.log.Clear();
  MemoryStream in(state);
  std::string error;
  ASSERT_TRUE(LoadGameState(run.e.script, in, {}, &error, nullptr)) << error;
  EXPECT_EQ(run.scene.Graphic().CurrentState(), TKelGraphic::kLive);
  EXPECT_FALSE(run.e.script.ErrorFlag());
  ASSERT_EQ(run.e.context.log.Lines().size(), 1u);
  EXPECT_EQ(run.e.context.log.Lines()[0],
            "saved game: composition record: unknown transition state 7 taken as live; unknown "
            "colour effect 200 taken as none");
}

// The dlg object's dialog travels with the game: its section holds the title,
// prompt, text and limit, a load brings them back, and a cut record leaves
// the dialog as it was.
TEST(GameStateStream, TheTextDialogComesBackWithTheGame) {
  test::TempDir tmp;
  tmp.Write("Startup.s", "@@TOP\n");
  Engine e(tmp.path());
  e.Start();
  e.script.TextDialog.Title = Sj("名前");
  e.script.TextDialog.Prompt = "Name?";
  e.script.TextDialog.Text = "Kel";
  e.script.TextDialog.SetLimit(12);
  const std::vector<uint8_t> state = e.State();
  MemoryStream in(state);
  std::vector<GameStateSectionSpan> spans;
  Engine back(tmp.path());
  back.Start();
  std::string error;
  ASSERT_TRUE(LoadGameState(back.script, in, {}, &error, &spans)) << error;
  EXPECT_EQ(back.script.TextDialog.Title, Sj("名前"));
  EXPECT_EQ(back.script.TextDialog.Prompt, "Name?");
  EXPECT_EQ(back.script.TextDialog.Text, "Kel");
  EXPECT_EQ(back.script.TextDialog.Limit, 12);
  EXPECT_EQ(back.State(), state);

  size_t at = 0;
  for (const auto& span : spans)
    if (std::string(span.name) == "text input dialog") at = span.offset;
  ASSERT_GT(at, 0u);
  Engine cut(tmp.path());
  cut.Start();
  cut.script.TextDialog.Title = "kept";
  MemoryStream shortIn(std::vector<uint8_t>(state.begin(), state.begin() + static_cast<long>(at) + 9));
  EXPECT_FALSE(LoadGameState(cut.script, shortIn, {}, &error));
  EXPECT_NE(error.find("text input dialog"), std::string::npos) << error;
  EXPECT_EQ(cut.script.TextDialog.Title, "kept");
}

}  // namespace
}  // namespace kel
