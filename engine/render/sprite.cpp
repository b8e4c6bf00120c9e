/*
 * Builds sprites as views that share ownership of a texture, and fills plain one-colour textures
 * for them in memory.
 */
#include "engine/render/sprite.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
  if (!texture) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->texture_ = std::move(texture);
  s->rect_ = rect;
  s->pivot_ = pivot;
  s->pixels_per_unit_ = pixelsPerUnit;
  return s;
}

std::shared_ptr<Texture2D> Sprite::CreateTexture(int width, int height, Color fill) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  auto byte = [](float c) {
    // Clamps, then rounds by adding a half before truncating: 0.5 becomes 127.5 + 0.5 = 128.
    return static_cast<char>(c <= 0 ? 0 : c >= 1 ? 255 : static_cast<int>(c * 255.0f + 0.5f));
  };
  const char px[4] = {byte(fill.r), byte(fill.g), byte(fill.b), byte(fill.a)};
  auto data = std::make_shared<std::string>();
  data->reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // The count is widened to 64 bits before multiplying, since width times height can exceed an
  // int.
  for (int64_t i = 0; i < int64_t{width} * height; ++i) data->append(px, 4);
  return std::make_shared<Texture2D>(width, height, std::move(data));
}

}  // namespace engine
