/*
 * Turns one file into a Dump and prints it as plain text or as one JSON object. RunSaveDump reads
 * the bytes, settles which of the two kinds they are and which key decodes them, then hands them
 * to DumpSlot or DumpSystemData, and Print shows the result. Both readers fill the Dump as they go
 * and stop at the first damage with its error set, so whatever was read before that point is still
 * shown. A slot needs a started Inspector, because its state is loaded into a real engine; system
 * data needs one just to learn a game's key.
 */
#include "shell/save_dump.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/image_decode.h"
#include "graphics/png_encode.h"
#include "script/calculation.h"
#include "script/error_log.h"
#include "script/game_state.h"
#include "script/interpreter.h"
#include "shell/engine_context.h"
#include "shell/headless_run.h"
#include "storage/codec_constants.h"
#include "storage/hash_table.h"
#include "storage/save_data.h"
#include "storage/seal.h"
#include "storage/storage_error.h"
#include "storage/system_data_file.h"
#include "text/cp932.h"

namespace kel {

namespace {

namespace fs = std::filesystem;
// The distance between a payload offset and a file offset: payload offset 1028 is file offset
// 1040.
constexpr size_t kSealBytes = 12;

// ---- What is shown ----

struct Field {
  std::string name;
  std::string value;  // UTF-8
  // When set, value goes into the JSON bare, without quotes or escaping.
  bool number = false;
};

// For a slot, offset counts within the slot's State() bytes, not within the file.
struct Section {
  std::string name;
  size_t offset = 0;
  size_t size = 0;
};

struct Dump {
  std::string kind;  // "save slot" or "system data"
  std::vector<Field> fields;
  std::vector<Section> sections;
  std::vector<std::string> variables;  // UTF-8 lines
  // For each log its name, then its keys with their values, in the order the table yields them.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, int64_t>>>> logs;
  std::string error;  // empty: whole
};

std::string Utf8(std::string_view cp932) { return text::Cp932ToUtf8(cp932); }

std::string Json(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// "YYYY-MM-DD hh:mm:ss" of days since 30 December 1899.
std::string DateText(double days) {
  // By the arithmetic below, the two limits are 0001-01-01 and 9999-12-31. Infinities and NaN are
  // turned away here too, before the casts to integers.
  if (!std::isfinite(days) || days < -693593 || days > 2958465) return "(not a date)";
  double whole = std::floor(days);
  int64_t seconds = std::llround((days - whole) * 86400.0);
  // Rounding to the nearest second can fill the day: a fraction of 0.999999 gives 86399.9, which
  // rounds to 86400. The carry makes that 00:00:00 of the next day rather than 24:00:00.
  if (seconds >= 86400) {
    whole += 1;
    seconds -= 86400;
  }
  // Days since 1 March of year 0 (the civil calendar's usual reckoning).
  int64_t z = static_cast<int64_t>(whole) - 25569 + 719468;
  // 400 years are 146097 days, so the date is found within one such era. For days = 45292, z is
  // 739191, era 5, doe 8706, yoe 23 and doy 306; that leads to mp 10, d 1, m 1 and y 2024, which
  // is 2024-01-01.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  // Months are counted from March, which puts the leap day at the end of the counted year. January
  // and February (mp 10 and 11) therefore belong to the next calendar year, hence the 1 added to
  // y.
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char buf[128];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld",
                static_cast<long long>(y), static_cast<long long>(m), static_cast<long long>(d),
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return buf;
}

// Damage in the seal has no payload offset, so it is placed at the start of the file; other damage
// is given both ways.
std::string Where(const SaveDataError& e) {
  if (e.seal) return e.what + " (the seal, file offset 0)";
  return e.what + " (payload offset " + std::to_string(e.offset) + ", file offset " +
         std::to_string(e.offset + kSealBytes) + ")";
}

// Shows a whole Dump and a damaged one alike: parts that were not reached are simply empty, and
// the error appears when there is one.
void Print(const Dump& d, const fs::path& file, bool json, std::ostream& out) {
  if (json) {
    out << "{\"file\": " << Json(file.string()) << ", \"kind\": " << Json(d.kind);
    // The fields become members of the outermost object, beside "file", "kind", "sections" and
    // "variables", so a new field must not take one of those names.
    for (const Field& f : d.fields)
      out << ", " << Json(f.name) << ": " << (f.number ? f.value : Json(f.value));
    out << ", \"sections\": [";
    for (size_t i = 0; i < d.sections.size(); ++i)
      out << (i ? ", " : "") << "{\"name\": " << Json(d.sections[i].name)
          << ", \"offset\": " << d.sections[i].offset << ", \"size\": " << d.sections[i].size
          << "}";
    out << "], \"variables\": [";
    for (size_t i = 0; i < d.variables.size(); ++i) out << (i ? ", " : "") << Json(d.variables[i]);
    out << "]";
    for (const auto& [name, entries] : d.logs) {
      out << ", " << Json(name) << ": {";
      for (size_t i = 0; i < entries.size(); ++i)
        out << (i ? ", " : "") << Json(entries[i].first) << ": " << entries[i].second;
      out << "}";
    }
    if (!d.error.empty()) out << ", \"error\": " << Json(d.error);
    out << "}\n";
    return;
  }
  out << file.string() << ": " << d.kind << "\n";
  for (const Field& f : d.fields) {
    std::string name = f.name;
    // Underscores turn into spaces in the text form alone; the JSON keeps the names as keys.
    for (char& c : name)
      if (c == '_') c = ' ';
    out << "  " << name << ": " << f.value << "\n";
  }
  if (!d.sections.empty()) {
    out << "  sections:\n";
    for (const Section& s : d.sections)
      out << "    " << s.name << ": offset " << s.offset << ", " << s.size << " bytes\n";
  }
  if (!d.variables.empty()) {
    out << "  variables:\n";
    for (const std::string& v : d.variables) out << "    " << v << "\n";
  }
  if (!d.error.empty()) out << "  damaged: " << d.error << "\n";
  for (const auto& [name, entries] : d.logs) {
    std::string shown = name;
    for (char& c : shown)
      if (c == '_') c = ' ';
    out << "  " << shown << ": " << entries.size() << "\n";
    for (const auto& [key, value] : entries) out << "    " << key << " = " << value << "\n";
  }
}

void Add(Dump& d, std::string name, std::string value) { d.fields.push_back({name, value}); }
// Marks the value as a number, which Print then leaves unquoted in the JSON.
void AddNumber(Dump& d, std::string name, int64_t value) {
  d.fields.push_back({name, std::to_string(value), true});
}

// ---- The engine that reads the sections ----

// A headless engine of an empty game (or of the game given) with its save
// folder in a temporary folder, so that nothing of a player's is touched.
class Inspector {
 public:
  // The session goes first, since its save folder lies inside the folder removed next. The
  // error_code form of remove_all reports failure without throwing, as a destructor needs.
  ~Inspector() {
    session_.reset();
    std::error_code ec;
    if (!temp_.empty()) fs::remove_all(temp_, ec);
  }
  // Must return true before Script() or GameKey() is called, as both go through session_. On
  // failure why holds the reason, with the engine's own log when it was the engine that failed.
  bool Start(const SaveDumpOptions& o, std::string* why) {
    std::error_code ec;
    // create_directory returns false for a folder that already exists, so the next number is
    // tried, up to 100 of them. Only a folder made here ends up in temp_, which matters because
    // the destructor deletes it with everything in it.
    for (int i = 0; i < 100 && temp_.empty(); ++i) {
      const fs::path p = fs::temp_directory_path(ec) /
                         ("kel-savedump-" + std::to_string(::getpid()) + "-" + std::to_string(i));
      if (fs::create_directory(p, ec)) temp_ = p;
    }
    if (temp_.empty()) {
      *why = "no temporary folder";
      return false;
    }
    RunOptions r;
    r.headless = true;
    r.looseScripts = true;
    r.keepPlayerFiles = true;
    // Set for a given game as well, so the engine's save folder is the temporary one in both
    // cases.
    r.saveDir = temp_ / "SaveData";
    // Without a game, a folder with a one-line start script is made for the engine to start on.
    if (o.game.empty()) {
      r.gameDir = temp_ / "game";
      fs::create_directories(r.gameDir, ec);
      std::ofstream(r.gameDir / "Startup.s") << "@@TOP\r\n";
    } else {
      r.gameDir = o.game;
    }
    session_ = std::make_unique<GameSession>(r, machine_.Platform(), log_);
    if (!session_->Start()) {
      *why = "the engine to read it with did not start: " + log_.str();
      return false;
    }
    return true;
  }
  TKelScript& Script() { return session_->script(); }
  uint32_t GameKey() { return session_->context().storage.settings.active.CodeKey; }

 private:
  // Empty until Start has made the folder; the destructor removes nothing while it is empty.
  fs::path temp_;
  HeadlessMachine machine_;
  std::ostringstream log_;
  // Declared after machine_ and log_, which it is built on, so that it is also destroyed before
  // them.
  std::unique_ptr<GameSession> session_;
};

// ---- The two kinds of file ----

int DumpSlot(const std::vector<uint8_t>& bytes, uint32_t key, Inspector& engine,
             const SaveDumpOptions& o, Dump& d, std::ostream& err) {
  // Returns 2 with d.error set for damage, and 1 when the thumbnail could not be delivered as a
  // PNG; on 1 the caller prints no dump.
  d.kind = "save slot";
  TKelSaveData slot(key);
  MemoryStream in(bytes);
  SaveDataError e;
  const bool whole = slot.LoadFromStream(in, true, true, true, &e);
  AddNumber(d, "file_bytes", static_cast<int64_t>(bytes.size()));
  // A slot that failed to load still has its header shown if the first header byte is not zero, so
  // damage further on does not hide the texts and the time.
  if (slot.HeaderBytes()[0] != 0 || whole) {
    const TSaveHeader& h = slot.Header();
    Add(d, "magic", std::string(kSaveMagic));
    AddNumber(d, "scrambled", h.scrambled ? 1 : 0);
    AddNumber(d, "packed", h.packed ? 1 : 0);
    char days[64];
    std::snprintf(days, sizeof days, "%.6f", h.time);
    // Pushed directly because AddNumber takes integers and the time has a fraction. Six decimals
    // of a day are steps of about 0.09 seconds.
    d.fields.push_back({"time", days, true});
    Add(d, "time_text", DateText(h.time));
    for (int i = 0; i < 4; ++i) Add(d, "text_" + std::to_string(i + 1), Utf8(h.texts[i]));
    Add(d, "newest_message", Utf8(h.logText));
  }
  if (!whole) {
    d.error = Where(e);
    return 2;
  }
  // The thumbnail: a bitmap of its own; its size, and on request as a PNG.
  const std::vector<uint8_t>& bmp = slot.Thumbnail();
  AddNumber(d, "thumbnail_bytes", static_cast<int64_t>(bmp.size()));
  // An empty thumbnail is not damage; it is a failure only when a PNG of it was asked for.
  if (!bmp.empty()) {
    const DecodedImage pic = DecodeBmp(bmp);
    // Returning here leaves the state unread, so such a dump has no sections and no variables.
    if (!pic.ok()) {
      d.error = "thumbnail is not a bitmap: " + pic.error + " (payload offset 1028)";
      return 2;
    }
    AddNumber(d, "thumbnail_width", pic.width);
    AddNumber(d, "thumbnail_height", pic.height);
    if (!o.thumbnail.empty()) {
      const std::vector<uint8_t> png = EncodePngPixels(pic.width, pic.height, pic.pixels.data(), false);
      platform::DiskFileSystem disk;
      // An empty result from the encoder is reported in the same way as a failed write.
      if (png.empty() || !disk.WriteFileAtomic(o.thumbnail, png)) {
        err << "kel savedump: cannot write " << o.thumbnail.string() << "\n";
        return 1;
      }
    }
  } else if (!o.thumbnail.empty()) {
    err << "kel savedump: the slot has no thumbnail\n";
    return 1;
  }
  AddNumber(d, "state_offset", static_cast<int64_t>(slot.StoredStateOffset()));
  AddNumber(d, "state_stored_bytes", static_cast<int64_t>(slot.StoredStateSize()));
  AddNumber(d, "state_bytes", static_cast<int64_t>(slot.State().size()));
  // The sections, read as a load reads them (without moving the engine to
  // the saved script).
  MemoryStream state(slot.State());
  std::vector<GameStateSectionSpan> spans;
  std::string error;
  const bool read = LoadGameState(engine.Script(), state, {.restorePosition = false}, &error, &spans);
  // Runs before the outcome of the load is looked at, so the sections recorded up to a failure are
  // still listed.
  for (const GameStateSectionSpan& s : spans) {
    d.sections.push_back({s.name, s.offset, s.size});
    // Where the game stands: the reader's script, label and line offset.
    if (std::string_view(s.name) == "reader" && s.offset < slot.State().size()) {
      // The copy runs from the section's start to the end of the state, not just over the
      // section's own size. The offset check above keeps the start iterator inside the vector. If
      // no position can be read, the field is left out and the dump goes on.
      MemoryStream block(std::vector<uint8_t>(slot.State().begin() + static_cast<long>(s.offset),
                                              slot.State().end()));
      std::string script, label;
      int32_t offset = 0;
      if (TKelReader::ReadSavedPosition(block, script, label, offset))
        Add(d, "position", Utf8(script) + " " + Utf8(label) + " +" + std::to_string(offset));
    }
  }
  if (!read) {
    d.error = "state damaged: " + error;
    return 2;
  }
  // The load above put the saved variables into the engine's script, so they are listed from
  // there.
  std::istringstream lines(DumpVariables(engine.Script().Calc()));
  // rfind with position 0 tests the start of the line alone: lines beginning with "s:" are
  // dropped, while the same letters further along do not matter.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("s:", 0) != 0) d.variables.push_back(Utf8(line));
  return 0;
}

// Needs no engine: the variables are loaded into a calculation object of its own. Returns 0, or 2
// with d.error set.
int DumpSystemData(const std::vector<uint8_t>& bytes, uint32_t key, Dump& d) {
  d.kind = "system data";
  AddNumber(d, "file_bytes", static_cast<int64_t>(bytes.size()));
  SystemDataImage image;
  SaveDataError e;
  if (!DecodeSystemData(bytes, key, image, &e)) {
    d.error = Where(e);
    return 2;
  }
  // Each size shown is 4 more than the block's: a log of 100 bytes is listed as 104. The variables
  // count here with their stored size, while system_variable_bytes gives the size of the decoded
  // block.
  d.sections = {{"system variables", image.variablesAt, image.storedVariablesSize + 4},
                {"files seen", image.viewLogAt, image.viewLog.size() + 4},
                {"lines read", image.readLogAt, image.readLog.size() + 4}};
  AddNumber(d, "system_variable_bytes", static_cast<int64_t>(image.variables.size()));
  ErrorLog log;
  TKelCalculation calc(log);
  MemoryStream vars(image.variables);
  // Bytes left over after a successful read count as damage too.
  if (!calc.SystemVars.LoadFromStream(vars) || vars.Remaining() != 0) {
    d.error = "the system variables are damaged (payload offset " +
              std::to_string(image.variablesAt) + ")";
    return 2;
  }
  std::istringstream lines(DumpVariables(calc));
  for (std::string line; std::getline(lines, line);) d.variables.push_back(Utf8(line));
  // Each entry is the log's name, its block and the block's payload offset for the error text. The
  // pointers refer to image, which outlives the loop.
  const std::pair<const char*, std::pair<const std::vector<uint8_t>*, size_t>> logs[] = {
      {"files_seen", {&image.viewLog, image.viewLogAt}},
      {"lines_read", {&image.readLog, image.readLogAt}}};
  for (const auto& [name, block] : logs) {
    THashTable table(256);
    MemoryStream s(*block.first);
    try {
      // A false result is turned into the exception the table's reader may throw itself, so one
      // handler names both. If the second log fails, the first is already in d.logs and is still
      // printed.
      if (!table.LoadFromStream(&s)) throw StorageError("not readable");
    } catch (const StorageError& x) {
      d.error = std::string(name) + " log damaged: " + Utf8(x.what()) + " (payload offset " +
                std::to_string(block.second) + ")";
      return 2;
    }
    std::vector<std::pair<std::string, int64_t>> entries;
    // The number passed by ForEach is ignored; the value is fetched by key as a 32-bit integer.
    table.ForEach([&](const std::string& k, int64_t) {
      int32_t v = 0;
      table.Get(k, &v, sizeof v);
      entries.emplace_back(Utf8(k), v);
    });
    d.logs.emplace_back(name, std::move(entries));
  }
  return 0;
}

// Compares the file name without its folder and without regard to case, and accepts the backup's
// name as well.
bool IsSystemDataName(const fs::path& file) {
  const std::string name = file.filename().string();
  return text::EqualsNoCase(name, kSystemDataFile) || text::EqualsNoCase(name, kSystemDataBackup);
}

}  // namespace

int RunSaveDump(const SaveDumpOptions& o, std::ostream& out, std::ostream& err) {
  platform::DiskFileSystem disk;
  std::vector<uint8_t> bytes;
  if (!disk.ReadFile(o.file, bytes)) {
    err << "kel savedump: cannot read " << o.file.string() << "\n";
    return 2;
  }
  // Which kind: a slot's payload begins with its magic; a file named as the
  // system data file, or one whose payload is not a slot's but reads as
  // system data, is a system data file.
  bool slot = !IsSystemDataName(o.file);
  if (slot) {
    MemoryStream in(bytes);
    auto payload = UnsealStream(in);
    SystemDataImage probe;
    // A file that cannot be unsealed, or that decodes as neither kind, stays a slot, so its damage
    // is reported as a slot's. The probe uses the given key or the default, since no engine has
    // been started yet to supply a game's. Its image is thrown away and the file decoded again
    // below.
    if (payload && payload->View().substr(0, kSaveMagic.size()) != kSaveMagic &&
        DecodeSystemData(bytes, o.key.value_or(codec::kDefaultCodeKey), probe))
      slot = false;
  }
  Dump d;
  int status = 0;
  if (slot) {
    Inspector engine;
    std::string why;
    if (!engine.Start(o, &why)) {
      err << "kel savedump: " << why << "\n";
      return 2;
    }
    // A key given outright wins, then the game's; the default serves when neither was given. The
    // engine is needed in any case, to read the sections.
    const uint32_t key = o.key ? *o.key : o.game.empty() ? codec::kDefaultCodeKey : engine.GameKey();
    status = DumpSlot(bytes, key, engine, o, d, err);
    if (status == 1) return 1;
  } else {
    uint32_t key = o.key.value_or(codec::kDefaultCodeKey);
    // The engine is started for its key alone, and its temporary folder is gone again when this
    // block ends.
    if (!o.key && !o.game.empty()) {
      Inspector engine;
      std::string why;
      if (!engine.Start(o, &why)) {
        err << "kel savedump: " << why << "\n";
        return 2;
      }
      key = engine.GameKey();
    }
    status = DumpSystemData(bytes, key, d);
  }
  // Reached with status 2 as well, so a damaged file still shows what could be read.
  Print(d, o.file, o.json, out);
  if (!d.error.empty()) err << o.file.string() << ": damaged: " << d.error << "\n";
  return status;
}

void RegisterSaveDumpCommand(CLI::App& app, std::function<int()>& action) {
  // The parser keeps references to these fields and fills them after this function has returned.
  // Shared ownership, through the captures below, keeps them alive until the command runs.
  auto o = std::make_shared<SaveDumpOptions>();
  auto key = std::make_shared<std::string>();
  auto* cmd = app.add_subcommand(
      "savedump", "a save slot or system data file, section by section (damage named)");
  cmd->add_option("FILE", o->file, "the .svd slot or SystemData.dat")->required();
  cmd->add_flag("--json", o->json, "as one JSON object");
  cmd->add_option("--thumbnail", o->thumbnail, "write the slot's thumbnail as a PNG file");
  cmd->add_option("--game", o->game, "read it as this game does (its CodeKey and files)");
  cmd->add_option("--key", *key, "the game's CodeKey (decimal or 0x hexadecimal)");
  // action is captured by reference, so the caller's variable must still exist when the command
  // line is parsed.
  cmd->callback([&action, o, key] {
    if (!key->empty()) {
      size_t used = 0;
      unsigned long v = 0;
      try {
        v = std::stoul(*key, &used, 0);
      } catch (const std::exception&) {
        used = 0;
      }
      // The whole text must be used up: "12ab" stops after 2 of 4 characters and is refused. A
      // failed conversion leaves used at 0, which never equals the length of a text that is not
      // empty.
      if (used != key->size()) throw CLI::ValidationError("--key", "not a number: " + *key);
      // Only the low 24 bits are kept: 0x1234567 becomes 0x234567.
      o->key = static_cast<uint32_t>(v) & 0xFFFFFFu;
    }
    // Parsing just stores the work; the dump runs when the caller invokes action.
    action = [o] { return RunSaveDump(*o, std::cout, std::cerr); };
  });
}

}  // namespace kel
