/*
 * Turns an atlas description into sprites that all share one white texture, checking each part as
 * it goes. A bad entry raises and drops the whole atlas, so no half-filled one is returned.
 */
#include "engine/render/sprite_atlas.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/json_nesting.h"

namespace engine {

std::shared_ptr<SpriteAtlas> SpriteAtlas::Parse(std::string_view json_text) {
  // Nesting is checked on the raw text, before the parser gets to work on it.
  if (auto err = JsonNestingError(json_text); !err.empty()) throw std::runtime_error("sprite atlas: " + err);
  auto j = nlohmann::json::parse(json_text);
  if (!j.is_object()) throw std::runtime_error("sprite atlas: not an object");
  int w = j.value("width", 0), h = j.value("height", 0);
  // The limit is 67,108,864 pixels, such as 8192 by 8192, which at four bytes each is 256 MiB. It
  // has to be tested before the texture is allocated.
  if (w < 0 || h < 0 || int64_t{w} * h > (int64_t{1} << 26))
    throw std::runtime_error("sprite atlas: bad size");
  auto atlas = std::make_shared<SpriteAtlas>();
  auto texture = Sprite::CreateTexture(w, h, {1, 1, 1, 1});
  const auto& list = j.contains("sprites") ? j["sprites"] : nlohmann::json::array();
  if (!list.is_array()) throw std::runtime_error("sprite atlas: sprites is not a list");
  for (const auto& s : list) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
      throw std::runtime_error("sprite atlas: a sprite without a name");
    auto r = s.value("rect", std::vector<float>{0, 0, 0, 0});
    auto p = s.value("pivot", std::vector<float>{0.5f, 0.5f});
    if (r.size() != 4 || p.size() != 2) throw std::runtime_error("sprite atlas: bad rect or pivot");
    auto sprite = Sprite::Create(texture, {r[0], r[1], r[2], r[3]}, {p[0], p[1]});
    sprite->SetName(s["name"].get<std::string>());
    // A repeated name replaces the earlier sprite, so the last entry wins.
    atlas->sprites_[sprite->name()] = sprite;
  }
  return atlas;
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : it->second;
}

}  // namespace engine
