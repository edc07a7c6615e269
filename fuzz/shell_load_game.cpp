// Fuzz target: arbitrary bytes as the game-state stream of a save slot. The
// bytes are put in a whole slot (packed, scrambled and sealed as the engine
// saves one, so that the sections are reached past the checksum) and loaded
// into a running headless game of two scripts and a picture, the way the dat
// object and the quick load do it. A slot that fails leaves the game exactly
// as it was; a slot that loads runs on for a few steps, and what the game
// then saves loads back. Nothing may crash, hang, or touch memory outside its
// records, whatever the stream holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/png_encode.h"
#include "script/game_state.h"
#include "script/interpreter.h"
#include "shell/engine_context.h"
#include "shell/headless_run.h"
#include "storage/codec_constants.h"
#include "storage/save_data.h"

namespace {

namespace fs = std::filesystem;

void Put(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Counts in a subroutine's loop that waits between its rounds (a run stack
// of a subroutine and a loop, locals, an object, a picture shown).
constexpr std::string_view kStartup =
    "@@TOP\r\n\\gvar,int,n,seen(8)\r\n\\gvar,str,trail\r\n\\gvar,file,f\r\n"
    "\\gvar,img,pic\r\n\\svar,int,plays\r\n\\cal,plays=plays+1\r\n\\scp,f\r\n"
    "\\l,\"data.txt\"\r\n\\scp,pic\r\n\\l,\"bg\\pic.png\"\r\n\\e\r\n\\scp,math,f\r\n"
    "\\sub,@@work,self,7\r\n\\sub,@@sub,\"sub.s\"\r\n\\jmp,@@end\r\n@@work\r\n"
    "\\var,int,k\r\n\\for,k=0,k<ParamInt(0),k++\r\n\\cal,n=n+1,seen(k)=n,trail=trail+\"k\"\r\n"
    "\\wait,50\r\n\\next\r\n\\ret\r\n@@end\r\n";

// A game with labels to return to, a subroutine in a second script and a
// picture, started once; its folder is in memory (/dev/shm) where there is
// one, since every load writes the system data file.
class Game {
 public:
  Game() {
    std::error_code ec;
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    folder_ = base / ("kel-fuzz-load-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "game" / "bg", ec);
    Put(folder_ / "game" / "Startup.s", kStartup);
    Put(folder_ / "game" / "sub.s", "@@sub\r\n\\cal,n=n+3\r\n\\ret\r\n@@other\r\n\\cal,n=0\r\n");
    Put(folder_ / "game" / "data.txt", "a=1\r\n");
    const uint32_t px[4] = {0xFF000000u, 0x80FF0000u, 0xFF00FF00u, 0x000000FFu};
    const std::vector<uint8_t> png = kel::EncodePngPixels(2, 2, px, true);
    Put(folder_ / "game" / "bg" / "pic.png",
        {reinterpret_cast<const char*>(png.data()), png.size()});
    kel::RunOptions o;
    o.gameDir = folder_ / "game";
    o.saveDir = folder_ / "SaveData";
    o.headless = true;
    o.looseScripts = true;
    o.keepPlayerFiles = true;
    session_ = std::make_unique<kel::GameSession>(o, machine_.Platform(), err_);
    if (!session_->Start()) __builtin_trap();
    clean_ = State();
  }
  ~Game() {
    session_.reset();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  void Try(const uint8_t* data, size_t size) {
    kel::TKelSaveData slot(kel::codec::kDefaultCodeKey);
    slot.SetHeader("fuzz", "", "", "", "", 0.0);
    slot.SetState(std::vector<uint8_t>(data, data + size));
    kel::MemoryStream file;
    if (!slot.SaveToStream(file, true, true)) return;
    Put(folder_ / "SaveData" / "fuzz.svd",
        {reinterpret_cast<const char*>(file.Bytes().data()), file.Bytes().size()});

    kel::TKelScript& script = session_->script();
    const std::vector<uint8_t> before = State();
    std::string why;
    if (!session_->LoadGameFrom("fuzz.svd", &why)) {
      if (State() != before) __builtin_trap();
    } else {
      for (int step = 0; step < 4 && !script.ErrorFlag(); ++step) script.Step(25, true);
      // Whatever the game became, what it saves now loads back.
      kel::MemoryStream again(State());
      if (!kel::LoadGameState(script, again, {}, nullptr)) __builtin_trap();
    }
    kel::MemoryStream clean(clean_);
    if (!kel::LoadGameState(script, clean, {}, nullptr)) __builtin_trap();
    session_->context().script.log.Clear();
    session_->context().script.log.SetFlag(false);
  }

  std::vector<uint8_t> State() {
    kel::MemoryStream out;
    kel::SaveGameState(session_->script(), out);
    return out.Buffer();
  }
  kel::GameSession& Session() { return *session_; }
  const fs::path& Folder() const { return folder_; }

 private:
  fs::path folder_;
  kel::HeadlessMachine machine_;
  std::ostringstream err_;
  std::unique_ptr<kel::GameSession> session_;
  std::vector<uint8_t> clean_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Game game;
  game.Try(data, size);
  return 0;
}
