// Script bindings of the second scene's behaviour and of the curves it
// hands out. The fields the script does not reach (_instance, _showFPS and
// the curve fields) stay unbound.
#include "engine/js/bindings.h"
#include "src/boot/boot_r5v.h"

namespace {
// The script only reads a curve: its keys come out as copies.
std::shared_ptr<engine::AnimationCurve> Shared(const std::shared_ptr<const engine::AnimationCurve>& c) {
  return std::const_pointer_cast<engine::AnimationCurve>(c);
}
}  // namespace

ENGINE_JS_CLASS(engine::AnimationCurve, "AnimationCurve") {
  using C = engine::AnimationCurve;
  c.Constructor([](std::vector<engine::Keyframe> keys) { return std::make_shared<C>(std::move(keys)); });
  c.Property("keys", [](C& curve) { return curve.keys(); });
  c.Property("length", [](C& curve) { return curve.length(); });
  c.Method("Evaluate", &C::Evaluate);
}

ENGINE_JS_CLASS(Boot_R5V, "Boot_R5V") {
  using B = Boot_R5V;
  c.Constructor<>();
  c.StaticProperty("Instance", [] { return B::Instance(); });
  c.StaticProperty(
      "FakeDisconnect", [] { return B::FakeDisconnect(); }, [](bool v) { B::SetFakeDisconnect(v); });
  c.Property("DropCurve", [](B& b) { return Shared(b.DropCurve()); });
  c.Property("HitShakeCurve", [](B& b) { return Shared(b.HitShakeCurve()); });
  c.Method("TryDynamicUpdate", &B::TryDynamicUpdate);
  c.Property("varInt", &B::varInt);
  c.Property("varInt2", &B::varInt2);
  c.Property("varFloat", &B::varFloat);
  c.Property("varFloat2", &B::varFloat2);
  c.Property("varBool", &B::varBool);
  c.Property("varBool2", &B::varBool2);
  c.Property("varString", &B::varString);
  c.Property("varString2", &B::varString2);
  c.Property("varV3", &B::varV3);
}
