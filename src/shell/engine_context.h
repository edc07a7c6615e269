// The engine context: one object per game session holding every part of the
// engine's state that is not the interpreter's or an object's own (the file
// lookup, the logs, the tables, the caches, the services). Each library keeps
// its part in its own context struct; this one composes them in the order
// they depend on each other and hands each layer the part it needs.
#pragma once
#include "audio/audio_context.h"
#include "graphics/graphics_context.h"
#include "platform/file_system.h"
#include "script/script_context.h"
#include "shell/message_table.h"
#include "storage/storage_context.h"

namespace kel {

struct EngineContext {
  explicit EngineContext(platform::FileSystem& fs) : storage(fs), script(storage), audio(storage) {}
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  StorageContext storage;
  ScriptContext script;
  GraphicsContext graphics;
  AudioContext audio;
  MessageTable messages;  // "GameData\System\Message.Dat", loaded at start-up
};

}  // namespace kel
