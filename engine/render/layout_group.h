// Layout groups of UI children. Only their padding is kept: nothing is laid
// out here; holders read the padding to size their objects.
#pragma once

#include "engine/core/scene.h"

namespace engine {

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

class LayoutGroup : public Behaviour {
 public:
  /// Fields: {"padding": [left, right, top, bottom]}.
  void Deserialize(const nlohmann::json& fields) override;
  const RectOffset& padding() const { return padding_; }
  void SetPadding(RectOffset p) { padding_ = p; }

 private:
  RectOffset padding_;
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  std::string TypeName() const override { return "HorizontalLayoutGroup"; }
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  std::string TypeName() const override { return "VerticalLayoutGroup"; }
};

}  // namespace engine
