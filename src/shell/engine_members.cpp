#include "shell/engine_members.h"

#include "objects/kel_objects.h"

namespace kel {

// Layers and sound channels are not handed to the objects yet: image,
// message and button objects hold no layer and sound objects describe
// nothing until graphics layers and the sound objects' channels exist.
std::unique_ptr<ScriptObjectManager> MakeObjectManager() {
  return std::make_unique<TKelObjects>();
}

} // namespace kel
