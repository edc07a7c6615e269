#include "shell/game_session.h"

#include <algorithm>
#include <ostream>

#include "audio/sound.h"
#include "audio/sound_device.h"
#include "ext/bregexp.h"
#include "ext/line_filter_plugin.h"
#include "ext/system_info.h"
#include "graphics/font_setup.h"
#include "objects/math_functions.h"
#include "objects/message_layer.h"
#include "objects/scene_members.h"
#include "objects/sound_channels.h"
#include "platform/disk_file_system.h"
#include "platform/movie_module.h"
#include "platform/random_bytes.h"
#include "platform/user_folders.h"
#include "script/error_log.h"
#include "script/interpreter.h"
#include "script/random_table.h"
#include "shell/engine_context.h"
#include "shell/engine_members.h"
#include "shell/engine_message_host.h"
#include "shell/engine_picture_host.h"
#include "shell/error_screen.h"
#include "shell/game_saves.h"
#include "shell/icon_file.h"
#include "shell/input.h"
#include "shell/joy_to_mouse.h"
#include "shell/kel_system.h"
#include "shell/kel_direct_show.h"
#include "shell/message_table.h"
#include "shell/screen_output.h"
#include "shell/script_adapter.h"
#include "shell/shell_dialogs.h"
#include "shell/splash.h"
#include "shell/text_input.h"
#include "storage/game_files.h"
#include "storage/save_folder.h"
#include "storage/system_config.h"
#include "text/cp932.h"

namespace kel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDataFolder = "GameData\\";
constexpr std::string_view kStartScript = "Startup.s";

fs::path PlayerConfigFile(const fs::path& game) {
  return game / "GameData" / "System" / "config.txt";
}

// A disk path from CP932 text (settings hold CP932).
fs::path DiskPath(std::string_view cp932) { return fs::path(text::Cp932ToUtf8(cp932)); }

std::optional<std::string> ReadDiskFile(platform::FileSystem& disk, const fs::path& file) {
  std::vector<uint8_t> bytes;
  if (!disk.ReadFile(file, bytes)) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

// Whether GameData holds any of the local packs "data0.pack" to "data15.pack".
bool AnyLocalPack(GameFiles& files, const fs::path& game) {
  for (int n = 0; n < kPackSlots; ++n)
    if (files.FileSystem().FindFile(game / "GameData", "data" + std::to_string(n) + ".pack"))
      return true;
  return false;
}

}  // namespace

GameSession::GameSession(const RunOptions& options, const SessionPlatform& platform,
                         std::ostream& err)
    : options_(options), platform_(platform), err_(err) {
  startMicros_ = static_cast<int64_t>(platform::SteadyMicros());
  if (!platform_.files) {
    ownDisk_ = std::make_unique<platform::DiskFileSystem>();
    platform_.files = ownDisk_.get();
  }
  context_ = std::make_unique<EngineContext>(*platform_.files);
}

GameSession::~GameSession() { Shutdown(); }

int GameSession::Status() const {
  if (!fatalKey_.empty()) return 2;
  return scriptError_ ? 3 : 0;
}

int64_t GameSession::ticks() const { return ticks_; }

int GameSession::FrameTimeMs() const {
  return FrameClock::FrameTimeMs(context_->storage.settings.active.FPSLimit, false);
}

void GameSession::Fail(std::string_view key, std::string_view detail) {
  // Said three ways: on standard error, in the error log and (in a window)
  // in a notice; without a message table the key's built-in text stands in.
  const std::string text = context_->messages.GetOrBuiltIn(key);
  std::string said = dialogs_ ? dialogs_->Expand(text) : text::Cp932ToUtf8(text);
  said.erase(std::remove(said.begin(), said.end(), '\r'), said.end());
  std::replace(said.begin(), said.end(), '\n', ' ');
  err_ << key << ": " << said;
  if (!detail.empty()) err_ << " (" << detail << ")";
  err_ << "\n";
  // Not echoed: it was said above, and it is no script error.
  context_->script.log.SetListener(nullptr);
  context_->script.log.WriteLine("[FATAL]" + std::string(key) + ":" + text);
  if (listening_) Listen();
  if (platform_.windowed && dialogs_) dialogs_->NoticeByKey(key);
  if (fatalKey_.empty()) fatalKey_ = key;
}

void GameSession::Listen() {
  // Every logged line is a reported script error; it goes to standard error
  // as readable text too.
  listening_ = true;
  context_->script.log.SetListener([this](const std::string& line) {
    // A script error sets the flag before its lines are logged; other lines
    // (a damaged font, a system screen the game has no layout for) are
    // notices.
    if (context_->script.log.Flag()) scriptError_ = true;
    err_ << text::Cp932ToUtf8(line) << "\n";
  });
}

void GameSession::Wait(uint32_t ms) {
  if (!platform_.windowed) return;
  // The window keeps answering while start-up waits; closing it ends the run.
  const uint64_t end = platform_.clock->NowMs() + ms;
  while (true) {
    events_.clear();
    platform_.input->PollEvents(events_);
    for (const auto& e : events_)
      if (e.kind == platform::InputEvent::Kind::kCloseRequested)
        windowClosed_ = exitDecided_ = true;
    const uint64_t now = platform_.clock->NowMs();
    if (now >= end) break;
    platform_.clock->SleepMs(static_cast<uint32_t>(std::min<uint64_t>(end - now, 10)));
  }
}

void GameSession::Progress(std::string_view text, int percent) {
  if (!splash_) return;
  splash_->ShowProgress(text, percent);
  if (firstPictureMicros_ < 0)
    firstPictureMicros_ = static_cast<int64_t>(platform::SteadyMicros()) - startMicros_;
}

bool GameSession::MountGameData() {
  GameFiles& files = context_->storage.files;
  const int status = files.CheckMountFile(kDataFolder);
  if (status == kMountNoFile) {
    if (!options_.looseScripts) return false;
    // A development run mounts the packs that are present even without a
    // mount.dat, so that scripts find their packed pictures; a folder with no
    // pack at all starts on loose files alone.
    mounted_ = files.MountPacks(kDataFolder);
    return mounted_ || !AnyLocalPack(files, options_.gameDir);
  }
  if (status != kMountOk) return false;
  mounted_ = files.MountPacks(kDataFolder);
  return mounted_;
}

GameFileRead GameSession::StartupFile(std::string_view name, uint64_t maxBytes) {
  GameFileRead file = context_->storage.files.Open(name, maxBytes);
  if (file.failed()) Fail(msg::kFilePackError, text::Cp932ToUtf8(file.error));
  return file;
}

bool GameSession::ReadConfiguration() {
  auto game = StartupFile("System\\etc\\Game.dat", kMaxTextFileBytes);
  if (game.failed()) return false;
  if (game) {
    ReadGameSettings(context_->storage.settings.active, *game);
    ReadGameSettings(context_->storage.settings.defaults, *game);
  }
  auto config = StartupFile("System\\etc\\Config.txt", kMaxTextFileBytes);
  if (config) ReadPlayerSettings(context_->storage.settings.defaults, *config);
  return !config.failed();
}

bool GameSession::LoadIcon() {
  auto file = StartupFile("system\\etc\\icon.ico");
  if (file.failed()) return false;
  if (!file) return true;  // an icon is optional
  const std::string_view bytes = file->View();
  DecodedImage icon = DecodeIcon({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  if (!icon.ok()) {
    Fail(msg::kIconError, icon.error);
    return false;
  }
  platform_.display->SetIcon({icon.pixels.data(), icon.width, icon.height, icon.width});
  return true;
}

fs::path GameSession::ChooseSaveFolder() const {
  if (!options_.saveDir.empty()) return options_.saveDir;
  const fs::path inGame = options_.gameDir / "SaveData";
  if (platform::FolderWritable(inGame)) return inGame;
  // A game folder the player cannot write to keeps its saves in the
  // player's own data folder.
  const fs::path mine = platform::UserGameFolder(options_.gameDir);
  return mine.empty() ? inGame : mine / "SaveData";
}

bool GameSession::Start() {
  std::error_code ec;
  if (!fs::is_directory(options_.gameDir, ec)) {
    err_ << "kel run: no game folder at " << options_.gameDir.string() << "\n";
    fatalKey_ = "nofolder";
    return false;
  }
  // The game folder is the engine's folder; the error log goes beside it, or
  // to the player's data folder when the game folder cannot be written.
  GameFiles& files = context_->storage.files;
  TSystemData& settings = context_->storage.settings.active;
  files.SetEngineFolder(options_.gameDir);
  fs::path logFolder = options_.gameDir;
  if (!platform::FolderWritable(logFolder)) {
    const fs::path mine = platform::UserGameFolder(options_.gameDir);
    if (!mine.empty()) {
      fs::create_directories(mine, ec);
      logFolder = mine;
    }
  }
  context_->script.log.SetFolder(logFolder);
  context_->messages.LoadFromGameFolder(*platform_.files, options_.gameDir);
  // Every dialog holds the frame clock while it is up (once there is one).
  heldDialogs_ = std::make_unique<ClockHoldingDialogHost>(*platform_.dialogs);
  dialogs_ = std::make_unique<ShellDialogs>(*heldDialogs_, context_->messages);

  if (!platform::ProcessorSupported()) {
    Fail(msg::kMmxError);
    return false;
  }
  // The player's settings first: they name the folders where media packs
  // may lie. (Game.dat and Config.txt touch other keys or the other record.)
  files.SetLooseScripts(options_.looseScripts);
  LoadPlayerSettings(*platform_.files, settings, PlayerConfigFile(options_.gameDir));
  std::vector<fs::path> media;
  for (const std::string& f : settings.MediaFolder)
    if (!f.empty()) media.push_back(DiskPath(f));
  files.SetMediaFolders(std::move(media));
  if (!MountGameData()) {
    Fail(msg::kFilePackError);
    return false;
  }
  if (!ReadConfiguration()) return false;
  dialogs_->SetAppTitle(settings.GameTitle);
  platform_.display->SetTitle(text::Cp932ToUtf8(settings.GameTitle));
  if (!LoadIcon()) return false;
  files.SetPackVerify(settings.CRCCheck == 1);
  files.SetOnPackError([this](const std::string& member) {
    if (fatalKey_.empty()) Fail(msg::kCrcCheckError, text::Cp932ToUtf8(member));
  });

  if (platform_.windowed) {
    platform_.display->SetMode({Splash::kWidth, Splash::kHeight, false});
    platform_.display->Show();
    Wait(100);
    splash_ = std::make_unique<Splash>(*platform_.display, *platform_.clock);
    auto picture = StartupFile("system\\startup\\WakeUp.png");
    if (picture.failed()) return false;
    if (picture) splash_->LoadPicture(picture->View());
  }
  Progress("SystemSetup Start ...", 0);
  Progress("Ogg Vorbis decoder (libvorbisfile, built in) ...", 10);
  Progress("System information (built in) ...", 12);
  ext::TDllSystemInfo::Sources facts;
  facts.display = [this] { return platform_.display->Describe(); };
  facts.soundName = [this] { return platform_.audio->DriverName(); };
  facts.executablePath = platform::ExecutablePath().string();
  facts.version = KEL_VERSION;
  systemInfo_ = std::make_unique<ext::TDllSystemInfo>(std::move(facts));
  Progress("Regular expressions (Oniguruma, built in) ...", 15);
  std::string why;
  regex_ = ext::BuiltinRegexService::Create(&why);
  if (!regex_) {
    Fail(msg::kBregexpDllError, why);
    return false;
  }
  context_->script.services.regex = regex_.get();
  Progress("ScreptReplace(SCRREP.DLL) Initialize ...", 20);
  lineFilter_ = ext::LoadLineFilterPlugin(
      *platform_.files, options_.gameDir, !options_.noPlugins && settings.UsePlugins != 0,
      [this](const std::string& line) { err_ << "kel: " << line << "\n"; });
  context_->script.services.lineFilter = lineFilter_.get();
  Progress("DirectDraw(DDDD2custom) Initialize ...", 30);
  Progress("DirectSound(DDSD2custom) Initialize ...", 40);
  soundDevice_ = std::make_unique<SoundDevice>(*platform_.audio);
  if (!soundDevice_->Start(&why)) {
    Fail(msg::kDirectSoundError, why);
    return false;
  }
  input_ = std::make_unique<TInput>(*platform_.clock, *platform_.input, platform_.display);
  if (settings.UseGamePad == 1 && platform_.pad) {
    Progress("DirectInput(DDID2custom) Initialize ...", 50);
    platform_.pad->SetDeadZone(64);
    joy_ = std::make_unique<TJoyToMouse>(*platform_.pad, *input_);
    joy_->LoadSettings(ReadDiskFile(*platform_.files,
                                    options_.gameDir / "GameData" / "System" / "config_pad.txt"));
  }
  displaySettings_ = {settings.ScreenWidth, settings.ScreenHeight, settings.FullScreen,
                      settings.ColorMode};
  displayPack_ =
      std::make_unique<TDirectXPack>(*platform_.display, displaySettings_, dialogs_.get());
  Progress("DirectXPack Initialize ...", 60);
  Progress("ScriptEngine Initialize ...", 70);
  if (!Setup()) {
    if (fatalKey_.empty()) Fail(msg::kEngineSetupError);
    return false;
  }
  Progress("System Initialize Complete !", 100);
  Progress("System Initialize Complete !", 100);
  Wait(500);
  splash_.reset();
  started_ = true;

  Listen();
  int w = displaySettings_.screenWidth, h = displaySettings_.screenHeight;
  TDirectXPack::LimitSize(w, h);
  output_->SetSize(w, h);
  movie_->SetScreenSize(w, h);
  system_->StartScript(kStartScript);
  // The inner area black before the first frame.
  system_->Repaint();
  if (!system_->fatalKey().empty()) Fail(system_->fatalKey());
  firstFrameMicros_ = static_cast<int64_t>(platform::SteadyMicros()) - startMicros_;
  if (firstPictureMicros_ < 0) firstPictureMicros_ = firstFrameMicros_;
  return fatalKey_.empty();
}

bool GameSession::Setup() {
  TSystemData& config = context_->storage.settings.active;
  GameFiles& files = context_->storage.files;
  // The random table and the voice groups replace their defaults when the
  // game has them.
  auto random = StartupFile("system\\etc\\RandomTable.dat", kMaxTextFileBytes);
  if (random.failed()) return false;
  if (random) context_->script.random.Replace(*random);
  auto voices = StartupFile("system\\voice\\voicedata.dat", kMaxTextFileBytes);
  if (voices.failed()) return false;
  if (voices) ReadVoiceGroups(config, *voices);
  sound_ = std::make_unique<TSound>(context_->audio, *soundDevice_, config.StreamLength);

  // The save folder must exist before the interpreter starts: it reads the
  // system data file from there.
  const fs::path saves = ChooseSaveFolder();
  if (!context_->storage.saves.Create(saves)) {
    const std::string text = context_->messages.GetOrBuiltIn(msg::kSaveDirectoryError);
    err_ << msg::kSaveDirectoryError << ": " << text::Cp932ToUtf8(text) << " (" << saves.string()
         << ")\n";
    if (platform_.windowed) dialogs_->NoticeByKey(msg::kSaveDirectoryError);
    return false;
  }

  script_ = std::make_unique<TKelScript>(context_->script);
  soundView_ = std::make_unique<ScriptSoundView>(*sound_);
  // Image, system image and message objects get their layers from here (the
  // font slots are set up below, before any window types).
  pictureHost_ = std::make_unique<EnginePictureHost>(*context_, *sound_, *script_);
  messageHost_ = std::make_unique<EngineMessageHost>(context_->graphics.fonts, *sound_, *script_, config);
  // The compositor, the camera and the cursor layers; the screen output
  // presents the compositor's picture.
  scene_ = std::make_unique<SceneMembers>(
      *pictureHost_, [this](int32_t n) { return MathRandom(context_->script.random, n); });
  output_ = std::make_unique<ScreenOutput>(*platform_.display, scene_->Graphic());
  layerFactory_ = std::make_unique<MessageLayerFactory>(scene_->Graphic().Renderer(),
                                                        *pictureHost_, *messageHost_);
  ObjectEnvironment objects;
  objects.Layers = layerFactory_.get();
  scene_->AddTo(objects);
  objects.StreamChannels = soundView_->Streams();
  objects.BufferedChannels = soundView_->Effects();
  objects.Files = &files;
  script_->SetSound(soundView_.get());
  textInput_ = std::make_unique<ShellTextInput>(*heldDialogs_);
  script_->SetTextInput(textInput_.get());
  script_->SetObjectManager(MakeObjectManager(objects));
  // Movies: "movie\" files on the disk, decoded by FFmpeg in the movie
  // module (opened with the first movie), their sound on the movie's channel
  // at the music volume.
  movie_ = std::make_unique<TDirectShowPlayer>(
      [make = platform_.movieDecoder ? platform_.movieDecoder : &platform::MakeModuleMovieDecoder] {
        return make();
      }, *platform_.files, &sound_->Movie(),
      [this] { return soundDevice_->NowMs(); });
  script_->SetMoviePlayer(std::make_unique<TKelDirectShowPlayer>(
      *movie_, files, [&config] { return config.MovieDecoder == 0; },
      [this] { return sound_->GroupVolume(kSoundGroupMusic); },
      [this](const std::string& line) { context_->script.log.WriteLine(line); }));
  scene_->InstallInto(*script_, [this](int32_t& x, int32_t& y) {
    x = input_->MouseX();
    y = input_->MouseY();
  }, movie_.get());
  script_->OnReset = [this] { input_->Reset(); };
  scriptInput_ = std::make_unique<ScriptInputAdapter>(*input_);
  script_->SetInput(scriptInput_.get());
  script_->Backlog().SetSettings(&config);  // the speakers' voice groups
  script_->SaveClock = [] { return platform::LocalTimeDays(); };
  // The save folder's files (quick and select saves), the machine's random
  // identifiers, and the label a run may end at.
  script_->SaveFileExists = [this](std::string_view file) {
    return context_->storage.saves.Exists(file);
  };
  script_->IdentifierSource = [] { return platform::RandomIdentifier(); };
  if (!options_.untilLabel.empty()) {
    const std::string wanted = text::LowerAscii(
        options_.untilLabel.rfind("@@", 0) == 0 ? options_.untilLabel : "@@" + options_.untilLabel);
    script_->OnLabel = [this, wanted](const std::string& label) {
      if (text::LowerAscii(label) == wanted) labelReached_ = true;
    };
  }
  if (!script_->Init()) return false;
  scriptAdapter_ = std::make_unique<ScriptAdapter>(*script_);
  gameSaves_ = std::make_unique<ScriptGameSaves>(*script_);

  // ApplyConfig: fonts, volumes, cache sizes and the pack checksums (the
  // message window's opacity and the proxy controls belong to parts not
  // built yet).
  ApplyFontSettings(context_->graphics.fonts, config.Fonts, nullptr,
                    {[&files](std::string_view name) { return files.Open(name); },
                     [this](const std::string& line) { context_->script.log.WriteLine(line); }});
  sound_->ApplyVolumeSettings({config.BGMVolume, config.MulBGMVolume, config.VOICEVolume,
                               config.MulVOICEVolume, config.SEVolume, config.MulSEVolume});
  const int64_t cache = std::max<int64_t>(0, config.CacheSize);
  context_->graphics.images.SetCapacity(cache * 3 / 4);
  context_->audio.waves.SetCapacity(cache / 4);
  files.SetPackVerify(config.CRCCheck == 1);

  errorScreen_ = std::make_unique<ErrorScreen>(context_->script.log);
  SystemParts parts;
  parts.script = scriptAdapter_.get();
  parts.presenter = output_.get();
  parts.input = input_.get();
  parts.dialogs = dialogs_.get();
  parts.display = displayPack_.get();
  parts.errorScreen = errorScreen_.get();
  parts.log = &context_->script.log;
  parts.saves = gameSaves_.get();
  SystemSettings settings;
  settings.fpsLimit = config.FPSLimit;
  settings.interlace = config.Interlace == 1;
  settings.quickSaveMode = config.QuickSaveMode;
  // Without a caption template the window shows the game's title.
  settings.captionTemplate = config.FormCaption;
  system_ = std::make_unique<TKelSystem>(*platform_.clock, parts, settings);
  system_->frameClock().SetPacedExternally(!platform_.windowed);
  heldDialogs_->SetClock(&system_->frameClock());
  system_->SetInterlaceFlip([this] { output_->Cells().ToggleInterlaceParity(); });
  system_->SetCaptionListener([this](const std::string& caption) {
    platform_.display->SetTitle(text::Cp932ToUtf8(caption));
  });
  return true;
}

bool GameSession::HandleEvents() {
  events_.clear();
  platform_.input->PollEvents(events_);
  bool close = windowClosed_;
  for (const platform::InputEvent& e : events_) {
    if (e.kind == platform::InputEvent::Kind::kCloseRequested) {
      if (!system_ || exitDecided_) {
        close = true;
      } else if (!inIdle_) {
        inIdle_ = true;
        if (system_->CloseRequested(exitDecided_)) close = exitDecided_ = true;
        inIdle_ = false;
      }
      continue;
    }
    if (input_) input_->HandleEvent(e);
  }
  if (joy_) joy_->Update(platform_.clock->NowMs());
  if (close) windowClosed_ = true;
  return !close;
}

int GameSession::presents() const { return output_ ? output_->presents() : 0; }

void GameSession::WaitForNextTick() {
  if (!system_ || !fatalKey_.empty() || windowClosed_) return;
  platform_.input->WaitForEvents(*platform_.clock, system_->NextTickDueMs());
}

int GameSession::Tick() {
  if (!system_ || !fatalKey_.empty()) return 0;
  inIdle_ = true;
  // The sys object may have switched the interlace setting, and asks for the
  // screen mode the display is in.
  system_->settings().interlace = context_->storage.settings.active.Interlace == 1;
  context_->storage.settings.active.FullScreen = displaySettings_.fullScreen;
  const int state = system_->Tick();
  ticks_ = system_->ticks();
  inIdle_ = false;
  if (!system_->fatalKey().empty() && fatalKey_.empty()) Fail(system_->fatalKey());
  if (state == kStateExit) exitDecided_ = true;
  return state;
}

bool GameSession::SaveGameAs(std::string_view name, std::string* why) {
  if (!script_) return false;
  const std::string slot = text::Utf8ToCp932(name);
  if (const char* refused = SaveFolder::RefusalOf(slot)) {
    *why = refused;
    return false;
  }
  if (script_->SaveGame(slot, true)) return true;
  *why = "cannot be written";
  return false;
}

bool GameSession::LoadGameFrom(std::string_view name, std::string* why) {
  return script_ && script_->LoadGame(text::Utf8ToCp932(name), why);
}

bool GameSession::SaveAfterTick(int64_t tick) {
  for (const FrameDump& s : options_.saveAfter) {
    if (s.tick != tick) continue;
    std::string why;
    if (!SaveGameAs(s.file.string(), &why)) {
      err_ << "kel run: --save-after " << s.tick << ":" << s.file.string() << ": " << why << "\n";
      return false;
    }
  }
  return true;
}

bool GameSession::LoadBeforeFirstTick() {
  if (options_.loadSlot.empty()) return true;
  std::string why;
  if (LoadGameFrom(options_.loadSlot, &why)) return true;
  err_ << "kel run: --load " << options_.loadSlot << ": " << why << "\n";
  return false;
}

void GameSession::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  if (started_ && !options_.keepPlayerFiles) {
    // The player's settings, written back (other lines kept, a .bak left).
    context_->storage.settings.active.FullScreen = displaySettings_.fullScreen;
    const fs::path config = PlayerConfigFile(options_.gameDir);
    std::error_code ec;
    if (fs::is_directory(config.parent_path(), ec))
      SavePlayerSettings(*platform_.files, context_->storage.settings.active, config);
  }
  // TKelSystem: sound stops first, then the interpreter, sound and input.
  if (sound_) sound_->ClearAll();
  if (heldDialogs_) heldDialogs_->SetClock(nullptr);
  system_.reset();
  gameSaves_.reset();
  scriptAdapter_.reset();
  // The interpreter writes the system data file as it goes.
  script_.reset();
  // What draws on the compositor goes before it, and it before the host
  // that serves its layers.
  output_.reset();
  layerFactory_.reset();
  messageHost_.reset();
  scene_.reset();
  pictureHost_.reset();
  movie_.reset();
  textInput_.reset();
  // The plug-in services after the interpreter (its compiled expressions
  // with it).
  context_->script.services = {};
  lineFilter_.reset();
  regex_.reset();
  soundView_.reset();
  sound_.reset();
  joy_.reset();
  input_.reset();
  errorScreen_.reset();
  if (soundDevice_) soundDevice_->Shutdown();
  soundDevice_.reset();
  displayPack_.reset();
  splash_.reset();
  context_->script.log.SetListener(nullptr);
  listening_ = false;
  context_->storage.files.SetOnPackError(nullptr);
  if (mounted_) context_->storage.files.UnmountPacks();
  mounted_ = false;
  // The window closes: the back-up save made for a crash is not needed. (Not
  // removed through a save folder that is a link to elsewhere.)
  if (started_ && !options_.keepPlayerFiles) context_->storage.saves.Remove("BackUpSaveData.svd");
}

}  // namespace kel
