#include "shell/engine_members.h"

#include "objects/kel_objects.h"

namespace kel {

// Until graphics layers are given, image, message and button objects hold no
// layer.
std::unique_ptr<ScriptObjectManager> MakeObjectManager(const ObjectEnvironment& env) {
  return std::make_unique<TKelObjects>(env);
}

}  // namespace kel
