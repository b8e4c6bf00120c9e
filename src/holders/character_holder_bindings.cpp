// Script bindings of the UI character holder and of the extra-skeleton
// dictionary both character holders hand out live. GameObjectPath, the
// shared data cache, AcquireSpineData and ReleaseSpineData stay native.
// The effect containers and the nickname cross as their scene objects.
#include "engine/js/bindings.h"
#include "src/holders/character_holder.h"

using GOHolder::CharacterHolder;
using GOHolder::CustomSpineData;
using GOHolder::CustomSpineDataDictionary;

// Exposes two native classes to script by name: the extra-skeleton dictionary and the character
// holder that owns one. Plain members are bound by pointer, while lambdas adapt the signatures
// that differ, such as optional lists and transform handles. The dictionary travels as a shared
// pointer, so entries a script adds or removes are at once those the holder sees. State stays on
// the native side; the lambdas keep none of their own.
ENGINE_JS_CLASS(CustomSpineDataDictionary, "CustomSpineDataDictionary") {
  using D = CustomSpineDataDictionary;
  c.Constructor<>();
  c.Property("Count", [](D& d) { return static_cast<int>(d.size()); });
  // Looks up with find, not the map's operator[], so reading an absent key gives null and adds no
  // entry; Count stays the same.
  c.Indexer([](D& d, int key) -> std::shared_ptr<CustomSpineData> {
    auto it = d.find(key);
    return it == d.end() ? nullptr : it->second;
  });
  // Inserts or overwrites. A null value is stored as well: ContainsKey then answers true although
  // the indexer gives null.
  c.Method("set_Item", [](D& d, int key, std::shared_ptr<CustomSpineData> v) { d[key] = std::move(v); });
  c.Method("ContainsKey", [](D& d, int key) { return d.count(key) > 0; });
  // A map erases 0 or 1 entries per key, so the answer is true only when the key was present.
  c.Method("Remove", [](D& d, int key) { return d.erase(key) > 0; });
  c.Method("Clear", [](D& d) { d.clear(); });
  // A snapshot in ascending key order: entries added as 7, then 2, come out as 2, 7. Script can
  // remove entries while walking it, since the array is separate from the map.
  c.Property("Keys", [](D& d) {
    std::vector<int> keys;
    for (const auto& [k, v] : d) keys.push_back(k);
    return keys;
  });
}

ENGINE_JS_CLASS(CharacterHolder, "CharacterHolder") {
  using H = CharacterHolder;
  using engine::Vector2;
  c.Base<GOHolder::AbstractGameObjectHolder>();
  c.Constructor<>();
  c.StaticMethod("Create", &H::Create);
  c.Constant("MaterialPropertySourceName", std::string(H::MaterialPropertySourceName));

  // The getter returns an empty optional on each call, so what SetSkin was given cannot be read
  // back here.
  c.Property("Skin", &H::Skin);
  c.Property("IsLeft", &H::IsLeft);
  c.Property("CurrentAni", &H::CurrentAni);
  c.Property("Graph", [](H& h) { return h.Graph(); });
  c.Property("ScaleValue", &H::ScaleValue);
  // An absent list reads as an empty one. The list is copied but its titles are shared, so
  // resizing the copy leaves the layout alone. Rows with an invalid id can be null.
  c.Property("TitleHolders", [](H& h) { return h.TitleHolders() ? *h.TitleHolders() : H::TitleList{}; });
  c.Property("EffSpineHolder", [](H& h) { return h.EffSpineHolder(); });
  c.Property("FileId", &H::FileId);
  c.Property("EffFileId", &H::EffFileId);

  c.Property(
      "CustomSpineDataDict", [](H& h) { return h.CustomSpineDataDict; },
      [](H& h, std::shared_ptr<GOHolder::CustomSpineDataDictionary> d) {
        // Assigning null installs a fresh empty dictionary, which keeps the field non-null for
        // code that uses it without a check. Otherwise the holder adopts the very object passed,
        // and later script edits to it still count.
        h.CustomSpineDataDict = d ? std::move(d) : std::make_shared<GOHolder::CustomSpineDataDictionary>();
      });
  c.Property(
      "rectTransformBottomEffectContainer",
      [](H& h) -> engine::GameObject* {
        // The handle can yield null, so it is tested before the scene object is asked for.
        auto* r = h.rectTransformBottomEffectContainer.Get();
        return r ? r->gameObject() : nullptr;
      },
      [](H& h, engine::GameObject* go) {
        // The holder stores the object's RectTransform, not the object; passing null clears the
        // field.
        h.rectTransformBottomEffectContainer = go ? go->GetComponent<engine::RectTransform>() : nullptr;
      });
  c.Property(
      "rectTransformTopEffectContainer",
      [](H& h) -> engine::GameObject* {
        auto* r = h.rectTransformTopEffectContainer.Get();
        return r ? r->gameObject() : nullptr;
      },
      [](H& h, engine::GameObject* go) {
        h.rectTransformTopEffectContainer = go ? go->GetComponent<engine::RectTransform>() : nullptr;
      });
  c.Property(
      "textNickname", [](H& h) { return h.textNickname.Get(); },
      [](H& h, engine::GameObject* go) { h.textNickname = go; });

  // Leaving out the graph passes a null one, which loads the skeleton without moving the character
  // into a canvas.
  c.Method("InitSpine", &H::InitSpine, engine::js::Defaults(std::shared_ptr<engine::ui::GGraph>()));
  c.Method("InitEffSpine", &H::InitEffSpine);
  // The native parameter is optional, but script passes a plain list. An empty list serves as well
  // as an absent one: the layout counts 0 rows and recycles the titles left from before.
  c.Method("SetTitle",
           [](H& h, std::vector<int> ids, float scale, float beginPosY, float lineGap, bool clearInvalid) {
             return h.SetTitle(std::move(ids), scale, beginPosY, lineGap, clearInvalid);
           });
  c.Method("SetNickname", &H::SetNickname);
  c.Method("AddCustomSpine", &H::AddCustomSpine);
  c.Method("RemoveCustomSpine", &H::RemoveCustomSpine);
  c.Method("ClearCustomSpines", &H::ClearCustomSpines);
  c.Method("SetCustomSpineTransform", &H::SetCustomSpineTransform);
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
  // SetParent is inherited rather than declared in CharacterHolder; the lambda fixes the script
  // form to a single scene object.
  c.Method("SetParent", [](H& h, engine::GameObject* parent) { h.SetParent(parent); });
  c.Method("SetScale", &H::SetScale);
  c.Method("SetFreeze", &H::SetFreeze);
  c.Method("SetShadowActive", &H::SetShadowActive);
  c.Method("GetPos", &H::GetPos);
  c.Method("SetPos", &H::SetPos);
  c.Method("SetPosByV2", &H::SetPosByV2);
  c.Method("Get3DPos", &H::Get3DPos);
  c.Method("GetSkeletonGraphic", &H::GetSkeletonGraphic);
  c.Method("DoHitShake", &H::DoHitShake);
  c.Method("StopHitShake", &H::StopHitShake);
  c.Method("Update", [](H& h, float deltaTime) { h.Update(deltaTime); });
  // No default is bound for removeFromParent, unlike the last argument of InitSpine and
  // ChangeSlot.
  c.Method("Recycle", [](H& h, bool removeFromParent) { h.Recycle(removeFromParent); });
  c.Method("Destroy", [](H& h) { h.Destroy(); });
  c.Method("OnRecycled", [](H& h) { h.OnRecycled(); });
  c.Method("ParsePropertys", [](H& h) { h.ParsePropertys(); });
}
