// Script bindings of the generic skeletal holders. Holders cross as shared
// pointers; the awaitable loads answer Promises.
#include "engine/js/bindings.h"
#include "src/holders/common_spine_holder.h"

using GOHolder::AbstractGameObjectHolder;
using GOHolder::CommonSpine2Holder;
using GOHolder::CommonSpineHolder;

namespace {

// The members both holders share, bound on each.
template <class H, class C>
void BindShared(C& c) {
  // A holder made with the script's constructor does not pass through CreateHolder, as one from
  // Create does.
  c.template Constructor<>();
  c.StaticMethod("Create", [] { return H::Create(); });
  c.Constant("MaterialPropertySourceName", std::string(H::MaterialPropertySourceName));
  // Holds no value until a SetSkin call has succeeded.
  c.Property("Skin", [](H& h) { return h.Skin(); });
  c.Property("IsLeft", [](H& h) { return h.IsLeft(); });
  c.Property("CurrentAni", [](H& h) { return h.CurrentAni(); });
  c.Property("FileId", [](H& h) { return h.FileId(); });
  // The task must be returned, not just started, for the script to get a Promise it can wait on.
  c.Method("InitSpine", [](H& h, int fileID) { return h.InitSpine(fileID); });
  c.Method("PlayAni", [](H& h, int ani, float timeScale, bool loop, bool afterRecycle, bool force) {
    h.PlayAni(ani, timeScale, loop, afterRecycle, force);
  });
  c.Method("SetTimeScale", [](H& h, float t) { h.SetTimeScale(t); });
  // Leaves the holder and its row in place, so a script can call PlayAni again right after it.
  c.Method("ResetAni", [](H& h) { h.ResetAni(); });
  c.Method("GetAniDuration", [](H& h, int ani) { return h.GetAniDuration(ani); });
  c.Method("SetDirection", [](H& h, bool isLeft) { h.SetDirection(isLeft); });
  c.Method("SetSkin", [](H& h, const std::string& skin) { h.SetSkin(skin); });
  c.Method("SetParent", [](H& h, engine::GameObject* parent) { h.SetParent(parent); });
  // SetVisible is not virtual and each holder has its own, so it must be called through H; through
  // the shared base it would not be found, and the world holder's switch to full update would be
  // lost.
  c.Method("SetVisible", [](H& h, bool v) { h.SetVisible(v); });
  c.Method("SetScale", [](H& h, float x, float y) { h.SetScale(x, y); });
  // The result type differs too: a SkeletonGraphic for the UI holder, a SkeletonAnimation for the
  // world one.
  c.Method("GetSkeletonGraphic", [](H& h) { return h.GetSkeletonGraphic(); });
  c.Method("GetPos", [](H& h) { return h.GetPos(); });
  c.Method("SetPos", [](H& h, float x, float y) { h.SetPos(x, y); });
  c.Method("SetPos", [](H& h, engine::Vector2 v) { h.SetPos(v); });
  c.Method("Get3DPos", [](H& h) { return h.Get3DPos(); });
  c.Method("SetEulerAngle", [](H& h, float x, float y, float z) { h.SetEulerAngle(x, y, z); });
  c.Method("SetEulerAngle", [](H& h, engine::Vector3 v) { h.SetEulerAngle(v); });
  c.Method("DoFade", [](H& h, float duration, float startAlpha, float endAlpha, int overOption,
                        int easeEnum) { h.DoFade(duration, startAlpha, endAlpha, overOption, easeEnum); });
  c.Method("Recycle", [](H& h, bool removeFromParent) { h.Recycle(removeFromParent); });
  // Called directly, this skips the killing of fades and the new load version, which sit in
  // Recycle.
  c.Method("OnRecycled", [](H& h) { h.OnRecycled(); });
  // Looks the renderer up again by its name under the holder.
  c.Method("ParsePropertys", [](H& h) { h.ParsePropertys(); });
}

}  // namespace

ENGINE_JS_CLASS(CommonSpineHolder, "CommonSpineHolder") {
  c.Base<AbstractGameObjectHolder>();
  BindShared<CommonSpineHolder>(c);
  // Null until InitEffSpine has stored an effect, and again after a recycle. It may still be
  // loading when read.
  c.Property("EffSpineHolder", [](CommonSpineHolder& h) { return h.EffSpineHolder(); });
  c.Property("EffFileId", [](CommonSpineHolder& h) { return h.EffFileId(); });
  // The only one of the loading calls that answers no Promise: it does its work before it returns.
  c.Method("InitSpineByAnother", [](CommonSpineHolder& h, engine::SkeletonGraphic* g, int fileID) {
    h.InitSpineByAnother(g, fileID);
  });
  c.Method("InitEffSpine", [](CommonSpineHolder& h, int fileID) { return h.InitEffSpine(fileID); });
  c.Method("SetFreeze", [](CommonSpineHolder& h, bool v) { h.SetFreeze(v); });
}

ENGINE_JS_CLASS(CommonSpine2Holder, "CommonSpine2Holder") {
  c.Base<AbstractGameObjectHolder>();
  BindShared<CommonSpine2Holder>(c);
  c.Method("SetColor", [](CommonSpine2Holder& h, engine::Color col) { h.SetColor(col); });
  c.Method("SetGray", [](CommonSpine2Holder& h, bool isGray) { h.SetGray(isGray); });
  // Before the first load has succeeded this answers (0, 0), so scripts should wait for InitSpine
  // before laying out by it.
  c.Method("GetSkeletonSize", [](CommonSpine2Holder& h) { return h.GetSkeletonSize(); });
}
