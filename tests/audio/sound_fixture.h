// A game folder with generated sounds and the whole sound system on the
// headless device.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "audio/sound.h"
#include "fixtures/ogg_writer.h"
#include "fixtures/temp_dir.h"
#include "fixtures/wav_writer.h"
#include "platform/headless/headless_audio.h"
#include "platform/disk_file_system.h"
#include "storage/storage_context.h"

namespace kel::test {

class SoundFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    storage_.files.SetEngineFolder(dir_.path());
    out_.SetCapture(true);
    device_ = std::make_unique<SoundDevice>(out_);
    ASSERT_TRUE(device_->Start(nullptr));
    sound_ = std::make_unique<TSound>(audio_, *device_, StreamLength());
  }
  void TearDown() override {
    sound_.reset();
    device_.reset();
  }
  virtual int64_t StreamLength() const { return 0x20000; }

  // name is a game name ("bgm\\a.ogg"); the file is written below the folder.
  void WriteOgg(std::string_view name, const OggSpec& spec = {}) { WriteFile(name, MakeOgg(spec)); }
  void WriteFile(std::string_view name, std::string_view bytes) {
    std::string path(name);
    for (char& c : path)
      if (c == '\\') c = '/';
    dir_.Write(path, bytes);
  }
  TSSound& Streams() { return sound_->Streams(); }
  TDSound& Effects() { return sound_->Effects(); }

  TempDir dir_;
  platform::DiskFileSystem disk_;
  StorageContext storage_{disk_};
  AudioContext audio_{storage_};
  platform::HeadlessAudioOut out_;
  std::unique_ptr<SoundDevice> device_;
  std::unique_ptr<TSound> sound_;
};

}  // namespace kel::test
