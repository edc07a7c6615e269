// The script part of an engine context: what the interpreter, the reader and
// the evaluator share with the object command sets. One per engine; a
// service the scripts reach (a table, a log, a plug-in's stand-in) joins it
// here.
#pragma once
#include "storage/storage_context.h"

namespace kel {

struct ScriptContext {
  explicit ScriptContext(StorageContext& storageContext)
      : storage(storageContext), files(storageContext.files) {}
  ScriptContext(const ScriptContext&) = delete;
  ScriptContext& operator=(const ScriptContext&) = delete;

  StorageContext& storage;
  GameFiles& files;  // storage.files
};

}  // namespace kel
