// The script part of an engine context: what the interpreter, the reader and
// the evaluator share with the object command sets. One per engine; a
// service the scripts reach (a table, a log, a plug-in's stand-in) joins it
// here as a member.
#pragma once
#include "script/error_log.h"
#include "script/random_table.h"
#include "script/script_services.h"
#include "storage/storage_context.h"

namespace kel {

struct ScriptContext {
  explicit ScriptContext(StorageContext& storageContext)
      : storage(storageContext), files(storageContext.files), log(&storageContext.fs) {}
  ScriptContext(const ScriptContext&) = delete;
  ScriptContext& operator=(const ScriptContext&) = delete;

  StorageContext& storage;
  GameFiles& files;         // storage.files
  ErrorLog log;             // "ERRORLOG.txt" and the error flag
  RandomTable random;       // the one random source (math, animation waits, camera shake)
  ScriptServices services;  // regex service and line filter, when installed
};

}  // namespace kel
