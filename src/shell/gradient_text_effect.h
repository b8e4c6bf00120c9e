// A vertical colour gradient over every character of a UI text: a mesh
// modifier on the text's object that splits each character quad into one
// band per pair of neighbouring colour stops, the first stop at the top of
// the character and the last at its bottom. The drop item's name label
// carries one when its name holds a gradient mark.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/render/text.h"
#include "engine/render/ui_vertex.h"

class GradientTextEffect : public engine::BaseMeshEffect {
 public:
  GradientTextEffect();
  std::string TypeName() const override { return "GradientTextEffect"; }

  /// Fewer than two colours (or none) clear the gradient without asking the
  /// text for a rebuild: the last gradient stays until the text's next
  /// rebuild. Otherwise the stops are copied and the text is marked dirty.
  void SetStops(const std::vector<engine::Color>* stops);
  void SetStops(const std::vector<engine::Color>& stops) { SetStops(&stops); }
  /// The stops, or null when no gradient is set.
  const std::vector<engine::Color>* stops() const { return _stops ? &*_stops : nullptr; }

  /// Rewrites the character quads of the text's mesh (see the header comment).
  void ModifyMesh(engine::VertexHelper& vh) override;

 private:
  static engine::UIVertex LerpVertex(const engine::UIVertex& a, const engine::UIVertex& b, float t);
  static engine::Color32 WithAlpha(const engine::Color& stop, uint8_t vertexAlpha);

  std::optional<std::vector<engine::Color>> _stops;
  std::vector<engine::UIVertex> _verts;
  // One quad handed to the builder at a time; shared, as rebuilds run one
  // at a time on the main thread.
  static engine::UIVertex sQuad[4];
};
