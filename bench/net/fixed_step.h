// The socket servers tick in the fixed step, as in the game: hook the update
// registry's fixed step into the frame once per process.
#pragma once

#include "engine/core/application.h"
#include "src/shell/updatable_mgr.h"

inline void HookFixedStep() {
  static bool hooked = false;
  if (hooked) return;
  hooked = true;
  engine::Application::Get().AddPhaseHook(engine::FramePhase::FixedUpdate, [] {
    Updatable::UpdatableMgr::Inst()->FixedUpdate(engine::Time::fixedDeltaTime);
  });
}
