/*
 * Loads cell textures onto UI images and sorts content records among the floor, ornament and life
 * parts of a cell. CellCom::SetConfig files a record with one part; CellCom::SetImg later has the
 * floor and then the ornament load and show theirs, so the records must be in place first. Parts
 * and records can vanish while a load is pending, so the coroutines take a handle before waiting
 * and test it before touching members again.
 */
#include "src/battle/map/map_cell_legacy.h"

#include "engine/render/rect_transform.h"
#include "src/content/assets/asset_mgr.h"

std::shared_ptr<engine::Sprite> BaseCom::MakeSprite(const std::shared_ptr<engine::Texture2D>& texture) {
  if (!texture) return nullptr;
  // At 100 pixels a unit, a 200 by 50 texture gives a sprite of 2 by 0.5 units.
  return engine::Sprite::Create(
      texture, {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
      {0.5f, 0.5f}, 100);
}

engine::Image* BaseCom::Image(const char* what) const {
  engine::Image* image = img.Get();
  // TypeName is virtual, so the text names the concrete part, as in "LifeCom.SetImg: img is null".
  if (!image) throw CellImageMissingError(std::string(TypeName()) + "." + what + ": img is null");
  return image;
}

// Needs a non-null texture: MakeSprite would accept null, but the size below reads it. Both
// callers test it first.
engine::Image* BaseCom::ShowTexture(const std::shared_ptr<engine::Texture2D>& texture, const char* what) {
  engine::Image* image = Image(what);
  image->SetOverrideSprite(MakeSprite(texture));
  if (engine::RectTransform* rt = image->rectTransform())
    rt->SetSizeDelta({static_cast<float>(texture->width()), static_cast<float>(texture->height())});
  return image;
}

void BaseCom::SetNull() { Image("SetNull")->SetOverrideSprite(nullptr); }

engine::Task<bool> BaseCom::ChangeImg(std::string icon) {
  // The load may outlive this component: after it, only the handle is trusted.
  engine::Handle<BaseCom> self(this);
  auto texture = co_await AssetMgr::Inst()->LoadAssetAsync<engine::Texture2D>(TextureLocation(icon));
  if (!self) co_return false;
  if (texture) {
    engine::Image* image = ShowTexture(texture, "ChangeImg");
    if (!config) throw CellConfigMissingError(TypeName() + ".ChangeImg: config is null");
    if (engine::RectTransform* rt = image->rectTransform()) rt->SetPivot({config->offsetX, config->offsetY});
  }
  co_return true;
}

engine::Task<bool> BaseCom::SetImg() {
  if (!config) co_return false;
  engine::Handle<BaseCom> self(this);
  auto texture = co_await AssetMgr::Inst()->LoadAssetAsync<engine::Texture2D>(
      TextureLocation(std::to_string(config->icon)));
  if (!self) co_return false;
  // The record may have been taken away during the load.
  if (!texture || !config) co_return false;
  engine::Image* image = ShowTexture(texture, "SetImg");
  if (engine::RectTransform* rt = image->rectTransform()) rt->SetPivot({config->offsetX, config->offsetY});
  engine::GameObject* go = gameObject();
  engine::Vector3 scale = go->localScale();
  // Only the sign carries the flip; an earlier x magnitude is lost, so (2, 2, 1) becomes (-1, 2,
  // 1) when flipped.
  scale.x = config->isFlip ? -1.0f : 1.0f;
  go->SetLocalScale(scale);
  co_return true;
}

void CellCom::CheckParts(const char* what) const {
  const char* missing = !floor ? "floor" : !orn ? "orn" : !life ? "life" : nullptr;
  if (missing) throw CellPartMissingError(std::string("CellCom.") + what + ": " + missing + " is null");
}

void CellCom::SetConfig(std::shared_ptr<GameMap::EditorBaseConfig> config) {
  CheckParts("SetConfig");
  if (!config) throw CellConfigMissingError("CellCom.SetConfig: config is null");
  switch (config->type) {
    case 3:
    case 4:
    case 5:
      life->config = std::move(config);
      break;
    case 2:
      orn->config = std::move(config);
      break;
    case 1:
      floor->config = std::move(config);
      break;
    default:
      break;
  }
}

bool CellCom::GetBeOccupied() {
  CheckParts("GetBeOccupied");
  // The first part with a record decides: a life record that permits entry gives true even over a
  // floor with noEntry set.
  for (BaseCom* part : {static_cast<BaseCom*>(life.Get()), static_cast<BaseCom*>(orn.Get()),
                        static_cast<BaseCom*>(floor.Get())})
    if (part->config) return !part->config->noEntry;
  return false;
}

engine::Task<bool> CellCom::SetImg(float plus) {
  (void)plus;
  CheckParts("SetImg");
  engine::Handle<CellCom> self(this);
  if (floor->config) {
    // The floor's answer is dropped, so a missing floor texture does not hold back the ornament.
    co_await floor->SetImg();
    if (!self) co_return false;
  }
  // The ornament may have gone while the floor loaded.
  OrnamentaCom* o = orn.Get();
  if (!o) co_return false;
  if (o->config) {
    co_await o->SetImg();
    if (!self) co_return false;
  }
  co_return true;
}
