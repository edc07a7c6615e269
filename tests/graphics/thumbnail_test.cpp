// Save thumbnails: the screen shrunk by whole blocks, the size held to at
// least one pixel and at most the screen.
#include <gtest/gtest.h>

#include "graphics/thumbnail.h"

namespace kel {
namespace {

TEST(Thumbnail, SizeHeldToOnePixelAndToTheScreen) {
  TARGB8888 screen;
  screen.SetSize(8, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) screen.Row(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 16 + y);
  struct Case {
    int w, h, wantW, wantH;
  } cases[] = {{4, 3, 4, 3}, {0, 0, 1, 1}, {-5, 2, 1, 2}, {100, 100, 8, 6}, {3, 4, 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const ThumbnailPicture t = MakeThumbnail(screen, c.w, c.h);
    EXPECT_EQ(t.width, c.wantW);
    EXPECT_EQ(t.height, c.wantH);
    ASSERT_EQ(t.pixels.size(), static_cast<size_t>(c.wantW * c.wantH));
  }
  // 4 x 3 from 8 x 6: blocks of 2 x 2, the blue channel their mean.
  const ThumbnailPicture t = MakeThumbnail(screen, 4, 3);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) {
      const int mean = ((2 * i) * 16 + (2 * i + 1) * 16) / 2 + (2 * j + 2 * j + 1) / 2;
      EXPECT_EQ(t.pixels[static_cast<size_t>(j * 4 + i)] & 0xFF, static_cast<uint32_t>(mean & 0xFF))
          << i << "," << j;
    }
  // As large as the screen: the screen itself (alpha dropped).
  const ThumbnailPicture same = MakeThumbnail(screen, 8, 6);
  EXPECT_EQ(same.pixels[9], screen.Row(1)[1] & 0xFFFFFFu);
  TARGB8888 none;
  EXPECT_TRUE(MakeThumbnail(none, 4, 3).empty());
}

}  // namespace
}  // namespace kel
