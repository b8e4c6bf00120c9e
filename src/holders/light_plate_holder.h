// A shop-name plate: a background picture loaded by location, a name text
// and a facing flip. It never detaches from its parent when recycled.
#pragma once

#include <memory>
#include <string>

#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/tasks/task.h"
#include "src/holders/abstract_game_object_holder.h"

namespace GOHolder {

class LightPlateHolder : public AbstractGameObjectHolder {
 public:
  static constexpr const char* GameObjectPath = ::GOHolder::GameObjectPath::LightPlate;
  const char* TemplatePath() const override { return GameObjectPath; }

  /// Facing set by SetDirection; false by default.
  bool IsLeft() const { return _isLeft; }

  void ParsePropertys() override;
  using AbstractGameObjectHolder::Recycle;
  /// Recycles staying under the parent.
  virtual void Recycle();

  void setShopName(const std::string& name);
  void setFontSize(int size);
  /// Loads the texture at `url` as the background (a centred sprite over the
  /// whole texture, native size). False when it does not load, or when the
  /// plate was recycled, destroyed or given a newer background meanwhile.
  engine::Task<bool> setBg(std::string url);
  /// Re-parents the root, keeping its world position.
  void SetParent(engine::GameObject* parent);
  void SetVisible(bool v);
  /// The background's x scale: +|x| facing left, -|x| facing right; z 1.
  void SetDirection(bool isLeft);
  /// Root scale (1, 1, 1), background scale (x, y, 1).
  void SetScale(float x, float y);
  engine::Vector2 GetPos() const;
  void SetPos(float x, float y);
  void SetPosByV2(engine::Vector2 pos);
  /// x and y of the root's world position.
  engine::Vector2 Get3DPos() const;
  void SetEulerAngle(float x, float y, float z);
  void SetEulerAngle(engine::Vector3 euler);

  engine::Image* ImageLightBackGround() const { return _imageLightBackGround.Get(); }
  engine::Text* TextShopName() const { return _textShopName.Get(); }

 private:
  engine::Handle<engine::Image> _imageLightBackGround;
  engine::Handle<engine::Text> _textShopName;
  bool _isLeft = false;
  unsigned bg_generation_ = 0;
};

}  // namespace GOHolder
