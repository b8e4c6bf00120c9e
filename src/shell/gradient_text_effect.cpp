/*
 * Rebuilds a text's mesh so that each character quad becomes a stack of coloured bands. SetStops
 * only stores the colours and marks the text dirty; ModifyMesh reads them at the next rebuild. It
 * copies the builder's vertices to _verts, empties the builder and adds the bands back, with
 * LerpVertex placing their corners and WithAlpha colouring them. _verts and sQuad are scratch
 * space and carry nothing from one rebuild to the next.
 */
#include "src/shell/gradient_text_effect.h"

#include <algorithm>

using engine::Color;
using engine::Color32;
using engine::UIVertex;

UIVertex GradientTextEffect::sQuad[4];

// Room for 16 characters at four vertices each before the buffer has to grow.
GradientTextEffect::GradientTextEffect() { _verts.reserve(64); }

void GradientTextEffect::SetStops(const std::vector<Color>* stops) {
  if (!stops || stops->size() < 2) {
    _stops.reset();
    return;
  }
  if (_stops)
    _stops->assign(stops->begin(), stops->end());
  else
    _stops.emplace(*stops);
  // Without a text the stops are still kept, and they apply whenever ModifyMesh next runs.
  if (engine::Text* g = graphic()) g->SetVerticesDirty();
}

UIVertex GradientTextEffect::LerpVertex(const UIVertex& a, const UIVertex& b, float t) {
  auto lerp = [t](float x, float y) { return x + (y - x) * t; };
  UIVertex v;
  v.position = {lerp(a.position.x, b.position.x), lerp(a.position.y, b.position.y),
                lerp(a.position.z, b.position.z)};
  v.normal = {lerp(a.normal.x, b.normal.x), lerp(a.normal.y, b.normal.y), lerp(a.normal.z, b.normal.z)};
  v.tangent = {lerp(a.tangent.x, b.tangent.x), lerp(a.tangent.y, b.tangent.y), lerp(a.tangent.z, b.tangent.z),
               lerp(a.tangent.w, b.tangent.w)};
  v.uv0 = {lerp(a.uv0.x, b.uv0.x), lerp(a.uv0.y, b.uv0.y), 0, 0};
  v.uv1 = {lerp(a.uv1.x, b.uv1.x), lerp(a.uv1.y, b.uv1.y), 0, 0};
  v.uv2 = {lerp(a.uv2.x, b.uv2.x), lerp(a.uv2.y, b.uv2.y), 0, 0};
  v.uv3 = {lerp(a.uv3.x, b.uv3.x), lerp(a.uv3.y, b.uv3.y), 0, 0};
  // The colour is not blended; ModifyMesh overwrites it right after each call.
  v.color = a.color;
  return v;
}

Color32 GradientTextEffect::WithAlpha(const Color& stop, uint8_t vertexAlpha) {
  // The two alphas multiply, so a faded text stays faded: a stop at 0.5 over a vertex alpha of 128
  // gives about 0.25. The vertex's own red, green and blue are dropped.
  float alpha = stop.a * (static_cast<float>(vertexAlpha) / 255.0f);
  return {engine::ColorComponentToByte(stop.r), engine::ColorComponentToByte(stop.g),
          engine::ColorComponentToByte(stop.b), engine::ColorComponentToByte(alpha)};
}

void GradientTextEffect::ModifyMesh(engine::VertexHelper& vh) {
  if (!IsActive() || !_stops || _stops->size() < 2) return;
  const int count = vh.currentVertCount();
  // A mesh that is not made of whole quads is left untouched, which is why this test comes before
  // Clear.
  if (count == 0 || count % 4 != 0) return;

  _verts.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) vh.PopulateUIVertex(_verts[static_cast<size_t>(i)], i);
  vh.Clear();

  const std::vector<Color>& stops = *_stops;
  const int bands = static_cast<int>(stops.size()) - 1;
  for (int q = 0; q < count; q += 4) {
    const UIVertex* quad = &_verts[static_cast<size_t>(q)];
    float minX = quad[0].position.x, maxX = minX, minY = quad[0].position.y, maxY = minY;
    for (int k = 1; k < 4; ++k) {
      minX = std::min(minX, quad[k].position.x);
      maxX = std::max(maxX, quad[k].position.x);
      minY = std::min(minY, quad[k].position.y);
      maxY = std::max(maxY, quad[k].position.y);
    }
    // The lower bound keeps the divisions below away from zero for a quad without extent.
    const float width = std::max(maxX - minX, 0.0001f), height = std::max(maxY - minY, 0.0001f);
    UIVertex bl{}, tl{}, tr{}, br{};
    for (int k = 0; k < 4; ++k) {
      const UIVertex& v = quad[k];
      // Corners are told apart by position, not by index, so the incoming vertex order does not
      // matter.
      bool right = (v.position.x - minX) / width >= 0.5f;
      bool top = (v.position.y - minY) / height >= 0.5f;
      (top ? (right ? tr : tl) : (right ? br : bl)) = v;
    }
    for (int k = 0; k < bands; ++k) {
      // u and l are the band's upper and lower edges as fractions of the height. Three stops make
      // two bands: 1 to 0.5, then 0.5 to 0. Neighbours share edge and colour, so no seam shows.
      const float u = 1.0f - static_cast<float>(k) / static_cast<float>(bands);
      const float l = 1.0f - static_cast<float>(k + 1) / static_cast<float>(bands);
      const Color& upper = stops[static_cast<size_t>(k)];
      const Color& lower = stops[static_cast<size_t>(k + 1)];
      sQuad[0] = LerpVertex(bl, tl, l);
      sQuad[0].color = WithAlpha(lower, bl.color.a);
      sQuad[1] = LerpVertex(bl, tl, u);
      sQuad[1].color = WithAlpha(upper, bl.color.a);
      sQuad[2] = LerpVertex(br, tr, u);
      sQuad[2].color = WithAlpha(upper, br.color.a);
      sQuad[3] = LerpVertex(br, tr, l);
      sQuad[3].color = WithAlpha(lower, br.color.a);
      vh.AddUIVertexQuad(sQuad);
    }
  }
}
