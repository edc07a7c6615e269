#include "objects/image_layer.h"

#include "objects/object_kinds.h"

namespace kel {

void ImageObjectLayer::SaveState(RecordWriter& out) const {
  const ImageLayerRecord r = image_->SavedRecord();
  SyncImageLayerRecord(out, r);
}

bool ImageObjectLayer::LoadState(RecordReader& in) {
  ImageLayerRecord r;
  SyncImageLayerRecord(in, r);
  if (!in.Ok()) return false;
  image_->RestoreRecord(r);
  return true;
}

std::unique_ptr<ObjectLayer> ImageLayerFactory::MakeLayer(uint8_t kind) {
  if (kind != kKindImage && kind != kKindSysImage) return nullptr;
  return std::make_unique<ImageObjectLayer>(std::make_unique<TImageLib>(renderer_, host_));
}

}  // namespace kel
