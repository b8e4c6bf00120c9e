// Script bindings of the advertising manager: a static class (the
// constructor entry fails), its event keys read-only; DispatchSafe and the
// state stay native.
#include "engine/js/bindings.h"
#include "src/platform/ads/dirichlet_ad_mgr.h"

namespace js = engine::js;
using M = DirichletAdMgr;
using Text = M::Text;

// Every entry is registered on the class itself, so script needs no instance. A key or method
// added to M stays out of script's reach until it gets a line here.
ENGINE_JS_CLASS(DirichletAdMgr, "DirichletAdMgr") {
  // Each key is bound through a getter lambda that reads M's own constant, so the value is written
  // in one place only. No setter is given, which keeps script from changing a key that native code
  // also uses.
  c.StaticProperty("EVENT_INIT_SUCCESS", [] { return M::EVENT_INIT_SUCCESS; });
  c.StaticProperty("EVENT_INIT_FAIL", [] { return M::EVENT_INIT_FAIL; });
  c.StaticProperty("EVENT_REWARD_LOADED", [] { return M::EVENT_REWARD_LOADED; });
  c.StaticProperty("EVENT_REWARD_LOAD_FAIL", [] { return M::EVENT_REWARD_LOAD_FAIL; });
  c.StaticProperty("EVENT_REWARD_SHOW", [] { return M::EVENT_REWARD_SHOW; });
  c.StaticProperty("EVENT_REWARD_CLICK", [] { return M::EVENT_REWARD_CLICK; });
  c.StaticProperty("EVENT_REWARD_CLOSE", [] { return M::EVENT_REWARD_CLOSE; });
  // VERIFY exists for the reward family only; the interstitial, banner and splash families each
  // have the same five keys.
  c.StaticProperty("EVENT_REWARD_VERIFY", [] { return M::EVENT_REWARD_VERIFY; });
  c.StaticProperty("EVENT_INTERSTITIAL_LOADED", [] { return M::EVENT_INTERSTITIAL_LOADED; });
  c.StaticProperty("EVENT_INTERSTITIAL_LOAD_FAIL", [] { return M::EVENT_INTERSTITIAL_LOAD_FAIL; });
  c.StaticProperty("EVENT_INTERSTITIAL_SHOW", [] { return M::EVENT_INTERSTITIAL_SHOW; });
  c.StaticProperty("EVENT_INTERSTITIAL_CLICK", [] { return M::EVENT_INTERSTITIAL_CLICK; });
  c.StaticProperty("EVENT_INTERSTITIAL_CLOSE", [] { return M::EVENT_INTERSTITIAL_CLOSE; });
  c.StaticProperty("EVENT_BANNER_LOADED", [] { return M::EVENT_BANNER_LOADED; });
  c.StaticProperty("EVENT_BANNER_LOAD_FAIL", [] { return M::EVENT_BANNER_LOAD_FAIL; });
  c.StaticProperty("EVENT_BANNER_SHOW", [] { return M::EVENT_BANNER_SHOW; });
  c.StaticProperty("EVENT_BANNER_CLICK", [] { return M::EVENT_BANNER_CLICK; });
  c.StaticProperty("EVENT_BANNER_CLOSE", [] { return M::EVENT_BANNER_CLOSE; });
  c.StaticProperty("EVENT_SPLASH_LOADED", [] { return M::EVENT_SPLASH_LOADED; });
  c.StaticProperty("EVENT_SPLASH_LOAD_FAIL", [] { return M::EVENT_SPLASH_LOAD_FAIL; });
  c.StaticProperty("EVENT_SPLASH_SHOW", [] { return M::EVENT_SPLASH_SHOW; });
  c.StaticProperty("EVENT_SPLASH_CLICK", [] { return M::EVENT_SPLASH_CLICK; });
  c.StaticProperty("EVENT_SPLASH_CLOSE", [] { return M::EVENT_SPLASH_CLOSE; });
  c.StaticMethod("IsInitialized", &M::IsInitialized);
  // Init is overloaded, so a bare &M::Init would be ambiguous; the cast names the exact signature.
  // Both forms share one script name, here with two parameters and below with six. A changed
  // native signature must be changed in its cast too, or this stops compiling.
  c.StaticMethod("Init", static_cast<void (*)(double, const Text&)>(&M::Init));
  c.StaticMethod("Init",
                 static_cast<void (*)(double, const Text&, const Text&, const Text&, bool, bool)>(&M::Init));
  c.StaticMethod("RequestPermission", &M::RequestPermission);
  c.StaticMethod("GetVersion", &M::GetVersion);
  c.StaticMethod("LoadRewardVideo", static_cast<void (*)(double)>(&M::LoadRewardVideo));
  // The long form takes two texts and an int after the leading double that the short form takes
  // alone.
  c.StaticMethod("LoadRewardVideo",
                 static_cast<void (*)(double, const Text&, const Text&, int)>(&M::LoadRewardVideo));
  c.StaticMethod("IsRewardReady", &M::IsRewardReady);
  c.StaticMethod("ShowRewardVideo", &M::ShowRewardVideo);
  c.StaticMethod("LoadInterstitial", static_cast<void (*)(double)>(&M::LoadInterstitial));
  // The added text parameter is all that tells this overload from the one above.
  c.StaticMethod("LoadInterstitial", static_cast<void (*)(double, const Text&)>(&M::LoadInterstitial));
  c.StaticMethod("ShowInterstitial", &M::ShowInterstitial);
  c.StaticMethod("LoadBanner", static_cast<void (*)(double)>(&M::LoadBanner));
  c.StaticMethod("LoadBanner", static_cast<void (*)(double, const Text&)>(&M::LoadBanner));
  c.StaticMethod("ShowBanner", &M::ShowBanner);
  c.StaticMethod("HideBanner", &M::HideBanner);
  // LoadSplash is bound without a cast because it has a single signature; a second overload would
  // make this line ambiguous.
  c.StaticMethod("LoadSplash", &M::LoadSplash);
  c.StaticMethod("ShowSplash", &M::ShowSplash);
}
