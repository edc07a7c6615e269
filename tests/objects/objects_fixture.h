// Stand-ins for what the object library is given (layers, sound channels),
// and an interpreter running with the object library.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "objects/kel_objects.h"
#include "objects/object_environment.h"
#include "platform/disk_file_system.h"
#include "script/interpreter.h"
#include "fixtures/temp_dir.h"
#include "script/value_fixture.h"

namespace kel::test {

// A layer that records what it is asked to do.
class FakeLayer : public ObjectLayer {
 public:
  explicit FakeLayer(int id) : id(id) {}
  void Reset() override { ++resets; }
  std::string Describe() const override { return "layer" + std::to_string(id); }
  void SaveState(RecordWriter& out) const override { out.Field(static_cast<int32_t>(id)); }
  bool LoadState(RecordReader& in) override {
    int32_t v = 0;
    in.Field(v);
    if (!in.Ok()) return false;
    loadedId = v;
    return true;
  }
  void Update(int32_t, int32_t elapsed) override {
    updated += elapsed;
    if (onUpdate) onUpdate();
  }
  float Depth() const override { return depth; }
  void Draw(int32_t, int32_t x, int32_t y) override { draws.emplace_back(x, y); }
  void MouseMove(int32_t, int32_t, int32_t) override { ++moves; }
  bool HitTest(int32_t, int32_t&, int32_t&) override { return hits; }
  void ApplyDeferred() override { ++applied; }
  void RecordDeferred() override {}

  int id;
  float depth = 0;
  bool hits = false;
  int resets = 0, moves = 0, applied = 0;
  int32_t updated = 0;
  int32_t loadedId = -1;
  std::vector<std::pair<int32_t, int32_t>> draws;
  std::function<void()> onUpdate;
};

class FakeLayerFactory : public ObjectLayerFactory {
 public:
  std::unique_ptr<ObjectLayer> MakeLayer(uint8_t) override {
    auto l = std::make_unique<FakeLayer>(static_cast<int>(made.size()));
    made.push_back(l.get());
    return l;
  }
  std::vector<FakeLayer*> made;  // not owned; valid while the objects live
};

class FakeChannels : public ObjectSoundChannels {
 public:
  explicit FakeChannels(int count) : count(count) {}
  int Count() const override { return count; }
  bool Swap(int a, int b) override {
    if (a < 0 || b < 0 || a >= count || b >= count) return false;
    swaps.emplace_back(a, b);
    return true;
  }
  std::string Describe(int channel) const override {
    return "file(ch" + std::to_string(channel) + ")";
  }
  int count;
  std::vector<std::pair<int, int>> swaps;
};

// An interpreter with the object library installed and its predeclared
// objects made; its error log keeps its lines in memory. Its file lookup
// reads the loose files of gameFolder (none when empty).
class ObjectScript {
 public:
  explicit ObjectScript(ObjectEnvironment env = {}, const std::filesystem::path& gameFolder = {}) {
    storage.files.SetEngineFolder(gameFolder);
    env.Files = &storage.files;
    auto o = std::make_unique<TKelObjects>(env);
    objects = o.get();
    script.SetObjectManager(std::move(o));
    script.Init();
    TakeMessages(context.log);
  }
  void Run(std::string_view line) { script.ExecuteLine(line); }
  // Runs each line in turn.
  void RunAll(std::initializer_list<std::string_view> lines) {
    for (auto l : lines) Run(l);
  }
  TReturnValue Read(std::string_view reference) {
    TReturnValue v;
    script.Calc().ReadVariable(reference, script.ScopeLevel, v);
    return v;
  }
  int32_t ResultInt() { return Read("ResultInt").IntValue; }
  std::string ResultStr() { return Read("ResultStr").TextValue; }
  // Logged lines since the last call, as UTF-8 without "[ERROR]:".
  std::vector<std::string> Messages() { return TakeMessages(context.log); }

  platform::DiskFileSystem disk;
  StorageContext storage{disk};
  ScriptContext context{storage};
  TKelScript script{context};
  TKelObjects* objects = nullptr;
};

}  // namespace kel::test
