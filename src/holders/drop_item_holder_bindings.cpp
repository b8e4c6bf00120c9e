// Script bindings of the drop item holder. The gradient-name parsing, the
// label update and the pattern are its own business and stay unbound.
#include "engine/js/bindings.h"
#include "src/holders/drop_item_holder.h"

using GOHolder::DropItemHolder;

namespace {
// The row is read-only table data; the script only reads or hands it back.
GameAssetConfigItem* Mutable(const GameAssetConfigItem* row) { return const_cast<GameAssetConfigItem*>(row); }
}  // namespace

ENGINE_JS_CLASS(DropItemHolder, "DropItemHolder") {
  using H = DropItemHolder;
  c.Base<GOHolder::AbstractGameObjectHolder>();
  c.StaticMethod("Create", &H::Create);
  c.Constant("MaterialPropertySourceName", std::string(H::MaterialPropertySourceName));
  c.Constant("EnableSuperEffect", H::EnableSuperEffect);
  c.Method("Recycle", [](H& h, bool removeFromParent) { h.Recycle(removeFromParent); });
  c.Method("OnRecycled", [](H& h) { h.OnRecycled(); });
  c.Method("ParsePropertys", [](H& h) { h.ParsePropertys(); });
  c.Method("SetData", &H::SetData);
  c.Method("SetDataWithName", &H::SetDataWithName);
  c.Property("AssetConfig", [](H& h) { return Mutable(h.AssetConfig()); });
  c.Method("InitSpine", &H::InitSpine);
  c.Method("InitSpine2", &H::InitSpine2);
  c.Method("PlayAni", &H::PlayAni);
  c.Method("PlayAni2", &H::PlayAni2);
  c.Method("SetTimeScale", &H::SetTimeScale);
  c.Method("SetTimeScale2", &H::SetTimeScale2);
  c.Property("CurrentAni", &H::CurrentAni);
  c.Property("CurrentAni2", &H::CurrentAni2);
  c.Method("SetPos", &H::SetPos);
  c.Method("SetPosByV2", &H::SetPosByV2);
  c.Method("SetSkeletonGraphicShowScale", &H::SetSkeletonGraphicShowScale);
  c.Method("SetSkeletonGraphicShow2Scale", &H::SetSkeletonGraphicShow2Scale);
  c.Method("SetSkeletonGraphicShowColor", &H::SetSkeletonGraphicShowColor);
  c.Method("SetSkeletonGraphicShow2Color", &H::SetSkeletonGraphicShow2Color);
  c.Method("SetShake", &H::SetShake);
  c.Method("Update", [](H& h, float deltaTime) { h.Update(deltaTime); });
  c.Property("imageY", &H::imageY);
}
