// The members the interpreter is given by the shell, made in one place so
// that the subsystems providing them can be swapped in as they arrive.
#pragma once
#include <memory>

#include "objects/object_environment.h"
#include "script/script_members.h"

namespace kel {

// The script objects (the object manager with every kind's command set),
// with the layers and sound channels they are given.
std::unique_ptr<ScriptObjectManager> MakeObjectManager(const ObjectEnvironment& env = {});

}  // namespace kel
