// Loading a saved variable table from arbitrary bytes. Whatever loads must
// save and load again to the same bytes; nothing may be read past the input.
// Object services are stood in for by ones that read a length-prefixed state.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "script/variable_table.h"
#include "storage/memory_stream.h"

namespace {

class FuzzHooks : public kel::ValueObjectHooks {
 public:
  bool CreateObject(std::string_view, std::string_view, std::string_view name) override {
    return live.insert(std::string(name)).second;
  }
  bool DeleteObject(std::string_view, std::string_view, std::string_view name) override {
    return live.erase(std::string(name)) > 0;
  }
  void SaveObject(kel::RecordWriter& out, std::string_view, std::string_view name) override {
    auto it = state.find(std::string(name));
    std::string bytes = it == state.end() ? std::string() : it->second;
    out.Count(static_cast<uint8_t>(bytes.size()), 1, 255);
    out.Bytes(bytes.data(), bytes.size());
  }
  bool LoadObject(kel::RecordReader& in, std::string_view, std::string_view name) override {
    uint8_t n = 0;
    in.Count(n, 1, 255);
    std::string bytes(n, '\0');
    in.Bytes(bytes.data(), bytes.size());
    if (!in.Ok()) return false;
    if (live.insert(std::string(name)).second) state[std::string(name)] = bytes;
    return true;
  }
  std::set<std::string> live;
  std::map<std::string, std::string> state;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzHooks hooks;
  std::string first;
  {
    kel::TValue table;
    table.SetObjectHooks(&hooks);
    kel::MemoryStream in(std::vector<uint8_t>(data, data + size));
    if (!table.LoadFromStream(in)) {
      table.Clear();
      return 0;
    }
    kel::MemoryStream out;
    table.SaveToStream(out);
    first.assign(out.View());
    table.Clear();
  }
  FuzzHooks again;
  kel::TValue table;
  table.SetObjectHooks(&again);
  kel::MemoryStream in(first);
  if (!table.LoadFromStream(in) || in.Remaining() != 0) std::abort();
  kel::MemoryStream out;
  table.SaveToStream(out);
  if (out.View() != first) std::abort();
  table.Clear();
  return 0;
}
