// The members the interpreter is given by the shell, made in one place so
// that the subsystems providing them can be swapped in as they arrive.
#pragma once
#include <memory>

#include "script/script_members.h"

namespace kel {

// The script objects (the object manager with every kind's command set).
std::unique_ptr<ScriptObjectManager> MakeObjectManager();

} // namespace kel
