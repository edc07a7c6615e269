// Helpers for the value, variable and evaluator tests: an error log in
// memory with its messages as UTF-8 without the "[ERROR]:" prefix, and a
// recording stand-in for the object services.
#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "script/error_log.h"
#include "script/value_object_hooks.h"
#include "text/cp932.h"

namespace kel::test {

// The messages logged so far, as UTF-8 without "[ERROR]:"; the log is
// emptied and its flag cleared.
inline std::vector<std::string> TakeMessages(ErrorLog& log) {
  std::vector<std::string> out;
  for (const auto& line : log.Lines()) {
    std::string_view l = line;
    if (l.substr(0, 8) == "[ERROR]:") l.remove_prefix(8);
    out.push_back(text::Cp932ToUtf8(l));
  }
  log.Clear();
  log.SetFlag(false);
  return out;
}

// An error log in memory (no file) whose messages a test takes as it goes.
class TestLog : public ErrorLog {
 public:
  std::vector<std::string> Take() { return TakeMessages(*this); }
};

// Object services that log every call as "create:<type>:<var>:<name>",
// "delete:...", "save:<type>:<name>", "load:<type>:<name>"; refuse lists the
// object names whose creation or deletion fails. Each saved object writes the
// two bytes 'O' and the first letter of its name; loading reads them back.
class RecordingHooks : public ValueObjectHooks {
 public:
  bool CreateObject(std::string_view type, std::string_view var, std::string_view name) override {
    calls.push_back("create:" + std::string(type) + ":" + std::string(var) + ":" +
                    std::string(name));
    if (refuse.count(std::string(name))) return false;
    live.insert(std::string(name));
    return true;
  }
  bool DeleteObject(std::string_view type, std::string_view var, std::string_view name) override {
    calls.push_back("delete:" + std::string(type) + ":" + std::string(var) + ":" +
                    std::string(name));
    return live.erase(std::string(name)) > 0;
  }
  void SaveObject(RecordWriter& out, std::string_view type, std::string_view name) override {
    calls.push_back("save:" + std::string(type) + ":" + std::string(name));
    if (!live.count(std::string(name))) return;
    out.Bytes("O", 1);
    out.Bytes(name.data(), name.empty() ? 0 : 1);
  }
  bool LoadObject(RecordReader& in, std::string_view type, std::string_view name) override {
    calls.push_back("load:" + std::string(type) + ":" + std::string(name));
    char b[2] = {};
    in.Bytes(b, 2);
    if (!in.Ok() || b[0] != 'O') return false;
    live.insert(std::string(name));
    return true;
  }

  std::vector<std::string> calls;
  std::set<std::string> refuse;
  std::set<std::string> live;
};

}  // namespace kel::test
