// The layer of image, message and button objects as the object manager sees
// it, over the graphics library's TImageLib (or a class derived from it, such
// as the message window), and the factory that gives image and system image
// objects theirs.
#pragma once
#include <memory>

#include "graphics/image_lib.h"
#include "objects/object_environment.h"
#include "storage/record_io.h"

namespace kel {

class ImageObjectLayer final : public ObjectLayer {
 public:
  explicit ImageObjectLayer(std::unique_ptr<TImageLib> image) : image_(std::move(image)) {}

  void Reset() override { image_->Reset(); }
  std::string Describe() const override { return image_->Describe(); }
  // The layer's own record: the 1331-byte image layer record (a short
  // string's stored length above its capacity is clamped), and a message
  // window's text after it.
  void SaveState(RecordWriter& out) const override { image_->SaveState(out); }
  bool LoadState(RecordReader& in) override { return image_->LoadState(in); }
  void Update(int32_t, int32_t elapsed) override { image_->Update(elapsed); }
  float Depth() const override { return static_cast<float>(image_->Z()); }
  void Draw(int32_t outputMask, int32_t x, int32_t y) override { image_->Draw(outputMask, x, y); }
  void MouseMove(int32_t inputMask, int32_t x, int32_t y) override {
    image_->MouseMove(inputMask, x, y);
  }
  bool HitTest(int32_t inputMask, int32_t& x, int32_t& y) override {
    return image_->HitTest(inputMask, x, y);
  }
  void ApplyDeferred() override { image_->ApplyDeferred(); }
  void RecordDeferred() override { image_->RecordDeferred(); }
  TImageLib* Image() override { return image_.get(); }

 private:
  std::unique_ptr<TImageLib> image_;
};

// Image layers for kinds 6 (img) and 17 (simg), drawing on the renderer and
// served by the host; other kinds get none from it.
class ImageLayerFactory : public ObjectLayerFactory {
 public:
  ImageLayerFactory(TARGB8888CellDraw& renderer, PictureHost& host)
      : renderer_(renderer), host_(host) {}
  std::unique_ptr<ObjectLayer> MakeLayer(uint8_t kind) override;

 protected:
  TARGB8888CellDraw& renderer_;
  PictureHost& host_;
};

}  // namespace kel
