// Script bindings of the frame-animation holders. The row crosses as a
// plain object copy {Id, File} (empty before a successful lookup).
#include <map>
#include <string>

#include "engine/js/bindings.h"
#include "src/holders/common_sf_holder.h"

namespace {

// A null row gives an empty map, so a script finds neither key instead of meeting a null. The map
// is built anew on each call, so a script that changes it does not reach the row.
std::map<std::string, engine::Object> RowOf(const SFAniFileConfigItem* row) {
  std::map<std::string, engine::Object> out;
  if (!row) return out;
  out["Id"] = engine::Object(row->Id());
  out["File"] = engine::Object(row->File().str());
  return out;
}

// The members both holders declare alike.
template <class H, class C>
void BindShared(C& c) {
  // C is a template parameter, so the word template is needed before Base for the compiler to read
  // the angle bracket as an argument list. The calls below deduce their arguments and go without
  // it.
  c.template Base<GOHolder::AbstractGameObjectHolder>();
  c.Constant("ANIMATION_CLIP_NAME", std::string(GOHolder::SFHolderBase::ANIMATION_CLIP_NAME));
  c.Property("SFAniFileConfig", [](H& h) { return RowOf(h.SFAniFileConfig()); });
  c.Property("CurrentPlayTimes", [](H& h) { return h.CurrentPlayTimes(); });
  c.Property("MaxPlayTimes", [](H& h) { return h.MaxPlayTimes(); });
  // The second function makes the property writable; with a getter alone, as for CurrentPlayTimes
  // above, no setter is bound. Writes go through the holder's own setter, not to a field.
  c.Property(
      "FadeOutSpeed", [](H& h) { return h.FadeOutSpeed(); }, [](H& h, float v) { h.SetFadeOutSpeed(v); });
  c.Property(
      "ScaleInSpeed", [](H& h) { return h.ScaleInSpeed(); }, [](H& h, float v) { h.SetScaleInSpeed(v); });
  c.Property(
      "Scale", [](H& h) { return h.Scale(); }, [](H& h, engine::Vector2 v) { h.SetScale(v); });
  c.Property(
      "Position", [](H& h) { return h.Position(); }, [](H& h, engine::Vector2 v) { h.SetPosition(v); });
  c.Property(
      "Speed", [](H& h) { return h.Speed(); }, [](H& h, float v) { h.SetSpeed(v); });
  // The spelling is the name scripts read, so changing the string changes the script interface.
  c.Property("AnimatonClipDuration", [](H& h) { return h.AnimatonClipDuration(); });
  c.Property(
      "Alpha", [](H& h) { return h.Alpha(); }, [](H& h, float v) { h.SetAlpha(v); });
  c.StaticMethod("Create", [] { return H::Create(); });
  c.Method("Recycle", [](H& h, bool removeFromParent) { h.Recycle(removeFromParent); });
  c.Method("GetAnimator", [](H& h) { return h.GetAnimator(); });
  c.Method("SetDoFadeOutCD", [](H& h, float cd, int overOption) { h.SetDoFadeOutCD(cd, overOption); });
  c.Method("DoFadeOut", [](H& h, int overOption) { h.DoFadeOut(overOption); });
  c.Method("DoScaleIn", [](H& h) { h.DoScaleIn(); });
  c.Method("Update", [](H& h, float deltaTime) { h.Update(deltaTime); });
  c.Method("ParsePropertys", [](H& h) { h.ParsePropertys(); });
}

}  // namespace

using GOHolder::CommonSFHolder;
using GOHolder::CommonSFHolder2;

ENGINE_JS_CLASS(CommonSFHolder, "CommonSFHolder") {
  using H = CommonSFHolder;
  // H cannot be deduced from c, so it is named here, while C is deduced.
  BindShared<H>(c);
  c.Property("Image", [](H& h) { return h.Image(); });
  // InitSF stays out of BindShared because the other holder's version takes a fifth argument,
  // maskInteractionModel.
  c.Method("InitSF", [](H& h, int fileID, float speed, int playTimes, int playCompletedOption) {
    return h.InitSF(fileID, speed, playTimes, playCompletedOption);
  });
}

ENGINE_JS_CLASS(CommonSFHolder2, "CommonSFHolder2") {
  using H = CommonSFHolder2;
  BindShared<H>(c);
  c.Property("SpriteRenderer", [](H& h) { return h.SpriteRenderer(); });
  c.Method("InitSF", [](H& h, int fileID, float speed, int playTimes, int playCompletedOption,
                        int maskInteractionModel) {
    return h.InitSF(fileID, speed, playTimes, playCompletedOption, maskInteractionModel);
  });
  c.Method("GetSpriteSize", [](H& h) { return h.GetSpriteSize(); });
  c.Method("SetPivot", [](H& h, float x, float y) { return h.SetPivot(x, y); });
  // The same name is bound for both argument forms, two floats or one Vector2; dropping either
  // takes that form away from scripts.
  c.Method("SetPivot", [](H& h, engine::Vector2 pivot) { return h.SetPivot(pivot); });
  c.Method("SetSortOrder", [](H& h, int layerId, int orderStart) { h.SetSortOrder(layerId, orderStart); });
}
