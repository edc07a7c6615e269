/*
 * Owns the compositor, camera and image layers and lends them out: the interpreter gets wrappers
 * holding references, the object environment gets raw pointers, so this owner must outlive both.
 */
#include "objects/scene_members.h"

#include "script/interpreter.h"

namespace kel {

void SceneLayer::Draw(int32_t outputMask) {
  int32_t x = 0, y = 0;
  // Calling an empty std::function would throw, so without a pointer source the offset stays 0, 0.
  if (pointer_) pointer_(x, y);
  layer_.Draw(outputMask, x, y);
}

// graphic_ is declared first in the class, so its renderer exists before the three layers take it.
SceneMembers::SceneMembers(PictureHost& host, TCamera::Random random)
    : graphic_(host),
      camera_(std::move(random)),
      cursor_(graphic_.Renderer(), host),
      sysCursor_(graphic_.Renderer(), host),
      sceneSkip_(graphic_.Renderer(), host) {}

void SceneMembers::InstallInto(TKelScript& script, PointerPosition pointer,
                               const MoviePicture* movie) {
  script.SetCompositor(std::make_unique<SceneCompositor>(graphic_, movie));
  script.SetCamera(std::make_unique<SceneCamera>(camera_));
  script.SetCursorLayers(std::make_unique<SceneLayer>(cursor_, pointer),
                         std::make_unique<SceneLayer>(sysCursor_, pointer));
  sceneSkip_.LoadImage("System\\SceneSkip\\SceneSkip.b", "", false);
  script.SetSceneSkipLayer(std::make_unique<SceneLayer>(sceneSkip_, PointerPosition{}));
}

void SceneMembers::AddTo(ObjectEnvironment& env) {
  env.Compositor = &graphic_;
  env.Camera = &camera_;
  env.Cursor = &cursor_;
  env.SysCursor = &sysCursor_;
}

}  // namespace kel
