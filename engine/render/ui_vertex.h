// The vertex of UI meshes, the builder through which a graphic's mesh is
// filled and rewritten, and the interface of the components that rewrite
// it (mesh modifiers). Nothing is drawn; the vertices are what a renderer
// would upload.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/mathf.h"

namespace engine {

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(const Vector4&, const Vector4&) = default;
};

/// An 8-bit RGBA colour.
struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color32&, const Color32&) = default;
};

/// One colour component 0..1 as a byte: clamped, times 255, rounded to the
/// nearest integer with halves to the even neighbour; NaN gives 0.
inline uint8_t ColorComponentToByte(float v) {
  if (!(v > 0.0f)) return 0;  // NaN and everything not above 0
  if (v >= 1.0f) return 255;
  float x = v * 255.0f;
  float f = std::floor(x);
  float diff = x - f;
  int n = static_cast<int>(f);  // 0..254, in range
  if (diff > 0.5f || (diff == 0.5f && (n & 1) != 0)) ++n;
  return static_cast<uint8_t>(n);
}

inline Color32 ToColor32(Color c) {
  return {ColorComponentToByte(c.r), ColorComponentToByte(c.g), ColorComponentToByte(c.b),
          ColorComponentToByte(c.a)};
}

/// A UI vertex, fields in this order.
struct UIVertex {
  Vector3 position;
  Vector3 normal;
  Vector4 tangent;
  Color32 color;
  Vector4 uv0, uv1, uv2, uv3;
  friend bool operator==(const UIVertex&, const UIVertex&) = default;
};

/// The vertex list of a mesh being built. Clear keeps the storage, so a
/// builder that is reused allocates nothing once it has grown.
class VertexHelper {
 public:
  int currentVertCount() const { return static_cast<int>(verts_.size()); }
  /// Copies vertex `i` into `out`; nothing when `i` is out of range.
  void PopulateUIVertex(UIVertex& out, int i) const {
    if (i >= 0 && i < currentVertCount()) out = verts_[static_cast<size_t>(i)];
  }
  void SetUIVertex(const UIVertex& v, int i) {
    if (i >= 0 && i < currentVertCount()) verts_[static_cast<size_t>(i)] = v;
  }
  /// Empties the list, keeping its storage.
  void Clear() { verts_.clear(); }
  /// Appends one quad: four vertices in their order (two triangles 0-1-2, 2-3-0).
  void AddUIVertexQuad(const UIVertex (&quad)[4]) {
    for (const UIVertex& v : quad) verts_.push_back(v);
  }
  void AddVert(const UIVertex& v) { verts_.push_back(v); }
  void Reserve(size_t n) { verts_.reserve(n); }
  const std::vector<UIVertex>& vertices() const { return verts_; }

 private:
  std::vector<UIVertex> verts_;
};

/// A component that rewrites the mesh of the graphic on its object each
/// time that graphic is rebuilt. Enabled modifiers run in component order.
class IMeshModifier {
 public:
  virtual ~IMeshModifier() = default;
  virtual void ModifyMesh(VertexHelper& vh) = 0;
};

}  // namespace engine
