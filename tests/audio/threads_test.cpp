// The whole sound system with refills on the refill thread while the main
// thread drives every channel operation: nothing is shared unguarded (run
// under the address sanitizer here, and under the thread sanitizer by hand).
#include <gtest/gtest.h>

#include "audio/sound.h"
#include "fixtures/ogg_writer.h"
#include "fixtures/temp_dir.h"
#include "platform/disk_file_system.h"
#include "threaded_out.h"

namespace kel {
namespace {

TEST(SoundThreadsTest, ChannelsChangeWhileTheRefillThreadMixes) {
  test::TempDir dir;
  platform::DiskFileSystem disk;
  StorageContext storage(disk);
  storage.files.SetEngineFolder(dir.path());
  AudioContext context(storage);
  test::OggSpec spec;
  spec.seconds = 1.5;
  spec.comments = {test::LoopComment({"*loop,0,0.2,0.9,-1"})};
  dir.Write("a.ogg", test::MakeOgg(spec));
  // Only the rate and channel count change, so b.ogg keeps the 1.5 seconds and the loop comment of
  // a.ogg.
  spec.rate = 22050;
  spec.channels = 1;
  dir.Write("b.ogg", test::MakeOgg(spec));
  test::ThreadedOut out;
  SoundDevice device(out);
  ASSERT_TRUE(device.Start(nullptr));
  {
    // The inner block destroys the sound before the device shuts down, so its teardown also runs
    // while frames are being rendered.
    TSound sound(context, device, 0x4000);
    TSSound& s = sound.Streams();
    TDSound& e = sound.Effects();
    const int curve[8] = {255, 200, 100, 50, 0, 0, 128, 255};
    // Read after the sound is built, so frames rendered before the loop do not count.
    const uint64_t start = out.frames_;
    for (int i = 0; i < 6000; ++i) {
      const int ch = i % TSSound::kChannels;
      // The 6000 passes give each case 500 turns.
      switch (i % 12) {
        case 0:
          // Loads alternate between the files: a.ogg at 0, b.ogg at 12, a.ogg at 24.
          s.Load(ch, i % 24 < 12 ? "a.ogg" : "b.ogg", 0, i % 5 == 0, i);
          break;
        case 1:
          s.Play(ch, i % 3 == 0);
          break;
        case 2:
          s.SetVolume(ch, i % 256, i % 700);
          break;
        case 3:
          s.Seek(ch, i % 1400);
          break;
        case 4:
          s.SetEqualizer(ch, curve, 8, i % 300);
          break;
        case 5:
          (void)s.GetLevel(ch, 2);
          (void)s.GetPosition(ch);
          break;
        case 6:
          s.Swap(ch, (ch + 3) % TSSound::kChannels);
          break;
        case 7:
          // One turn in five clears (7, 67, 127), leaving loaded channels for the other cases.
          if (i % 60 == 7) s.Clear(ch);
          break;
        case 8:
          e.Load(ch, "b.ogg", 2, false);
          e.Play(ch, i % 2 == 0);
          break;
        case 9:
          sound.SetGroupVolume(0, i % 256);
          sound.ApplyGroupVolumes();
          break;
        case 10:
          // One turn in ten, 50 times in the run.
          if (i % 120 == 10) {
            sound.Enable(false);
            sound.Enable(true);
          }
          break;
        case 11: {
          MemoryStream m;
          sound.SaveToStream(m);
          if (i % 240 == 11) {
            // Back to the start, so the load reads what was just saved.
            m.Seek(0);
            sound.LoadFromStream(m);
          }
        } break;
      }
    }
    // Rendering must overlap the loop: at 512 frames a call, passing 44100 takes 87 calls.
    EXPECT_GT(out.frames_.load(), start + 44100);
  }
  device.Shutdown();
}

}  // namespace
}  // namespace kel
