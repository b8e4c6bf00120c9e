// Script bindings of the image holder.
#include "engine/js/bindings.h"
#include "src/holders/common_image_holder.h"

using GOHolder::CommonImageHolder;

// Each lambda receives the live holder and forwards to the C++ method, so range checks and null
// handling stay in the holder and are not repeated here.
ENGINE_JS_CLASS(CommonImageHolder, "CommonImageHolder") {
  using H = CommonImageHolder;
  c.Base<GOHolder::AbstractGameObjectHolder>();
  // Bound with a getter alone; a script changes the side through SetDirection.
  c.Property("IsLeft", [](H& h) { return h.IsLeft(); });
  c.Property(
      "FadeOutSpeed", [](H& h) { return h.FadeOutSpeed(); }, [](H& h, float v) { h.SetFadeOutSpeed(v); });
  c.Property(
      "ScaleInSpeed", [](H& h) { return h.ScaleInSpeed(); }, [](H& h, float v) { h.SetScaleInSpeed(v); });
  // Also without a setter, because the effect is replaced through InitEffSpine, which recycles the
  // old one.
  c.Property("EffSpineHolder", [](H& h) { return h.EffSpineHolder(); });
  c.Property(
      "imageImage", [](H& h) { return h.imageImage(); },
      [](H& h, engine::Image* image) { h.SetImageImage(image); });
  c.Property("EffFileId", [](H& h) { return h.EffFileId(); });
  c.StaticMethod("Create", [] { return H::Create(); });
  c.Method("Recycle", [](H& h, bool removeFromParent) { h.Recycle(removeFromParent); });
  c.Method("OnRecycled", [](H& h) { h.OnRecycled(); });
  c.Method("ParsePropertys", [](H& h) { h.ParsePropertys(); });
  // The url is moved into InitImage's by-value parameter, so the coroutine owns the text while it
  // awaits the load.
  c.Method("InitImage", [](H& h, std::string url) { return h.InitImage(std::move(url)); });
  c.Method("InitCfg", [](H& h, int cfgId) { return h.InitCfg(cfgId); });
  c.Method("SetSprite", [](H& h, std::shared_ptr<engine::Sprite> sp) { h.SetSprite(std::move(sp)); });
  c.Method("InitEffSpine", [](H& h, int fileID) { return h.InitEffSpine(fileID); });
  c.Method("SetOffsetByCellIndexAndType",
           [](H& h, int cellIndex, int type) { h.SetOffsetByCellIndexAndType(cellIndex, type); });
  c.Method("SetParent", [](H& h, engine::GameObject* parent) { h.SetParent(parent); });
  c.Method("GetImage", [](H& h) { return h.GetImage(); });
  c.Method("SetVisible", [](H& h, bool v) { h.SetVisible(v); });
  c.Method("SetScale", [](H& h, float x, float y) { h.SetScale(x, y); });
  // The height is called ht because h already names the holder.
  c.Method("SetSize", [](H& h, float w, float ht) { h.SetSize(w, ht); });
  c.Method("GetPos", [](H& h) { return h.GetPos(); });
  c.Method("Get3DPos", [](H& h) { return h.Get3DPos(); });
  c.Method("SetPos", [](H& h, float x, float y) { h.SetPos(x, y); });
  c.Method("SetPosByV2", [](H& h, engine::Vector2 pos) { h.SetPosByV2(pos); });
  // Registered twice under one name, once for three numbers and once for a vector; the typed
  // lambda parameters pick the matching C++ overload.
  c.Method("SetEulerAngle", [](H& h, float x, float y, float z) { h.SetEulerAngle(x, y, z); });
  c.Method("SetEulerAngle", [](H& h, engine::Vector3 euler) { h.SetEulerAngle(euler); });
  c.Method("SetDirection", [](H& h, bool isLeft) { h.SetDirection(isLeft); });
  c.Method("GetAlpha", [](H& h) { return h.GetAlpha(); });
  c.Method("SetAlpha", [](H& h, float a) { h.SetAlpha(a); });
  // The option crosses as an int and is turned into the enum, with its range check, inside
  // DoFadeOut.
  c.Method("DoFadeOut", [](H& h, int overOption) { h.DoFadeOut(overOption); });
  c.Method("DoScaleIn", [](H& h) { h.DoScaleIn(); });
  // A direct call advances a running fade or scale-in by deltaTime, on top of the steps the update
  // manager makes.
  c.Method("Update", [](H& h, float deltaTime) { h.Update(deltaTime); });
}
