#include "src/battle/fight/fight_mgr.h"

// Placeholders until the fight scene lands: no scene, nothing to sort.
engine::Vector2 FightMgr::MainCanvasReferenceResolution() const { return {}; }

void FightMgr::AddToDynamicSortLayer(engine::Transform* transform, int type, int cellIndex, float sortY) {
  (void)transform;
  (void)type;
  (void)cellIndex;
  (void)sortY;
}

void FightMgr::SortDisplayObjects() {}

engine::Vector3 FightMgr::WorldToScreenPoint(engine::Vector3 point) const { return point; }
