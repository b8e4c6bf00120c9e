// The mark of a walk target: two UI skeleton renderers, the arrow one
// bobbing each frame from creation until the mark is recycled.
#pragma once

#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/skeleton/skeleton.h"
#include "src/holders/abstract_game_object_holder.h"
#include "src/shell/updatable_mgr.h"

namespace GOHolder {

class WalkingMarkHolder : public AbstractGameObjectHolder, public Updatable::IUpdatable {
 public:
  static constexpr const char* GameObjectPath = ::GOHolder::GameObjectPath::WalkingMark;
  const char* TemplatePath() const override { return GameObjectPath; }

  /// Rest height of the arrow's local y.
  float ArrowY = 150;

  /// Registers with the update registry (run by Init).
  void Start() override;
  void ParsePropertys() override;
  /// Parks the mark; when its scene object is already gone, does nothing
  /// at all (Recycled stays as it was).
  void Recycle(bool removeFromParent) override;
  void OnRecycled() override;
  using AbstractGameObjectHolder::SetPosition;
  /// The root's anchored position.
  void SetPosition(engine::Vector2 position);
  /// The root's local scale (x, y, 1).
  void SetScale(float x, float y);
  /// The arrow's y: ArrowY + 10 cos(20 t), t the time summed so far.
  void Update(float deltaTime) override;

  engine::SkeletonGraphic* SkeletonGraphicShow() const { return _skeletonGraphicShow.Get(); }
  engine::SkeletonGraphic* SkeletonGraphicArrowShow() const { return _skeletonGraphicArrowShow.Get(); }
  float TimeTotal() const { return _timeTotal; }

 private:
  engine::Handle<engine::SkeletonGraphic> _skeletonGraphicShow;
  engine::Handle<engine::SkeletonGraphic> _skeletonGraphicArrowShow;
  float _timeTotal = 0;
};

}  // namespace GOHolder
