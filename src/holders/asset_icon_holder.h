// An item's icon with overlay icons placed by the item row: the icon image
// "public_Image_Icon" and the overlay container
// "public_RectTransform_OverlayIcons", under which the holder keeps one
// image named "overlayicon" per overlay of the row.
//
// Overlay positions are fractions of the icon's root rect: x from its left
// edge, y from its top edge and a size for both axes. An overlay without a
// full position entry is hidden (with the length error, once per update).
// Icon textures are loaded synchronously; one that does not load leaves its
// image without a sprite and the view goes on.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "src/config/config_items.h"
#include "src/holders/abstract_game_object_holder.h"

namespace GOHolder {

class AssetIconHolder : public AbstractGameObjectHolder {
 public:
  static constexpr const char* GameObjectPath = ::GOHolder::GameObjectPath::AssetIcon;
  static constexpr const char kOverlayIconName[] = "overlayicon";

  const char* TemplatePath() const override { return GameObjectPath; }
  static engine::Task<std::shared_ptr<AssetIconHolder>> Create();

  /// Finds the two children and adopts the overlay images a reused pooled
  /// object still carries, so that none stays shown without an owner.
  void ParsePropertys() override;
  /// The row of `id` (a missing one logs) and the view update.
  void SetData(int id);

  /// The row given to SetData, or null.
  const GameAssetConfigItem* config() const { return _config; }
  /// The overlay images this holder keeps, in overlay order (tests).
  const std::optional<std::vector<engine::Handle<engine::Image>>>& overlayIcons() const {
    return _overlayIcons;
  }

  /// Child "public_Image_Icon".
  engine::Handle<engine::Image> imageIcon;
  /// Child "public_RectTransform_OverlayIcons": the overlay container.
  engine::Handle<engine::RectTransform> rectTransformOverlayIcons;

 private:
  void UpdateView();
  /// The overlay image at `index`, made (or remade in place) when missing.
  engine::Image* OverlayAt(size_t index);
  /// A sprite over the whole texture at `location`, or null (the asset
  /// manager has logged the failure).
  static std::shared_ptr<engine::Sprite> LoadIconSprite(const std::string& location);

  std::optional<std::vector<engine::Handle<engine::Image>>> _overlayIcons;
  const GameAssetConfigItem* _config = nullptr;
};

}  // namespace GOHolder
