// Script bindings of the world-space character holder. GameObjectPath stays
// native; Destroy is the base's.
#include "engine/js/bindings.h"
#include "src/holders/character2_holder.h"

using GOHolder::Character2Holder;

// Publishes the native class on top of its abstract base. InitSpine, SetTitle, AddCustomSpine and
// ChangeSlot hand script a task with a bool result, and CustomSpineDataDict is the one property
// that script can assign.
ENGINE_JS_CLASS(Character2Holder, "Character2Holder") {
  using H = Character2Holder;
  c.Base<GOHolder::AbstractGameObjectHolder>();
  c.Constructor<>();
  c.StaticMethod("Create", &H::Create);
  c.Constant("MaterialPropertySourceName", std::string(H::MaterialPropertySourceName));

  c.Property("Skin", &H::Skin);
  c.Property("IsLeft", &H::IsLeft);
  c.Property("CurrentAni", &H::CurrentAni);
  c.Property("Graph", &H::Graph);
  // An absent list and an empty one both reach script as an empty list. The getter returns a copy,
  // so the holder's own list is not exposed to changes.
  c.Property("TitleHolders", [](H& h) { return h.TitleHolders() ? *h.TitleHolders() : H::TitleList{}; });
  c.Property("FileId", &H::FileId);

  c.Property(
      "CustomSpineDataDict", [](H& h) { return h.CustomSpineDataDict; },
      [](H& h, std::shared_ptr<GOHolder::CustomSpineDataDictionary> d) {
        // The native methods dereference the dictionary without a check, so null is turned into a
        // new empty one. An AddCustomSpine still waiting on the old dictionary then answers false.
        h.CustomSpineDataDict = d ? std::move(d) : std::make_shared<GOHolder::CustomSpineDataDictionary>();
      });

  c.Method("InitSpine", &H::InitSpine);
  c.Method("SetTitle",
           [](H& h, std::vector<int> ids, float scale, float beginPosY, float lineGap, bool clearInvalid) {
             // Script passes a plain list, so the native call made here always carries a value in
             // its optional, even for an empty list.
             return h.SetTitle(std::move(ids), scale, beginPosY, lineGap, clearInvalid);
           });
  c.Method("AddCustomSpine", &H::AddCustomSpine);
  c.Method("SetCustomSpineTransform", &H::SetCustomSpineTransform);
  c.Method("RemoveCustomSpine", &H::RemoveCustomSpine);
  c.Method("ClearCustomSpines", &H::ClearCustomSpines);
  // The token may be left out, and ChangeSlot does not read it.
  c.Method("ChangeSlot", &H::ChangeSlot,
           engine::js::Defaults(std::shared_ptr<GOHolder::ChangeSlotCancelToken>()));
  c.Method("RestoreSourceSlot", &H::RestoreSourceSlot);
  c.Method("SkeletonValid", &H::SkeletonValid);
  c.Method("PlayAni", &H::PlayAni);
  c.Method("SetTimeScale", &H::SetTimeScale);
  c.Method("ResetAni", &H::ResetAni);
  c.Method("GetAniDuration", &H::GetAniDuration);
  c.Method("SetDirection", &H::SetDirection);
  c.Method("SetSkin", &H::SetSkin);
  c.Method("SetVisible", &H::SetVisible);
  c.Method("SetParent", [](H& h, engine::GameObject* parent) { h.SetParent(parent); });
  c.Method("SetScale", &H::SetScale);
  c.Method("SetFreeze", &H::SetFreeze);
  c.Method("SetShadowActive", &H::SetShadowActive);
  c.Method("GetPos", &H::GetPos);
  c.Method("SetPos", &H::SetPos);
  c.Method("SetPosByV2", &H::SetPosByV2);
  c.Method("Get3DPos", &H::Get3DPos);
  c.Method("GetSkeletonAnimation", &H::GetSkeletonAnimation);
  c.Method("SetSortOrder", &H::SetSortOrder);
  c.Method("Recycle", [](H& h, bool removeFromParent) { h.Recycle(removeFromParent); });
  c.Method("OnRecycled", [](H& h) { h.OnRecycled(); });
  c.Method("ParsePropertys", [](H& h) { h.ParsePropertys(); });
}
