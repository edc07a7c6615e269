// The img and simg command sets on real image layers (served by a fake
// host): loading with reuse and its failure, motions by number and name,
// masks, hit rectangles and regions with two or four arguments, edges,
// channels in range, the queries, and which set has which command.
#include <gtest/gtest.h>

#include "fixtures/anim_writer.h"
#include "fixtures/fake_picture_host.h"
#include "fixtures/png_writer.h"
#include "graphics/cell_draw.h"
#include "graphics/image_lib.h"
#include "objects/image_layer.h"
#include "objects/objects_fixture.h"

namespace kel {
namespace {

// Runs script lines against image objects and checks the layer behind them. Png and FourMotions
// build the file bytes that the fake host serves; the fixture declares an img object pic and a
// simg object menu and puts pic in scope. A test sends commands through s_, then reads the outcome
// from Pic(), Query or Errors. Layer time moves here only where a test calls Update, so timed
// moves and fades are checked at exact moments.
std::string Png(int w, int h) {
  return test::WritePng(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, 0xFF102030));
}

std::string FourMotions() {
  test::FixAnim f;
  // The order sets the motion numbers the tests use: "b" is 1 and "Named" is 3.
  for (const char* name : {"a", "b", "c", "Named"})
    f.motions.push_back({name, {{"p", {test::FixKey{}}}, {"c", {test::FixKey{}, test::ControlKey(9000, 0)}}}});
  return test::WriteAbmp10Fixture(f);
}

class ImageCommandsTest : public ::testing::Test {
 protected:
  ImageCommandsTest() {
    ObjectEnvironment env;
    env.Layers = &factory_;
    s_ = std::make_unique<test::ObjectScript>(env);
    host_.files["wide.png"] = Png(200, 50);
    host_.files["four.b"] = FourMotions();
    s_->RunAll({"\\gvar,img,pic", "\\gvar,simg,menu", "\\scp,pic"});
  }
  TImageLib& Pic() {
    auto* o = static_cast<TKelLayerObject*>(s_->objects->Manager().Find("pic,0"));
    return *o->Layer->Image();
  }
  // The logged messages without their position lines.
  std::vector<std::string> Errors() {
    // The strings are moved out of the log, so keep the result if it is needed twice; a later call
    // is for messages logged since.
    std::vector<std::string> out;
    for (std::string& m : s_->Messages())
      if (m.rfind("[位置]", 0) != 0) out.push_back(std::move(m));
    return out;
  }
  // Runs one query line and pairs both results. Where only the number matters, the tests take
  // first.
  std::pair<int32_t, std::string> Query(std::string_view line) {
    s_->Run(line);
    return {s_->ResultInt(), s_->ResultStr()};
  }

  test::FakePictureHost host_;
  TARGB8888CellDraw cells_;
  // Built from cells_ and host_, so it must stay below them. s_ is given a pointer to this factory
  // and stays last, so that it is destroyed first.
  ImageLayerFactory factory_{cells_, host_};
  std::unique_ptr<test::ObjectScript> s_;
};

TEST_F(ImageCommandsTest, LoadReusesAndReportsFailures) {
  s_->RunAll({"\\l,\"four.b\"", "\\e"});
  EXPECT_TRUE(Errors().empty());
  Pic().Update(500);
  s_->Run("\\l,\"four.b\"");  // the picture already shown: not restarted
  EXPECT_EQ(Pic().Animation().LayerClock(1), 500);
  EXPECT_TRUE(Pic().Visible());
  EXPECT_EQ(Query("\\gf"), std::make_pair(1, std::string("four.b")));
  // Cleared so that the 2 checked below can only come from the failing load, not from the earlier
  // ones.
  s_->script.TimeFreeze = 0;
  s_->Run("\\l,\"none.png\",\"x.png\"");
  EXPECT_EQ(Errors(), std::vector<std::string>{"\\l:画像ファイルのロードに失敗：none.png:x.png"});
  EXPECT_EQ(s_->script.TimeFreeze, 2);  // the clock is held for one tick all the same
  s_->Run("\\i");
  EXPECT_EQ(Query("\\gf"), std::make_pair(0, std::string()));
}

TEST_F(ImageCommandsTest, MotionsByNumberAndName) {
  s_->RunAll({"\\l,\"four.b\"", "\\e", "\\m,3"});
  EXPECT_EQ(Query("\\gm"), std::make_pair(3, std::string("Named")));
  s_->Run("\\m,\"b\"");
  EXPECT_EQ(Pic().CurrentMotion(), 1);
  // An unknown name leaves the current motion as it was.
  s_->Run("\\m,\"nothing\"");
  EXPECT_EQ(Pic().CurrentMotion(), 1);
  s_->Run("\\ev,\"c\",\"stored\"");
  EXPECT_EQ(Pic().Record().watched_motion, "c");
  EXPECT_EQ(Pic().Record().event_text, "stored");
}

TEST_F(ImageCommandsTest, RectanglesMasksAndEdges) {
  // Two arguments are a size, with the corner put at 0,0.
  s_->Run("\\ss,100,40");
  EXPECT_EQ(Pic().Record().hit, (std::array<int32_t, 4>{0, 0, 100, 40}));
  // Three arguments are not taken as a size: they fill the first three values and the fourth
  // becomes 0.
  s_->Run("\\ss,10,10,100");
  EXPECT_EQ(Pic().Record().hit, (std::array<int32_t, 4>{10, 10, 100, 0}));
  s_->Run("\\ds,5,6");
  EXPECT_EQ(Pic().Record().region, (std::array<int32_t, 4>{0, 0, 5, 6}));
  s_->RunAll({"\\in,6", "\\out,3"});
  EXPECT_EQ(Pic().Record().input_mask, 6);
  EXPECT_EQ(Pic().Record().draw_mask, 3);
  // Without an argument the mask goes back to -1, which has every bit set.
  s_->RunAll({"\\in", "\\out"});
  EXPECT_EQ(Pic().Record().input_mask, -1);
  EXPECT_EQ(Pic().Record().draw_mask, -1);
  // The picture is 200 by 50 and its x is aligned to the middle, so x 400 puts the left edge at
  // 400 - 100 = 300. y 30 is the top edge, which puts the bottom at 30 + 50 = 80.
  s_->RunAll({"\\l,\"wide.png\"", "\\alg,1,0", "\\p,400,30,7,0"});
  EXPECT_EQ(Query("\\gx,1").first, 400);
  EXPECT_EQ(Query("\\gx,0").first, 300);
  EXPECT_EQ(Query("\\gy,2").first, 80);
  EXPECT_EQ(Query("\\gz").first, 7);
  s_->RunAll({"\\mm,3", "\\p,500,30,7,1000", "\\a,0,1000"});
  Pic().Update(500);
  // Halfway from 400 to 500 an even move would be at 450; 481 shows that the \mm,3 curve is
  // applied. The fade has no such curve: half of 255 is 127 once the fraction is dropped.
  EXPECT_EQ(Pic().X(), 481);
  EXPECT_EQ(Pic().Alpha(), 127);
  s_->Run("\\fr,1,2,3,4,$80FF0000");
  // A filled rectangle has no file, so its name is built from the arguments, with the colour's hex
  // digits in lower case.
  EXPECT_EQ(Pic().FileName(), "rect,1,2,3,4,$80ff0000");
}

TEST_F(ImageCommandsTest, EnableDisableAndChannels) {
  s_->Run("\\l,\"wide.png\"");
  // Loading alone does not show the picture; that takes \e.
  EXPECT_EQ(Query("\\ge"), std::make_pair(0, std::string("Disable")));
  s_->Run("\\e");
  EXPECT_EQ(Query("\\ge"), std::make_pair(1, std::string("Enable")));
  s_->Run("\\d");
  EXPECT_FALSE(Pic().Visible());
  // 7 and 14 are the highest channels accepted. The next lines try one past the top for \sc and
  // one below zero for \dc, and the refused \sc leaves 7 in place.
  s_->RunAll({"\\sc,7", "\\dc,14"});
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Pic().Animation().SoundChannel, 7);
  EXPECT_EQ(Pic().Animation().DirectSoundChannel, 14);
  s_->RunAll({"\\sc,8", "\\dc,-1"});
  EXPECT_EQ(Errors(), (std::vector<std::string>{"\\sc:範囲外のチャンネルを指定しました",
                                                      "\\dc:範囲外のチャンネルを指定しました"}));
  EXPECT_EQ(Pic().Animation().SoundChannel, 7);
}

TEST_F(ImageCommandsTest, EachSetHasItsOwnCommands) {
  auto* sys = static_cast<TKelLayerObject*>(s_->objects->Manager().Find("menu,0"));
  // An assertion that stops the test, because the lines below dereference the image.
  ASSERT_NE(sys->Layer->Image(), nullptr);
  s_->RunAll({"\\scp,menu", "\\ui,42", "\\us,\"v\""});
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(sys->Layer->Image()->Record().value_number, 42);
  EXPECT_EQ(sys->Layer->Image()->Record().value_text, "v");
  s_->Run("\\m,1");
  EXPECT_EQ(Errors().size(), 1u);  // undefined for a system image
  s_->RunAll({"\\scp,pic", "\\ui,1"});
  EXPECT_EQ(Errors().size(), 1u);
}

}  // namespace
}  // namespace kel
