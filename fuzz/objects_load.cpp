// Loading a saved variable table whose object variables carry the objects'
// own save records, through the real object library. Nothing may be read past
// the input; a table that loads saves and loads again to the same bytes; no
// object is left that no owning object variable names (an element may lack
// its object: damaged data can name one object twice), and clearing the
// table frees every object.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "objects/kel_objects.h"
#include "platform/disk_file_system.h"
#include "script/variable_table.h"
#include "storage/game_files.h"
#include "storage/memory_stream.h"

namespace {

// A layer whose saved block is one length byte and that many bytes.
class RecordLayer final : public kel::ObjectLayer {
 public:
  void SaveState(kel::RecordWriter& out) const override {
    out.Count(static_cast<uint8_t>(bytes.size()), 1, 255);
    out.Bytes(bytes.data(), bytes.size());
  }
  bool LoadState(kel::RecordReader& in) override {
    uint8_t n = 0;
    in.Count(n, 1, 255);
    std::string read(n, '\0');
    in.Bytes(read.data(), read.size());
    if (!in.Ok()) return false;
    bytes = std::move(read);
    return true;
  }
  std::string bytes;
};

class RecordLayers final : public kel::ObjectLayerFactory {
 public:
  std::unique_ptr<kel::ObjectLayer> MakeLayer(uint8_t) override {
    return std::make_unique<RecordLayer>();
  }
};

void CheckNoStrayObjects(kel::TKelObjects& objects, const kel::TValue& table) {
  std::set<std::string> named;
  for (int i = 0; i < table.Count(); ++i) {
    auto* a = dynamic_cast<const kel::TValueArrayObject*>(table.Data(i).array.get());
    if (!a || a->NonOwning) continue;
    for (const auto& n : a->Values()) named.insert(n);
  }
  for (int i = 0; i < objects.Manager().Count(); ++i)
    if (!named.count(objects.Manager().At(i)->Name)) std::abort();
}

// Loads bytes into a fresh table; answers whether it loaded, and its saved
// form in out.
bool LoadAndSave(std::string_view bytes, std::string& out) {
  RecordLayers layers;
  // File objects reload their files by name: nothing is mounted, so nothing
  // resolves.
  kel::platform::DiskFileSystem disk;
  kel::GameFiles files(disk);
  kel::ObjectEnvironment env{&layers};
  env.Files = &files;
  kel::TKelObjects objects(env);
  kel::TValue table;
  table.ErrorsOn = 0;
  table.SetObjectHooks(objects.ObjectHooks());
  kel::MemoryStream in(bytes);
  const bool ok = table.LoadFromStream(in);
  if (in.Position() > bytes.size()) std::abort();
  CheckNoStrayObjects(objects, table);
  if (ok) {
    kel::MemoryStream saved;
    table.SaveToStream(saved);
    out.assign(saved.View());
  }
  table.Clear();
  if (objects.Manager().Count() != 0) std::abort();
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string first;
  if (!LoadAndSave(std::string_view(reinterpret_cast<const char*>(data), size), first)) return 0;
  std::string second;
  if (!LoadAndSave(first, second) || second != first) std::abort();
  return 0;
}
