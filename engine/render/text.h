// UI texts: a text with a font size and a colour, and the mesh a renderer
// would draw, one quad per character. Nothing is rasterised: every code
// point is a box of the font size's height, half as wide below U+1100 and
// square from there on (the wide scripts), laid out from the origin to the
// right and downwards, one line per line feed.
//
// The mesh is rebuilt when it is dirty (text, size or colour changed, or
// SetVerticesDirty asked): for active texts after the frame's LateUpdate,
// and for any text when its vertices are read. A rebuild lays the quads out
// into the text's own vertex builder, then hands that builder to each
// enabled mesh modifier on the object, in component order. The builder is
// reused, so a warm rebuild allocates nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/render/ui_vertex.h"

namespace engine {

class Text : public Behaviour {
 public:
  std::string TypeName() const override { return "Text"; }
  /// Fields: "text" (string), "fontSize" (int), "color" ([r, g, b, a] 0..1).
  void Deserialize(const nlohmann::json& fields) override;
  nlohmann::json Serialize() const override;

  const std::string& text() const { return text_; }
  void SetText(std::string_view t);
  int fontSize() const { return font_size_; }
  void SetFontSize(int size);
  Color color() const { return color_; }
  void SetColor(Color c);

  /// The width of the widest line.
  float preferredWidth() const;
  /// Horizontal advance of one code point at `fontSize`.
  static float Advance(uint32_t codePoint, int fontSize);

  /// Asks for a rebuild of the mesh.
  void SetVerticesDirty();
  bool verticesDirty() const { return dirty_; }
  /// The mesh, rebuilt first when dirty.
  const std::vector<UIVertex>& vertices();
  /// Rebuilds the mesh now.
  void Rebuild();
  /// Number of rebuilds so far (tests).
  int rebuildCount() const { return rebuild_count_; }

  void OnEnable() override;

  /// Rebuilds every dirty active text (the frame's late step runs it).
  static void RebuildDirtyTexts();

 private:
  void Enqueue();

  std::string text_;
  int font_size_ = 14;
  Color color_{0.196f, 0.196f, 0.196f, 1};
  bool dirty_ = true;
  bool queued_ = false;
  int rebuild_count_ = 0;
  VertexHelper builder_;
};

/// Base of the mesh modifiers of a UI text: it knows its graphic (the text
/// on its object) and marks it dirty when it is enabled or disabled, so the
/// text is rebuilt with or without it.
class BaseMeshEffect : public Behaviour, public IMeshModifier {
 public:
  /// The text on the same object, or null.
  Text* graphic() const { return gameObject() ? gameObject()->GetComponent<Text>() : nullptr; }
  /// Enabled, and its object active in the hierarchy.
  bool IsActive() const { return isActiveAndEnabled(); }
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
