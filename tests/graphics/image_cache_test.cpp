// The image cache decodes by the name's extension and keeps the stream
// position rules of its callers (animation files hold many pictures).
#include "graphics/argb8888_manager.h"

#include <gtest/gtest.h>

#include "fixtures/bmp_writer.h"
#include "fixtures/png_writer.h"

namespace kel {
namespace {

TEST(ImageCache, DecodesByExtensionAndSkipsTheObjectsBytes) {
  TARGB8888Manager cache(1 << 20);
  const std::string bmp = test::WriteBmp(2, 2, {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C},
                                         test::BmpBits(24));
  const std::string png = test::WritePng(3, 1, {0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF});
  MemoryStream s(bmp + png + "tail");
  TARGB8888* a = cache.Acquire(&s, static_cast<int32_t>(bmp.size()), "Pic\\Face01.BMP");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Width(), 2);
  EXPECT_EQ(s.Position(), bmp.size());
  TARGB8888* b = cache.Acquire(&s, static_cast<int32_t>(png.size()), "face02.png");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Width(), 3);
  EXPECT_TRUE(b->HasTransparency());
  EXPECT_EQ(s.Position(), bmp.size() + png.size());
  EXPECT_EQ(cache.Find("face02.png")->memory_size, 12);

  // Another extension gives an empty surface (and an entry).
  s.Seek(0);
  TARGB8888* c = cache.Acquire(&s, 4, "movie.avi");
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->Empty());
  EXPECT_EQ(s.Position(), 4u);
}

TEST(ImageCache, AFailedDecodeGivesNoneAndStillSkipsTheObject) {
  TARGB8888Manager cache(1 << 20);
  MemoryStream s(std::string("BM not really a bitmap, and more bytes after it"));
  EXPECT_EQ(cache.Acquire(&s, 10, "broken.bmp"), nullptr);
  EXPECT_EQ(s.Position(), 10u);
  EXPECT_EQ(cache.Count(), 0u);
  // With no length the decoder reads on from the position.
  const std::string bmp = test::WriteBmp(1, 1, {0xFF000000}, test::BmpBits(24));
  MemoryStream whole(bmp);
  TARGB8888* p = cache.Acquire(&whole, 0, "x.bmp");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Width(), 1);
  cache.Release(p);
}

}  // namespace
}  // namespace kel
