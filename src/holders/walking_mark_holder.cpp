/*
 * Registers the mark for frame updates when it starts and swings its arrow up and down on a cosine
 * of the summed time. Recycling takes it off the registry again, and Update does the same by
 * itself once the scene object has gone.
 */
#include "src/holders/walking_mark_holder.h"

#include <cmath>

namespace GOHolder {

using Updatable::UpdatableMgr;

void WalkingMarkHolder::Start() { UpdatableMgr::Inst()->TryOn(this); }

void WalkingMarkHolder::ParsePropertys() {
  _skeletonGraphicShow = FindComponent<engine::SkeletonGraphic>("SkeletonGraphic_Show");
  _skeletonGraphicArrowShow = FindComponent<engine::SkeletonGraphic>("SkeletonGraphic_ArrowShow");
}

void WalkingMarkHolder::Recycle(bool removeFromParent) {
  if (!GameObject()) return;
  AbstractGameObjectHolder::Recycle(removeFromParent);
}

void WalkingMarkHolder::OnRecycled() {
  AbstractGameObjectHolder::OnRecycled();
  UpdatableMgr::Inst()->TryOff(this);
}

void WalkingMarkHolder::SetPosition(engine::Vector2 position) {
  if (engine::GameObject* go = GameObject())
    go->SetLocalPosition({position.x, position.y, go->localPosition().z});
}

void WalkingMarkHolder::SetScale(float x, float y) { SetLocalScale({x, y, 1}); }

void WalkingMarkHolder::Update(float deltaTime) {
  if (GameObjectInvalid()) {
    UpdatableMgr::Inst()->TryOff(this);
    return;
  }
  _timeTotal += deltaTime;
  engine::SkeletonGraphic* arrow = _skeletonGraphicArrowShow.Get();
  if (!arrow || !arrow->gameObject()) return;
  engine::GameObject* go = arrow->gameObject();
  // The present position is read back so that only y changes.
  engine::Vector3 p = go->localPosition();
  // With ArrowY at 150 the arrow moves between 140 and 160, one full swing taking 2π/20, about
  // 0.31 seconds.
  p.y = ArrowY + 10 * std::cos(20 * _timeTotal);
  go->SetLocalPosition(p);
}

}  // namespace GOHolder
