/*
 * Shows an item's icon with optional overlay images placed on top of it. SetData looks the item up
 * in the config table and hands over to UpdateView, which loads the sprites and fits the overlays
 * to the root's size. The overlay images live under one container and are reused from one item to
 * the next: OverlayAt fills gaps, and surplus ones are destroyed at the end of an update that
 * shows overlays.
 */
#include "src/holders/asset_icon_holder.h"

#include <exception>

#include "src/config/config_mgr.h"
#include "src/content/assets/asset_mgr.h"

namespace GOHolder {

using engine::Handle;
using engine::Image;

engine::Task<std::shared_ptr<AssetIconHolder>> AssetIconHolder::Create() {
  return CreateHolder<AssetIconHolder>();
}

void AssetIconHolder::ParsePropertys() {
  imageIcon = FindComponent<Image>("public_Image_Icon");
  rectTransformOverlayIcons = FindComponent<engine::RectTransform>("public_RectTransform_OverlayIcons");
  engine::RectTransform* container = rectTransformOverlayIcons.Get();
  if (!container) return;
  // A root from the pool may still carry overlays made for an earlier holder. They are recognised
  // by the name that OverlayAt gives them and taken over in child order, instead of being doubled.
  for (engine::GameObject* child : container->gameObject()->children()) {
    if (child->name() != kOverlayIconName) continue;
    if (Image* img = child->GetComponent<Image>()) {
      if (!_overlayIcons) _overlayIcons.emplace();
      _overlayIcons->emplace_back(img);
    }
  }
}

void AssetIconHolder::SetData(int id) {
  if (GameObjectInvalid()) return;
  const auto* table = ConfigMgr::GameAssetConfig();
  // With no table _config becomes null, so UpdateView hides the icon and the container and the
  // previous item does not stay visible.
  _config = table ? table->Get(id, true) : nullptr;
  if (!table)
    engine::LogError("AssetIconHolder.SetData: the item table is not loaded, id " + std::to_string(id));
  UpdateView();
}

std::shared_ptr<engine::Sprite> AssetIconHolder::LoadIconSprite(const std::string& location) {
  std::shared_ptr<engine::Texture2D> tex;
  try {
    tex = AssetMgr::Inst()->LoadAssetSync<engine::Texture2D>(location);
  } catch (const std::exception& e) {
    engine::LogError(std::string(AssetMgr::kSyncError) + location + ", " + e.what());
  }
  // A failed load ends as a null sprite, so one missing picture does not stop the rest of the
  // update.
  if (!tex) return nullptr;
  auto sprite = engine::Sprite::Create(
      tex, {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())}, {0.5f, 0.5f});
  return sprite;
}

// Needs a live container, which UpdateView checks beforehand, and indices requested upwards from
// 0, so that an appended image lands at the index asked for.
Image* AssetIconHolder::OverlayAt(size_t index) {
  if (!_overlayIcons) _overlayIcons.emplace();
  auto& list = *_overlayIcons;
  if (index < list.size())
    if (Image* img = list[index].Get()) return img;
  engine::GameObject* go = engine::GameObject::Create(kOverlayIconName);
  go->AddComponent<engine::RectTransform>();
  Image* img = go->AddComponent<Image>();
  go->SetParent(rectTransformOverlayIcons->gameObject(), true);
  // A gone image is replaced where it stood, so indices stay the overlays'.
  if (index < list.size())
    list[index] = Handle<Image>(img);
  else
    list.emplace_back(img);
  return img;
}

void AssetIconHolder::UpdateView() {
  Image* icon = imageIcon.Get();
  engine::RectTransform* container = rectTransformOverlayIcons.Get();
  if (!_config) {
    if (icon) {
      icon->SetSprite(nullptr);
      icon->gameObject()->SetActive(false);
    }
    if (container) container->gameObject()->SetActive(false);
    return;
  }
  if (icon) {
    icon->gameObject()->SetActive(true);
    icon->SetSprite(LoadIconSprite("Icon/Item/" + _config->Icon() + ".png"));
  }

  const auto& names = _config->OverlayIcon();
  const auto& positions = _config->OverlayPos();
  const size_t count = names ? names->size() : 0;
  if (container) container->gameObject()->SetActive(count > 0);
  // With no overlays the existing images stay under the hidden container, ready for the next item.
  if (count == 0 || !container) return;

  bool lengthLogged = false;
  auto logLength = [&] {
    if (lengthLogged) return;
    lengthLogged = true;
    engine::LogError("道具" + std::to_string(_config->Id()) + "的覆盖图标与位置长度不一致！");
  };
  // A length mismatch is reported once per update, yet the overlays that do have a full entry are
  // still shown.
  if (!positions || positions->size() != count) logLength();

  engine::Vector2 size{0, 0};
  if (auto* rect = GameObject()->GetComponent<engine::RectTransform>()) size = rect->sizeDelta();
  const float w = size.x, h = size.y;

  for (size_t i = 0; i < count; ++i) {
    Image* img = OverlayAt(i);
    engine::GameObject* go = img->gameObject();
    // An entry needs three numbers: x, y and size, each a fraction of the root's size.
    const bool placed = positions && i < positions->size() && (*positions)[i].size() >= 3;
    if (!placed) {
      // No full entry: hidden rather than shown at a made-up place.
      logLength();
      go->SetActive(false);
      continue;
    }
    const auto& p = (*positions)[i];
    go->SetActive(true);
    img->SetSprite(LoadIconSprite("Icon/" + (*names)[i] + ".png"));
    go->SetLocalScale({1, 1, 1});
    auto* rt = go->GetComponent<engine::RectTransform>();
    if (!rt) continue;
    // x and y run from the top left corner, while the result is an offset from the centre with y
    // upwards. For a 100 x 100 root, {0.25, 0.25, 0.5} gives the position (-25, 25) and the size
    // 50 x 50.
    rt->SetAnchoredPosition({w * p[0] - w * 0.5f, h * 0.5f - h * p[1]});
    rt->SetSizeDelta({w * p[2], h * p[2]});
  }

  // The list exists here because count is above 0 and OverlayAt has run. With five images and a
  // count of 2, the last three are destroyed.
  auto& list = *_overlayIcons;
  while (list.size() > count) {
    if (Image* img = list.back().Get()) engine::GameObject::Destroy(img->gameObject());
    list.pop_back();
  }
}

}  // namespace GOHolder
