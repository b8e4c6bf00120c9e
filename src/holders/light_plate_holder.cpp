/*
 * Shows a shop name over a background picture that is loaded by location. ParsePropertys looks up
 * the image and the text, and the setters work through those handles, doing nothing when the
 * object or the part is gone. setBg is the one awaited operation and checks everything again once
 * its texture has arrived. Facing and scale both write the background's local scale, so the later
 * call decides it.
 */
#include "src/holders/light_plate_holder.h"

#include <cmath>
#include <exception>

#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "src/content/assets/asset_mgr.h"

namespace GOHolder {

void LightPlateHolder::ParsePropertys() {
  _imageLightBackGround = FindComponent<engine::Image>("Image_LightBackGround");
  _textShopName = FindComponent<engine::Text>("Text_ShopName");
}

void LightPlateHolder::Recycle() { AbstractGameObjectHolder::Recycle(false); }

void LightPlateHolder::setShopName(const std::string& name) {
  if (GameObjectInvalid()) return;
  if (engine::Text* t = _textShopName.Get()) t->SetText(name);
}

void LightPlateHolder::setFontSize(int size) {
  if (GameObjectInvalid()) return;
  if (engine::Text* t = _textShopName.Get()) t->SetFontSize(size);
}

engine::Task<bool> LightPlateHolder::setBg(std::string url) {
  auto keep = weak_from_this().lock();  // the script may drop the plate while the texture loads
  if (GameObjectInvalid() || !_imageLightBackGround) co_return false;
  // Numbers this call, so that with two overlapping loads the first holds 1 while the member is 2;
  // it then fails the check below, whichever texture arrives first.
  const unsigned generation = ++bg_generation_;
  std::shared_ptr<engine::Texture2D> texture;
  try {
    texture = co_await AssetMgr::Inst()->LoadAssetAsync<engine::Texture2D>(url);
  } catch (const std::exception& e) {
    engine::LogError("LightPlateHolder.setBg: " + url + ": " + e.what());
  }
  if (!texture || GameObjectInvalid() || generation != bg_generation_) co_return false;
  engine::Image* image = _imageLightBackGround.Get();
  if (!image) co_return false;
  image->SetSprite(engine::Sprite::Create(
      texture, {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
      {0.5f, 0.5f}));
  image->SetNativeSize();
  co_return true;
}

void LightPlateHolder::SetParent(engine::GameObject* parent) { AbstractGameObjectHolder::SetParent(parent); }

void LightPlateHolder::SetVisible(bool v) { SetActive(v); }

void LightPlateHolder::SetDirection(bool isLeft) {
  if (GameObjectInvalid()) return;
  // Stored before the image check, so IsLeft reports the requested facing even when there is no
  // background to flip.
  _isLeft = isLeft;
  engine::Image* bg = _imageLightBackGround.Get();
  if (!bg) return;
  engine::GameObject* go = bg->gameObject();
  engine::Vector3 s = go->localScale();
  // Dropping the sign first makes repeated calls stable: from x = -2, facing right gives -2 again
  // and facing left gives 2.
  const float x = std::fabs(s.x);
  go->SetLocalScale({isLeft ? x : -x, s.y, 1});
}

void LightPlateHolder::SetScale(float x, float y) {
  if (GameObjectInvalid()) return;
  SetLocalScale({1, 1, 1});
  // Replaces the sign of x as well, so a mirrored plate needs a negative x here or a SetDirection
  // call afterwards.
  if (engine::Image* bg = _imageLightBackGround.Get()) bg->gameObject()->SetLocalScale({x, y, 1});
}

engine::Vector2 LightPlateHolder::GetPos() const { return LocalPosition_V2(); }

void LightPlateHolder::SetPos(float x, float y) {
  if (engine::GameObject* go = GameObject()) go->SetLocalPosition({x, y, go->localPosition().z});
}

void LightPlateHolder::SetPosByV2(engine::Vector2 pos) { SetPos(pos.x, pos.y); }

engine::Vector2 LightPlateHolder::Get3DPos() const { return Position_V2(); }

void LightPlateHolder::SetEulerAngle(float x, float y, float z) { SetLocalEulerAngles({x, y, z}); }

void LightPlateHolder::SetEulerAngle(engine::Vector3 euler) { SetLocalEulerAngles(euler); }

}  // namespace GOHolder
