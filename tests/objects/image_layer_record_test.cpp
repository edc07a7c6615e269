// The image layer's saved record: 1331 bytes in the fixed field order, read
// back into an equal layer, short-string lengths above their capacity
// clamped, and a cut record refused.
#include <gtest/gtest.h>

#include "fixtures/fake_picture_host.h"
#include "fixtures/hex_bytes.h"
#include "fixtures/png_writer.h"
#include "graphics/cell_draw.h"
#include "objects/image_layer.h"
#include "objects/object_kinds.h"

namespace kel {
namespace {

using test::HexBytes;

struct Layers {
  test::FakePictureHost host;
  TARGB8888CellDraw cells;
  ImageLayerFactory factory{cells, host};
};

std::string Saved(ObjectLayer& layer) {
  MemoryStream s;
  RecordWriter out(s);
  layer.SaveState(out);
  return std::string(s.View());
}

TEST(ImageLayerRecord, BytesInTheFixedOrder) {
  Layers l;
  l.host.files["a.png"] = test::WritePng(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
  auto layer = l.factory.MakeLayer(kKindImage);
  TImageLib& img = *layer->Image();
  img.LoadImage("a.png", "", true);
  img.Enable();
  img.SetSoundVolume(0x11);
  img.MoveTo(1, 2, 3, 0);
  img.MoveTo(4, 5, 6, 1000);
  img.Update(250);
  img.FadeTo(7, 0);
  img.SetHitRect(8, 9, 10, 11);
  img.SetRegion(12, 13, 14, 15);
  img.MouseMove(0, 16, 17);
  img.SetEasing(4);
  img.SetValue("v");
  img.SetValueNumber(18);
  img.SetAlign(1, 2);
  img.SetInputMask(19);
  img.SetDrawMask(20);
  img.SetMotionEvent("w", "e");
  const std::string bytes = Saved(*layer);
  ASSERT_EQ(bytes.size(), ImageLayerRecord::kBytes);
  const std::string want = HexBytes(
      "01 01 11000000 00000000"    // visible, active, sound volume, motion
      "fa000000 fa000000 00000000*62 "  // layer times: the still picture's two layers at 250
      "00000000*64 "                    // layer waits
      "01000000 02000000 03000000 07000000"  // x y z (at 250 of 1000 ms, linear), alpha
      "06000000 0d000000"          // sound channels: counts 8 and 15, minus 2
      "05 612e706e67 00*122 "      // "a.png"
      "00 00*127 "                 // second file
      "08000000 09000000 0a000000 0b000000"  // hit rectangle
      "10000000 11000000"          // mouse
      "0c000000 0d000000 0e000000 0f000000"  // region
      "01000000 02000000 03000000 04000000 05000000 06000000"  // move ends
      "ee020000 e8030000"          // move remaining 750, duration 1000
      "ff000000 07000000 00000000 00000000"  // alpha start, target, remaining, duration
      "04"                         // easing
      "01 76 00*126 "              // value text
      "12000000 01000000 02000000 13000000 14000000 00000000"  // number, alignment, masks, seen
      "01 77 00*30 "               // watched motion
      "01 65 00*254 ");            // event text
  EXPECT_EQ(bytes, want);
}

TEST(ImageLayerRecord, LoadsBackAndClampsOverlongLengths) {
  Layers l;
  l.host.files["anim.png"] = test::WritePng(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
  auto a = l.factory.MakeLayer(kKindImage);
  a->Image()->LoadImage("anim.png", "", true);
  a->Image()->Enable();
  a->Image()->MoveTo(40, 50, 60, 0);
  a->Image()->SetValue(std::string(200, 'x'));  // saved cut to 127
  std::string bytes = Saved(*a);
  // The watched motion's length byte claims 200 of its 31 bytes.
  const size_t watched = ImageLayerRecord::kBytes - 256 - 32;
  bytes[watched] = static_cast<char>(200);
  MemoryStream s(bytes);
  RecordReader in(s);
  auto b = l.factory.MakeLayer(kKindImage);
  ASSERT_TRUE(b->LoadState(in));
  EXPECT_EQ(b->Image()->FileName(), "anim.png");
  EXPECT_TRUE(b->Image()->Visible());
  EXPECT_EQ(b->Image()->X(), 40);
  EXPECT_EQ(b->Image()->Record().value_text, std::string(127, 'x'));
  EXPECT_EQ(b->Image()->Record().watched_motion.size(), 31u);
  EXPECT_EQ(b->Image()->Animation().MotionCount(), 1);
  // A cut record is refused.
  MemoryStream cut(bytes.substr(0, 1000));
  RecordReader cutIn(cut);
  EXPECT_FALSE(l.factory.MakeLayer(kKindImage)->LoadState(cutIn));
}

}  // namespace
}  // namespace kel
