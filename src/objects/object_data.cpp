/*
 * Implements the script objects as thin shells: the base class gives neutral answers, layer
 * objects forward each pass to the layer they own, sound objects turn their name into a channel
 * number, and file objects keep a text file. Saving and loading must consume the same data in the
 * same order, since the objects add no length or marker of their own. Swapping exchanges contents
 * while names stay in place, so a script's name then refers to the other content.
 */
#include "objects/object_data.h"

#include "script/text_utils.h"
#include "script/value_text.h"
#include "text/cp932.h"

namespace kel {

// Further pieces are cut off before conversion: "snd,3,5" gives 3.
int ChannelOfName(std::string_view name) {
  const size_t comma = name.find(',');
  if (comma == std::string_view::npos) return 0;
  std::string_view piece = name.substr(comma + 1);
  piece = piece.substr(0, piece.find(','));
  return IntOfText(piece, 0);
}

// ---- TKelObjectDataCustom ----

TKelObjectDataCustom::TKelObjectDataCustom(std::string name, uint8_t kind)
    : Name(std::move(name)), Kind(kind), Group(GroupOfKind(kind)), NameHash(NameHashNoCase(Name)) {}

void TKelObjectDataCustom::Reset() {
  OffsetX = 0;
  OffsetY = 0;
}
std::string TKelObjectDataCustom::Describe() const { return {}; }
// Writes nothing, and LoadState below accordingly reads nothing, reporting only whether the reader
// is still good.
bool TKelObjectDataCustom::SaveState(RecordWriter&) const { return true; }
bool TKelObjectDataCustom::LoadState(RecordReader& in) { return in.Ok(); }
void TKelObjectDataCustom::Update(int32_t, int32_t) {}
void TKelObjectDataCustom::Draw(int32_t, bool) {}
void TKelObjectDataCustom::MouseMove(int32_t, int32_t, int32_t) {}
bool TKelObjectDataCustom::HitTest(int32_t, int32_t&, int32_t&) { return false; }
void TKelObjectDataCustom::ApplySkipState() {}
void TKelObjectDataCustom::RecordSkipState() {}
bool TKelObjectDataCustom::SwapContent(TKelObjectDataCustom&) { return false; }

// ---- Layer objects ----

TKelLayerObject::TKelLayerObject(std::string name, uint8_t kind, std::unique_ptr<ObjectLayer> layer)
    : TKelObjectDataCustom(std::move(name), kind), Layer(std::move(layer)) {}

void TKelLayerObject::Reset() {
  // The base call clears the camera offsets, which the layer does not hold.
  TKelObjectDataCustom::Reset();
  if (Layer) Layer->Reset();
}

std::string TKelLayerObject::Describe() const { return Layer ? Layer->Describe() : std::string(); }

bool TKelLayerObject::SaveState(RecordWriter& out) const {
  // Without a layer nothing is written and LoadState reads nothing, so a record must be loaded
  // into an object that has a layer exactly when the saved one did.
  if (Layer) Layer->SaveState(out);
  return true;
}

bool TKelLayerObject::LoadState(RecordReader& in) {
  // The layer's own answer and the reader's state must both be good.
  return Layer ? Layer->LoadState(in) && in.Ok() : in.Ok();
}

void TKelLayerObject::Update(int32_t inputMask, int32_t elapsed) {
  if (Layer) Layer->Update(inputMask, elapsed);
}

void TKelLayerObject::Draw(int32_t outputMask, bool drawOverlays) {
  if (!Layer) return;
  // Depth is asked on each draw, so a layer moved across 1000 changes group at once: 999 scrolls
  // with the camera offset, 1000 ignores it.
  const bool overlay = Layer->Depth() >= kOverlayDepth;
  if (overlay && !drawOverlays) return;
  if (overlay)
    Layer->Draw(outputMask, 0, 0);
  else
    Layer->Draw(outputMask, OffsetX, OffsetY);
}

void TKelLayerObject::MouseMove(int32_t inputMask, int32_t x, int32_t y) {
  if (Layer) Layer->MouseMove(inputMask, x, y);
}

void TKelLayerObject::ApplySkipState() {
  if (Layer) Layer->ApplyDeferred();
}

void TKelLayerObject::RecordSkipState() {
  if (Layer) Layer->RecordDeferred();
}

bool TKelLayerObject::SwapContent(TKelObjectDataCustom& other) {
  auto* o = dynamic_cast<TKelLayerObject*>(&other);
  // The cast alone would let an image trade layers with a button; equal kinds keep each layer
  // under the lookups and commands that expect it.
  if (!o || o->Kind != Kind) return false;
  std::swap(Layer, o->Layer);
  return true;
}

bool TKelObjectDataMessage::HitTest(int32_t inputMask, int32_t& x, int32_t& y) {
  // Message and button objects forward the test; images keep the base answer of false and are not
  // hit.
  return Layer && Layer->HitTest(inputMask, x, y);
}

bool TKelObjectDataButton::HitTest(int32_t inputMask, int32_t& x, int32_t& y) {
  return Layer && Layer->HitTest(inputMask, x, y);
}

// ---- Sound objects ----

ObjectSoundChannels& NoSoundChannels() {
  // One instance can serve all silent sound objects, and being static it outlives the references
  // they keep.
  static ObjectSoundChannels none;  // stateless: every operation is neutral
  return none;
}

TKelObjectDataSoundBase::TKelObjectDataSoundBase(std::string name, uint8_t kind,
                                                 ObjectSoundChannels* channels)
    : TKelObjectDataCustom(std::move(name), kind),
      Channels(channels ? *channels : NoSoundChannels()) {}

std::string TKelObjectDataSoundBase::Describe() const {
  // The channel is worked out from the name on each call, not stored.
  return Channels.Describe(ChannelOfName(Name));
}

// Objects of one kind stand for channels of one family.
bool TKelObjectDataSoundBase::SwapContent(TKelObjectDataCustom& other) {
  // Equal kinds are required because both numbers are given to this object's own family.
  if (other.Kind != Kind) return false;
  return Channels.Swap(ChannelOfName(Name), ChannelOfName(other.Name));
}

// ---- File objects ----

TKelObjectDataFile::TKelObjectDataFile(std::string name, GameFiles* files)
    : TKelObjectDataCustom(std::move(name), kKindFile),
      File(std::make_unique<TFileIOLib>()),
      files_(files) {}

void TKelObjectDataFile::Reset() {
  TKelObjectDataCustom::Reset();
  File->Clear();
}

std::string TKelObjectDataFile::Describe() const { return "file(" + File->FileName() + ")"; }

namespace {

// A file object's record: the name of its file (empty when none).
struct FileObjectRecord {
  std::string fileName;
};

template <typename Io, RecordOf<FileObjectRecord> R>
void Sync(Io& io, R& r) {
  // The one description of the record's layout, used for writing and reading alike, so a field
  // added here changes both directions together.
  io.Str16(r.fileName);
}

}  // namespace

bool TKelObjectDataFile::SaveState(RecordWriter& out) const {
  const FileObjectRecord r{File->FileName()};
  Sync(out, r);
  return true;
}

bool TKelObjectDataFile::LoadState(RecordReader& in) {
  FileObjectRecord r;
  Sync(in, r);
  // Checked before Clear, so an unreadable record leaves the current file in place.
  if (!in.Ok()) return false;
  File->Clear();
  // A file that no longer reads leaves the object empty; the game still loads.
  if (!r.fileName.empty() && files_) File->Load(*files_, r.fileName);
  return true;
}

bool TKelObjectDataFile::SwapContent(TKelObjectDataCustom& other) {
  // The class is final, so a successful cast already proves the same kind.
  auto* o = dynamic_cast<TKelObjectDataFile*>(&other);
  if (!o) return false;
  std::swap(File, o->File);
  return true;
}

// ---- Factory ----

std::unique_ptr<TKelObjectDataCustom> CreateKelObject(std::string_view typeName,
                                                      std::string objectName,
                                                      const ObjectEnvironment& env) {
  const ObjectKindRow* row = KindRowOfTypeName(typeName);
  // The row for the type name decides which class is made.
  return row ? row->Make(std::move(objectName), env) : nullptr;
}

}  // namespace kel
