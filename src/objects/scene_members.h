// The screen-wide members of the interpreter over the graphics classes that
// are them: the compositor (TKelGraphic), the camera (TCamera) and the two
// cursor layers (CursorLayer and SysCursorLayer, image layers that follow the
// pointer). One SceneMembers per engine makes and holds them; it hands the
// interpreter its views of them and the effect, camera and cursor objects
// theirs.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/camera.h"
#include "graphics/image_lib.h"
#include "graphics/kel_graphic.h"
#include "graphics/thumbnail.h"
#include "objects/object_environment.h"
#include "script/script_members.h"

namespace kel {

class TKelScript;

// Where the pointer is, in screen coordinates.
using PointerPosition = std::function<void(int32_t& x, int32_t& y)>;

class SceneCompositor final : public ScriptCompositor {
 public:
  // movie: what a playing movie shows (null: nothing).
  explicit SceneCompositor(TKelGraphic& graphic, const MoviePicture* movie = nullptr)
      : g_(graphic), movie_(movie) {}
  void Reset() override { g_.Clear(); }
  void Advance(int32_t elapsed) override { g_.Advance(elapsed); }
  void Compose(bool interlace) override { g_.RenderFrame(interlace); }
  void DrawMovie() override { g_.DrawMovie(movie_); }
  void EndSkipState() override { g_.EndTransition(); }
  void SaveState(RecordWriter& out) override { g_.SaveState(out); }
  bool LoadState(RecordReader& in, std::string* warning) override {
    return g_.LoadState(in, warning);
  }
  ThumbnailPicture MakeThumbnail(int width, int height) override {
    return kel::MakeThumbnail(g_.OutputSurface(), width, height);
  }

 private:
  TKelGraphic& g_;
  const MoviePicture* movie_;
};

class SceneCamera final : public ScriptCamera {
 public:
  explicit SceneCamera(TCamera& camera) : c_(camera) {}
  void Reset() override { c_.ResetCamera(); }
  void Advance(int32_t elapsed) override { c_.AdvanceCamera(elapsed); }
  int32_t OffsetX() const override { return c_.OffsetX(); }
  int32_t OffsetY() const override { return c_.OffsetY(); }
  void SaveState(RecordWriter& out) override { c_.SaveState(out); }
  bool LoadState(RecordReader& in) override { return c_.LoadState(in); }

 private:
  TCamera& c_;
};

// An image layer the interpreter holds itself, drawn at its position moved
// by the pointer (a cursor's "p" places its hot spot), or unmoved without a
// pointer.
class SceneLayer final : public ScriptLayer {
 public:
  SceneLayer(TImageLib& layer, PointerPosition pointer)
      : layer_(layer), pointer_(std::move(pointer)) {}
  void Reset() override { layer_.Reset(); }
  void Update(int32_t, int32_t elapsed) override { layer_.Update(elapsed); }
  void Draw(int32_t outputMask) override;
  bool HasMotion(std::string_view name) const override {
    return layer_.Animation().FindMotion(name) >= 0;
  }
  void SetMotionByName(std::string_view name, bool force) override {
    layer_.SetMotionByName(name, force);
  }
  void ShowFromStart() override {
    layer_.SetMotion(0, true);
    layer_.Enable();
  }
  void ApplyDeferred() override { layer_.ApplyDeferred(); }
  // The layer's record in a saved game.
  void SaveState(RecordWriter& out) override { layer_.SaveState(out); }
  bool LoadState(RecordReader& in) override { return layer_.LoadState(in); }

 private:
  TImageLib& layer_;
  PointerPosition pointer_;
};

class SceneMembers {
 public:
  // host serves every layer (and the compositor's rule files); random is the
  // shared random table's draw, for the camera's shake.
  SceneMembers(PictureHost& host, TCamera::Random random);
  SceneMembers(const SceneMembers&) = delete;
  SceneMembers& operator=(const SceneMembers&) = delete;

  TKelGraphic& Graphic() { return graphic_; }
  TCamera& Camera() { return camera_; }
  TImageLib& Cursor() { return cursor_; }
  TImageLib& SysCursor() { return sysCursor_; }

  // The interpreter's compositor, camera, cursor layers and scene-skip
  // picture become views of these (the cursors follow pointer, which may be
  // empty; the compositor shows movie's pictures while one plays, when
  // given). The scene-skip picture "System\SceneSkip\SceneSkip.b" is loaded
  // here; a game without one shows nothing while it skips scenes.
  void InstallInto(TKelScript& script, PointerPosition pointer,
                   const MoviePicture* movie = nullptr);
  // The effect, camera and cursor objects are made with these.
  void AddTo(ObjectEnvironment& env);

 private:
  TKelGraphic graphic_;
  TCamera camera_;
  TImageLib cursor_, sysCursor_, sceneSkip_;
};

}  // namespace kel
