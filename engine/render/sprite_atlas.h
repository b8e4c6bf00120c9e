// Sprite atlases: named sprites cut from one texture. The asset is JSON of
// type "SpriteAtlas":
//   {"width": 256, "height": 256,
//    "sprites": [{"name": "grass", "rect": [x, y, w, h], "pivot": [0.5, 0.5]}]}
// The texture is made in code at the atlas size (nothing is drawn).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/assets/asset.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteAtlas : public Asset {
 public:
  static constexpr const char* kTypeName = "SpriteAtlas";
  const char* TypeName() const override { return kTypeName; }

  /// Parses the description; raises std::runtime_error for a bad one.
  static std::shared_ptr<SpriteAtlas> Parse(std::string_view json_text);

  /// The sprite of that name, or null.
  std::shared_ptr<Sprite> GetSprite(const std::string& name) const;
  int spriteCount() const { return static_cast<int>(sprites_.size()); }

 private:
  std::map<std::string, std::shared_ptr<Sprite>> sprites_;
};

}  // namespace engine
