// Chooses the platform SDK manager by SDKType: a new object "[SDKMgr]"
// gets the manager registered for the type (TapTap 1, the publisher's 2,
// the channel SDK's 3), or none.
#pragma once

#include <functional>

#include "src/platform/abstruct_sdk_mgr.h"

class SDKMgrFactory {
 public:
  /// Makes "[SDKMgr]", adds the manager for `type` and publishes it in
  /// GlobalVar.SDKMgr; answers it, or null (GlobalVar.SDKMgr none) for a
  /// type without one. Main thread.
  static AbstructSDKMgr* Create(int type);
  /// Start-up's choice: Create, then with a manager call its Init with a
  /// continuation that runs `awakeAfter` at most once and keep "[SDKMgr]"
  /// across scene loads; without one run `awakeAfter` at once.
  static AbstructSDKMgr* Start(int type, std::function<void()> awakeAfter);
};
