#include "audio/sound_record.h"

#include "text/cp932.h"

namespace kel {

void RecordIo::Raw(void* p, size_t n) {
  if (out_) {
    const auto* b = static_cast<const uint8_t*>(p);
    out_->insert(out_->end(), b, b + n);
    return;
  }
  if (pos_ + n > in_.size()) {
    ok_ = false;
    std::memset(p, 0, n);
    return;
  }
  std::memcpy(p, in_.data() + pos_, n);
  pos_ += n;
}

void RecordIo::Name(std::string& s, size_t capacity) {
  uint8_t field[256] = {};
  if (!Reading()) {
    std::string cut = s.substr(0, text::CharBoundaryAtOrBefore(s, capacity));
    field[0] = static_cast<uint8_t>(cut.size());
    std::memcpy(field + 1, cut.data(), cut.size());
    Raw(field, capacity + 1);
    return;
  }
  Raw(field, capacity + 1);
  if (field[0] > capacity) {
    ok_ = false;
    s.clear();
    return;
  }
  s.assign(reinterpret_cast<const char*>(field + 1), field[0]);
}

std::string RecordName(std::string_view name) {
  return std::string(name.substr(0, text::CharBoundaryAtOrBefore(name, 127)));
}

void Serialize(RecordIo& io, EffectRecord& r) {
  io.Name(r.name, 127);
  io.Field(r.volume);
  io.Field(r.state);
  io.Field(r.group);
  io.Field(r.reserved);
  io.Field(r.transient);
}

void Serialize(RecordIo& io, StreamRecord& r) {
  io.Name(r.name, 127);
  io.Field(r.volume);
  io.Field(r.fadeMs);
  io.Field(r.threshold);
  io.Field(r.seekMs);
  io.Field(r.state);
  for (float& b : r.bands) io.Field(b);
  io.Field(r.group);
  io.Field(r.extra);
  io.Field(r.position);
  io.Raw(r.unused.data(), r.unused.size());
}

}  // namespace kel
