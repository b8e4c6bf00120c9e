// The aiming arrow of a skill: a circular arc from Start to End, bulging
// toward Upwards by Height, drawn as a row of segment objects that flow
// along it and fade near both ends, with an arrow head at the end.
//
// The script sets the public fields and calls Update whenever the arrow is
// to be laid out (every frame while it aims). Segments and the head are
// instantiated directly (never pooled) the first time an arc needs them; an
// ordinary frame only moves, turns and recolours them, and allocates nothing.
#pragma once

#include <vector>

#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_renderer.h"
#include "src/holders/abstract_game_object_holder.h"

namespace GOHolder {

/// The figures of one arc in the pivot's frame (start at the origin, end on +z).
struct SkillArrowArc {
  bool valid = false;   // false: Height not above 0 or a non-finite figure
  float d = 0;          // chord length
  float R = 0;          // radius
  float theta = 0;      // half angle (radians)
  float a = 0;          // angle per segment (radians)
  float zHalf = 0;      // z of the arc half a segment after the start
  int n = 0;            // segment count
  bool capped = false;  // more than kMaxSegments asked
};

class SkillArrowPointerHolder : public AbstractGameObjectHolder {
 public:
  static constexpr const char* GameObjectPath = ::GOHolder::GameObjectPath::SkillArrowPointer;
  /// No arc ever gets more segments than this.
  static constexpr int kMaxSegments = 512;

  const char* TemplatePath() const override { return GameObjectPath; }

  /* THE SCRIPT'S FIELDS */

  /// How far the middle of the arc rises above the chord (world units); above 0.
  float Height = 0.4f;
  /// Arc length per segment.
  float SegmentLength = 0.55f;
  /// Distance before the end at which the segments have faded out.
  float FadeDistance = 0.35f;
  /// Segment lengths per second the segments flow along the arc.
  float Speed = 1.5f;
  /// World position of the arc's start (a field: it hides the base's Start,
  /// which Init still calls through the base).
  engine::Vector3 Start{0, 0, 0};
  /// World position of the arc's end.
  engine::Vector3 End{0, 1, 0};
  /// World direction toward which the arc bulges.
  engine::Vector3 Upwards{0, 0, -1};

  /* OPERATIONS */

  /// Lays the arc out for the current frame.
  void Update();
  /// Hides the head and every segment until the next Update.
  void Disable();
  void OnRecycled() override;
  void ParsePropertys() override;

  /// The figures for a chord of length d with these settings.
  static SkillArrowArc ComputeArc(float d, float height, float segmentLength);
  /// The alpha of a segment at z along the chord.
  static float SegmentAlpha(float z, float zHalf, float d, float fadeDistance);

  /* FOR TESTS */

  engine::GameObject* Pivot() const { return _transformPivot.Get(); }
  engine::GameObject* Arrow() const { return _arrow.Get(); }
  const std::vector<engine::Handle<engine::GameObject>>& Segments() const { return _segments; }
  bool Disabled() const { return _disabled; }
  const std::vector<engine::Handle<engine::MeshRenderer>>& Renderers() const { return _renderers; }

 private:
  void UpdateSegments();
  void CheckSegments(int n);
  /// Hides everything as Disable does, warning once until a sound arc.
  void HideBroken(const char* why);
  // The mesh renderer of each segment, kept beside _segments.
  void AdoptRenderer(size_t index, engine::GameObject* segment);
  void ForgetLastRenderer();
  void SetSegmentAlpha(size_t index, float alpha);

  engine::Handle<engine::GameObject> _transformPivot;
  engine::Handle<engine::GameObject> _arrow;
  std::vector<engine::Handle<engine::GameObject>> _segments;
  std::vector<engine::Handle<engine::MeshRenderer>> _renderers;
  bool _disabled = false;
  bool warned_broken_ = false;
  bool warned_capped_ = false;
};

}  // namespace GOHolder
