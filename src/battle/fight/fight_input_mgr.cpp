/*
 * Polls touch input once per tick and turns it into cell events sent through EventCenter.
 * FightInputMgr::Update sets down and up flags that last one tick, keeps the held state and its
 * timer between ticks, and asks CalcTapCellIndex for the cell under the tap. RegisterEvents clears
 * that state before the ticks begin. InputMgr checks Escape on its own tick, and PenetrateCom
 * answers raycast queries from the current touch target.
 */
#include "src/battle/fight/fight_input_mgr.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/ui/gowrapper.h"
#include "engine/ui/stage.h"
#include "src/battle/fight/fight_mgr.h"
#include "src/battle/map/map_mgr.h"
#include "src/shell/event_center.h"

/* FIGHT INPUT */

void FightInputMgr::ResetTouchState() {
  _touch = {};
  _tapPosition = {};
  _isDown = _isDowning = _isUp = false;
  _convertedPosition = {};
  _longTapTime = 0;
  _longTapInvalid = _nextUpInvalid = false;
}

void FightInputMgr::RegisterEvents() {
  if (_eventsRegistered) return;
  // A press held when input was last switched off must not end as a long
  // press or a release of this battle.
  ResetTouchState();
  Updatable::UpdatableMgr::Inst()->TryOn(this);
  _eventsRegistered = true;
}

void FightInputMgr::UnregisterEvents() {
  if (!_eventsRegistered) return;
  Updatable::UpdatableMgr::Inst()->TryOff(this);
  _eventsRegistered = false;
}

int FightInputMgr::CalcTapCellIndex() {
  // The tick must not throw: without a map, camera or container the tap
  // is off the map.
  if (!MapMgr::HasInst()) return -1;
  auto* map = MapMgr::Inst();
  engine::RectTransform* container = map->CellContainer();
  engine::Camera* camera = FightMgr::HasInst() ? FightMgr::Inst()->MainCamera.Get() : nullptr;
  if (!container || !camera || !map->CurrentMapConfig()) return -1;
  engine::Vector2 local;
  if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
          container, {_tapPosition.x, _tapPosition.y}, camera, local))
    return -1;
  _convertedPosition = local;
  return map->CalcIndexByPosition(local);
}

void FightInputMgr::Update(float deltaTime) {
  int count = engine::Input::touchCount();
  _isDown = _isUp = false;
  if (count == 1) {
    _touch = engine::Input::GetTouch(0);
    if (_touch.phase == engine::TouchPhase::Began) {
      _isDown = true;
      _tapPosition = {_touch.position.x, _touch.position.y, 0};
    } else if (_touch.phase == engine::TouchPhase::Ended || _touch.phase == engine::TouchPhase::Canceled) {
      _isDowning = false;
      // The lift that follows a long press is swallowed here, so that press sends no ClickCellUp
      // after its LongTapCell.
      if (_nextUpInvalid) {
        _nextUpInvalid = false;
      } else {
        _isUp = true;
        _tapPosition = {_touch.position.x, _touch.position.y, 0};
      }
    }
  } else if (count == 0) {
    // No finger on the screen: a press still held lost its release (a
    // missed report, or a two-finger lift); it ends without an event.
    _isDowning = false;
    _nextUpInvalid = false;
  }

  if (_isDown) {
    _longTapInvalid = false;
    _nextUpInvalid = false;
    _isDowning = true;
    _longTapTime = 0;
  }
  if (_isUp) {
    _isDowning = false;
  } else if (_isDowning) {
    // Over the UI the hold timer stands still, and a fresh press sends no ClickCellDown because
    // this return comes first.
    if (engine::ui::Stage::isTouchOnUI()) return;
    engine::Vector3 pointer = engine::Input::mousePosition();
    float dx = pointer.x - _tapPosition.x, dy = pointer.y - _tapPosition.y;
    // Measured from the press point: at the default 10, a drag of 6 across and 9 up is about 10.8,
    // so this press can no longer become a long one, even if the finger comes back.
    if (std::sqrt(dx * dx + dy * dy) > LongTapPalmRejectionDis) {
      _longTapInvalid = true;
    } else if (!_longTapInvalid && !_nextUpInvalid) {
      // Tested before this tick's time is added: with 0.6 and ticks of 0.25 the timer reads 0,
      // 0.25, 0.5, 0.75, and the fourth tick fires.
      if (_longTapTime > LongTapDuration) {
        int index = CalcTapCellIndex();
        _nextUpInvalid = true;
        EventCenter::Dispatch(FightEvent::LongTapCell, {index});
        return;
      }
      _longTapTime += deltaTime;
    }
  }

  if (!_isDown && !_isUp) return;
  if (engine::ui::Stage::isTouchOnUI()) return;
  int index = CalcTapCellIndex();
  // An index of -1 is sent as well, so listeners must expect a tap off the map.
  EventCenter::Dispatch(_isDown ? FightEvent::ClickCellDown : FightEvent::ClickCellUp, {index});
}

/* KEYS */

void InputMgr::Init() { Updatable::UpdatableMgr::Inst()->TryOn(this); }

void InputMgr::Update(float deltaTime) {
  (void)deltaTime;
  if (engine::Input::GetKeyUp(engine::KeyCode::Escape)) EventCenter::Dispatch(kEscapeEvent, {});
}

/* RAYCAST FILTER */

bool PenetrateCom::IsRaycastLocationValid(engine::Vector2 screenPoint, const engine::Camera* eventCamera) {
  (void)screenPoint;
  (void)eventCamera;
  auto target = engine::ui::Stage::touchTarget();
  if (!target) return true;
  auto wrapper = std::dynamic_pointer_cast<engine::ui::GoWrapper>(target);
  // Another UI object has the touch, so the scene object must not catch it too.
  if (!wrapper) return false;
  return wrapper->wrapTarget() == gameObject();
}
