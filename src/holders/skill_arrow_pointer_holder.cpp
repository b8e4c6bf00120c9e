/*
 * Draws an arc of moving segments with a head at its end, laid out anew by each Update. ComputeArc
 * turns distance and height into a circle and a segment count, CheckSegments fits the pool to that
 * count, and UpdateSegments places everything in the pivot's local space, from the origin to z =
 * d, before putting the pivot at Start facing End. Figures that give no usable arc hide the arrow
 * instead. _segments and _renderers share their indices, so they must grow and shrink together.
 */
#include "src/holders/skill_arrow_pointer_holder.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "src/content/assets/asset_mgr.h"

namespace GOHolder {

using engine::Quaternion;
using engine::Vector3;

namespace {

// NaN limits to 0 as well, so a broken figure never reaches a colour.
float Clamp01(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

// Turns v about the pivot's x axis, +y toward +z.
Vector3 Turn(Vector3 v, float angle) {
  // A quarter turn takes {0, 1, 0} to {0, 0, 1}, so growing angles walk the arc from Start toward
  // End.
  float c = std::cos(angle), s = std::sin(angle);
  return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}

constexpr Vector3 kUp{0, 1, 0};

engine::GameObject* InstantiateUnder(const char* path, engine::GameObject* parent) {
  engine::GameObject* go = nullptr;
  try {
    go = AssetMgr::Inst()->InstantiateGameObjectSync(path);
  } catch (const std::exception& e) {
    engine::LogError(std::string("SkillArrowPointerHolder: ") + e.what());
    return nullptr;
  }
  if (go) go->SetParent(parent, true);
  return go;
}

}  // namespace

SkillArrowArc SkillArrowPointerHolder::ComputeArc(float d, float height, float segmentLength) {
  SkillArrowArc arc;
  arc.d = d;
  const float H = height;
  if (!(H > 0) || !std::isfinite(H) || !std::isfinite(d)) return arc;
  // Radius of the circle through both ends of chord d that rises H above it: d = 8 and H = 2 give
  // 1 + 64 / 16 = 5.
  arc.R = H / 2 + d * d / (8 * H);
  if (!std::isfinite(arc.R)) return arc;
  arc.valid = true;
  // Rounding can push the ratio just past 1 in magnitude (a chord of 0 gives -1).
  arc.theta = std::acos(std::clamp((arc.R - H) / arc.R, -1.0f, 1.0f));
  const float length = 2 * arc.theta * arc.R;
  const float quotient = length / segmentLength;
  // A zero segment length gives infinity and a negative one a negative quotient; both end with no
  // segments. The limit is compared as a float, since converting an out-of-range value to int is
  // undefined.
  if (!std::isfinite(quotient) || !(quotient >= 0)) {
    arc.n = 0;
  } else if (quotient >= static_cast<float>(kMaxSegments)) {
    arc.n = kMaxSegments;
    arc.capped = true;
  } else {
    // One more than the whole steps: the arc above is about 9.27 long, so segments of length 1
    // make 10.
    arc.n = static_cast<int>(quotient) + 1;
  }
  arc.a = segmentLength / arc.R;
  // The z reached half a step along the arc, about 0.32 in that example; SegmentAlpha uses it as
  // the width of both fades.
  arc.zHalf = d / 2 + Turn({0, arc.R - H, -d / 2}, arc.a / 2).z;
  return arc;
}

float SkillArrowPointerHolder::SegmentAlpha(float z, float zHalf, float d, float fadeDistance) {
  // Fades in from z = 0 and out toward d - fadeDistance. With zHalf 0.32, d 8 and fadeDistance 2,
  // z = 3 gives 1, z = 5.84 gives 0.5, and 6 or more gives 0.
  return Clamp01(Clamp01(z / zHalf) + Clamp01((d - fadeDistance - z) / zHalf) - 1);
}

void SkillArrowPointerHolder::ParsePropertys() { _transformPivot = FindTransform("private_Transform_Pivot"); }

void SkillArrowPointerHolder::Update() {
  if (GameObjectInvalid() || !_transformPivot) return;
  UpdateSegments();
}

void SkillArrowPointerHolder::HideBroken(const char* why) {
  // Warns once per broken spell; the next valid arc clears the flag.
  if (!warned_broken_) {
    engine::LogWarning(std::string("SkillArrowPointerHolder: ") + why + "; the arrow is hidden");
    warned_broken_ = true;
  }
  Disable();
}

void SkillArrowPointerHolder::UpdateSegments() {
  // Cleared first, so that Disable does its full pass if this update turns out broken, and so that
  // an update after Disable shows the arrow again.
  _disabled = false;
  engine::GameObject* pivot = _transformPivot.Get();
  const float d = (End - Start).magnitude();
  const float H = Height;
  if (!(H > 0) || !std::isfinite(H)) return HideBroken("Height must be a finite number above 0");
  if (!std::isfinite(d)) return HideBroken("the distance from Start to End is not finite");
  const SkillArrowArc arc = ComputeArc(d, H, SegmentLength);
  if (!arc.valid) return HideBroken("the radius of the arc is not finite");
  warned_broken_ = false;
  if (arc.capped) {
    if (!warned_capped_)
      engine::LogWarning("SkillArrowPointerHolder: the arc asks for more than " +
                         std::to_string(kMaxSegments) + " segments; it gets " + std::to_string(kMaxSegments));
    warned_capped_ = true;
  } else {
    warned_capped_ = false;
  }

  const int n = arc.n;
  CheckSegments(n);

  const float R = arc.R, a = arc.a;
  // The arc's top lies at y = H and its start at the origin: with R = 5, centre {0, -3, 4} plus
  // the start radius {0, 3, -4} is zero.
  const Vector3 centre{0, -(R - H), d / 2};
  if (n > 0) {
    float phi = engine::Time::time * Speed * a;
    // Keeps only the part within one step. After a full step each segment stands where its
    // neighbour began, so the jump back is not seen. A step of 0 yields NaN, which becomes 0
    // below.
    phi = phi - a * std::floor(phi / a);
    phi = std::isfinite(phi) ? std::clamp(phi, 0.0f, a) : 0.0f;
    const Vector3 s = Turn({0, R - H, -d / 2}, phi);
    // The pool can be shorter than n when a segment could not be instantiated.
    for (int i = 0; i < n && i < static_cast<int>(_segments.size()); ++i) {
      engine::GameObject* seg = _segments[i].Get();
      if (!seg) continue;
      const Vector3 v = Turn(s, static_cast<float>(i) * a);
      const Vector3 p = centre + v;
      seg->SetLocalPosition(p);
      // v points from the circle's centre outward, so each segment's up axis stands square to the
      // arc.
      seg->SetLocalRotation(Quaternion::FromToRotation(kUp, v));
      SetSegmentAlpha(static_cast<size_t>(i), SegmentAlpha(p.z, arc.zHalf, d, FadeDistance));
    }
  }

  engine::GameObject* head = _arrow.Get();
  if (!head) {
    head = InstantiateUnder(::GOHolder::GameObjectPath::SkillArrow, pivot);
    _arrow = head;
  }
  if (head) {
    if (!head->activeSelf()) head->SetActive(true);
    head->SetLocalPosition({0, 0, d});
    head->SetLocalRotation(Quaternion::FromToRotation(kUp, {0, R - H, d / 2}));
  }

  pivot->SetPosition(Start);
  pivot->SetRotation(Quaternion::LookRotation(End - Start, Upwards));
}

void SkillArrowPointerHolder::CheckSegments(int n) {
  engine::GameObject* pivot = _transformPivot.Get();
  // A segment destroyed from outside is made again in its place.
  for (size_t k = 0; k < _segments.size() && static_cast<int>(k) < n; ++k) {
    if (_segments[k]) continue;
    engine::GameObject* go = InstantiateUnder(::GOHolder::GameObjectPath::SkillSegment, pivot);
    if (!go) return;
    _segments[k] = go;
    AdoptRenderer(k, go);
  }
  while (static_cast<int>(_segments.size()) < n) {
    engine::GameObject* go = InstantiateUnder(::GOHolder::GameObjectPath::SkillSegment, pivot);
    if (!go) break;  // logged; the arc goes on with the segments it has
    _segments.emplace_back(go);
    AdoptRenderer(_segments.size() - 1, go);
  }
  // Surplus segments are hidden, not destroyed: going from 10 to 6 keeps the last four for a
  // longer arc later.
  for (size_t k = 0; k < _segments.size(); ++k) {
    engine::GameObject* go = _segments[k].Get();
    if (!go) continue;
    const bool active = static_cast<int>(k) < n;
    if (go->activeSelf() != active) go->SetActive(active);
  }
}

void SkillArrowPointerHolder::AdoptRenderer(size_t index, engine::GameObject* segment) {
  auto* r = segment->GetComponent<engine::MeshRenderer>();
  // Its own material copy is made now, so the frames after never allocate.
  if (r) r->material();
  // A null renderer is stored too, otherwise later segments would no longer match their index.
  if (index < _renderers.size())
    _renderers[index] = r;
  else
    _renderers.emplace_back(r);
}

void SkillArrowPointerHolder::ForgetLastRenderer() {
  if (!_renderers.empty()) _renderers.pop_back();
}

void SkillArrowPointerHolder::SetSegmentAlpha(size_t index, float alpha) {
  if (index >= _renderers.size()) return;
  engine::MeshRenderer* r = _renderers[index].Get();
  if (!r) return;  // a segment without a renderer keeps its colour
  const std::shared_ptr<engine::Material>& m = r->material();
  if (!m) return;
  engine::Color c = m->color();
  c.a = alpha;
  m->SetColor(c);
}

void SkillArrowPointerHolder::Disable() {
  // Makes repeated calls cheap; UpdateSegments resets the flag whenever it runs.
  if (_disabled) return;
  if (engine::GameObject* head = _arrow.Get()) head->SetActive(false);
  for (auto& h : _segments)
    if (engine::GameObject* go = h.Get()) go->SetActive(false);
  _disabled = true;
}

void SkillArrowPointerHolder::OnRecycled() {
  AbstractGameObjectHolder::OnRecycled();
  if (engine::GameObject* head = _arrow.Get()) engine::GameObject::Destroy(head);
  _arrow = nullptr;
  while (!_segments.empty()) {
    if (engine::GameObject* go = _segments.back().Get()) engine::GameObject::Destroy(go);
    _segments.pop_back();
    // Pops the matching renderer handle, keeping both lists equally long.
    ForgetLastRenderer();
  }
}

}  // namespace GOHolder
