/*
 * Checks an arrow drawn as an arc of segments with a head at its end, first as plain figures and
 * then as live objects. ComputeArc turns chord, height and segment length into a radius, an angle
 * and a count, and SegmentAlpha turns a place along the chord into an opacity; neither needs a
 * world. The fixture packs small prefabs, opens them offline and steps frames until a holder is
 * ready. Tests then change the holder's fields and call Update before they look at the objects.
 * Segment positions are compared in the pivot's space, where z runs from start to end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "src/holders/skill_arrow_pointer_holder.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/support/world_fixture.h"

extern std::atomic<bool> g_counting;
extern std::atomic<long> g_allocations;

using namespace engine;
using GOHolder::SkillArrowArc;
using GOHolder::SkillArrowPointerHolder;
namespace Path = GOHolder::GameObjectPath;

namespace {

// Degrees per radian, 180 / pi: arcs carry radians, while the expected values are written in
// degrees.
constexpr float kDeg = 57.29578f;

// The radius follows from chord d and height H as d * d / (8 * H) + H / 2, so d 1 and H 0.4 give
// 0.3125 + 0.2 = 0.5125. Theta is half the arc's angle, acos((R - H) / R), here acos(0.2195) or
// 77.32 degrees.
TEST(SkillArrowArc, Figures) {
  struct Case {
    float d, height, segmentLength;
    // zHalf is the z reached half a segment past the start: 0.5 - 0.5125 * sin(77.32 - 30.74
    // degrees) = 0.1278.
    float R, thetaDeg, zHalf;
    // The counts fit the whole part of arc length over segment length, plus one: 1.383 / 0.55 =
    // 2.51 gives 3, and 1.383 / 0.2 = 6.9 gives 7.
    int n;
  } cases[] = {
      {1, 0.4f, 0.55f, 0.5125f, 77.32f, 0.1278f, 3},
      {2, 0.4f, 0.55f, 1.45f, 43.60f, NAN, 5},
      {0, 0.4f, 0.55f, 0.2f, 180, NAN, 3},  // a whole circle of length pi H
      {1, 0.4f, 0.2f, 0.5125f, 77.32f, NAN, 7},
  };
  for (const Case& c : cases) {
    SkillArrowArc arc = SkillArrowPointerHolder::ComputeArc(c.d, c.height, c.segmentLength);
    EXPECT_TRUE(arc.valid);
    EXPECT_NEAR(arc.R, c.R, 1e-5f) << c.d;
    EXPECT_NEAR(arc.theta * kDeg, c.thetaDeg, 0.01f) << c.d;
    EXPECT_EQ(arc.n, c.n) << c.d;
    EXPECT_NEAR(arc.a, c.segmentLength / c.R, 1e-5f) << c.d;
    // NAN in a row means the value is not checked there; it needs isnan, since NAN compares
    // unequal even to itself.
    if (!std::isnan(c.zHalf)) {
      EXPECT_NEAR(arc.zHalf, c.zHalf, 1e-4f) << c.d;
    }
    EXPECT_FALSE(arc.capped);
  }
  // d 1: the arc spans about 154.6 degrees and is about 1.383 long.
  SkillArrowArc one = SkillArrowPointerHolder::ComputeArc(1, 0.4f, 0.55f);
  EXPECT_NEAR(2 * one.theta * one.R, 1.383f, 1e-3f);
  EXPECT_NEAR(one.a * kDeg, 61.49f, 0.01f);
}

TEST(SkillArrowArc, BrokenQuotientsGiveNoSegmentsAndCountsAreCapped) {
  const float nan = std::nanf("");
  struct Case {
    float segmentLength;
    int n;
    // Tells a count that was cut from one that lands on 512 by itself: the last row's quotient is
    // about 511.5, which gives 512 with no cut.
    bool capped;
  } cases[] = {
      {0, 0, false},      // infinite quotient
      {-0.5f, 0, false},  // negative
      {nan, 0, false},
      {INFINITY, 1, false},  // a quotient of 0: one segment
      {1e-9f, 512, true},    // would be about 1.4e9 (a raw cast overflows)
      {1.3832f / 511.5f, 512, false},
  };
  for (const Case& c : cases) {
    SkillArrowArc arc = SkillArrowPointerHolder::ComputeArc(1, 0.4f, c.segmentLength);
    EXPECT_EQ(arc.n, c.n) << c.segmentLength;
    EXPECT_EQ(arc.capped, c.capped) << c.segmentLength;
  }
  // Rounding may push (R - H) / R just past -1 for a zero chord: clamped, not NaN.
  for (float h : {0.4f, 1e-7f, 3e7f, 0.1f, 123.456f}) {
    SkillArrowArc arc = SkillArrowPointerHolder::ComputeArc(0, h, 0.55f);
    EXPECT_FALSE(std::isnan(arc.theta)) << h;
  }
  // A zero, negative or NaN height, or an infinite chord, describes no circle, and valid is what
  // reports it.
  EXPECT_FALSE(SkillArrowPointerHolder::ComputeArc(1, 0, 0.55f).valid);
  EXPECT_FALSE(SkillArrowPointerHolder::ComputeArc(1, -1, 0.55f).valid);
  EXPECT_FALSE(SkillArrowPointerHolder::ComputeArc(1, nan, 0.55f).valid);
  EXPECT_FALSE(SkillArrowPointerHolder::ComputeArc(INFINITY, 0.4f, 0.55f).valid);
  EXPECT_FALSE(SkillArrowPointerHolder::ComputeArc(1e30f, 1e-30f, 0.55f).valid) << "radius overflows";
}

// Opacity rises over the first zHalf of the chord and falls to 0 at 0.35 before its end. With
// chord 1 and zHalf 0.1278, z 0.064 gives 0.064 / 0.1278 = 0.5 and z 0.6 gives (0.65 - 0.6) /
// 0.1278 = 0.39. Results stay within 0 to 1.
TEST(SkillArrowArc, Alphas) {
  const float zHalf = SkillArrowPointerHolder::ComputeArc(1, 0.4f, 0.55f).zHalf;
  struct Case {
    float z, alpha;
  } cases[] = {{0.5f, 1}, {0.6f, 0.39f}, {0.65f, 0}, {0.9f, 0}, {0.064f, 0.5f}, {0, 0}, {-0.1f, 0}};
  for (const Case& c : cases)
    EXPECT_NEAR(SkillArrowPointerHolder::SegmentAlpha(c.z, zHalf, 1, 0.35f), c.alpha, 0.01f) << c.z;
  // With z and zHalf both 0 the rise would be 0 / 0.
  EXPECT_EQ(SkillArrowPointerHolder::SegmentAlpha(0, 0, 1, 0.35f), 0.0f) << "NaN never reaches a colour";
  EXPECT_EQ(SkillArrowPointerHolder::SegmentAlpha(0.5f, NAN, 1, 0.35f), 0.0f);
}

class SkillArrowTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    dir_.Prefab(Path::SkillArrowPointer, "SkillArrowPointer", R"([{"name": "private_Transform_Pivot"}])");
    dir_.Prefab(Path::SkillArrow, "SkillArrow");
    // SegmentTemplate is virtual and called from SetUp, not from a constructor, so a derived
    // fixture's override is what gets packed.
    dir_.Write(Path::SkillSegment, SegmentTemplate());
    // The packed output must exist before it is opened; a failed ASSERT leaves SetUp here.
    ASSERT_EQ(dir_.Pack(), 0);
    content_test::OpenOffline(dir_.out());
  }
  virtual std::string SegmentTemplate() const { return R"({"objects": [{"name": "SkillSegment"}]})"; }
  // After the first frame has made the segments and the head, moving the
  // start allocates nothing and makes no object.
  void ExpectOrdinaryFramesAllocateNothing() {
    auto h = Create();
    // The chord shrinks from about 1.60 to 1.57 over the ten moves, and both lengths need 4
    // segments, so the count never changes while allocations are counted.
    h->End = {0.5f, 1.5f, 0.25f};
    h->Update();
    const size_t live = GameObject::LiveCount();
    g_allocations = 0;
    // Counting is on only around the moves and updates, so creation and the test macros add
    // nothing to the total.
    g_counting = true;
    for (int i = 0; i < 10; ++i) {
      h->Start.x += 0.01f;
      h->Update();
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(GameObject::LiveCount(), live);
    h->Recycle(false);
  }
  std::shared_ptr<SkillArrowPointerHolder> Create() {
    // Creation is a task that may take several frames, so game time can be past 0 at the first
    // Update; tests read Time::time instead of assuming a value.
    auto t = GOHolder::CreateHolder<SkillArrowPointerHolder>();
    while (!t.IsCompleted()) Application::Get().Step(1 / 60.f);
    return t.Result();
  }
  static int ActiveSegments(const SkillArrowPointerHolder& h) {
    int n = 0;
    for (auto& s : h.Segments())
      if (s && s->activeSelf()) ++n;
    return n;
  }
  content_test::ContentDir dir_;
};

TEST_F(SkillArrowTest, DefaultsLayAThreeSegmentArc) {
  auto h = Create();
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->Pivot(), nullptr);
  EXPECT_EQ(h->Arrow(), nullptr) << "nothing made before the first Update";
  EXPECT_TRUE(h->Segments().empty());
  h->Update();
  ASSERT_EQ(h->Segments().size(), 3u);
  EXPECT_EQ(ActiveSegments(*h), 3);
  ASSERT_NE(h->Arrow(), nullptr);
  EXPECT_EQ(h->Arrow()->parent(), h->Pivot());
  EXPECT_EQ(h->Arrow()->localPosition(), (Vector3{0, 0, 1}));
  // The head's up axis points from the centre to the end.
  Vector3 headUp = h->Arrow()->localRotation().Rotate({0, 1, 0});
  // End minus centre over the radius: (0, 0, 1) - (0, -0.1125, 0.5), whose length is 0.5125.
  Vector3 toEnd = Vector3{0, 0.1125f, 0.5f} * (1 / 0.5125f);
  EXPECT_NEAR(headUp.y, toEnd.y, 1e-5f);
  EXPECT_NEAR(headUp.z, toEnd.z, 1e-5f);

  // The centre lies halfway along the chord at y = H - R = 0.4 - 0.5125, so it is below the chord.
  const Vector3 centre{0, -0.1125f, 0.5f};
  for (size_t i = 0; i < 3; ++i) {
    GameObject* s = h->Segments()[i].Get();
    EXPECT_EQ(s->parent(), h->Pivot());
    Vector3 v = s->localPosition() - centre;
    EXPECT_NEAR((v).magnitude(), 0.5125f, 1e-5f) << "on the circle";
    Vector3 up = s->localRotation().Rotate({0, 1, 0});
    Vector3 out = v * (1 / (v).magnitude());
    EXPECT_NEAR(Vector3::Dot(up, out), 1, 1e-5f) << "up axis away from the centre";
  }
  // The first segment sits the flow offset past the start; each next one a further 61.49 degrees on.
  const float a = 0.55f / 0.5125f;
  // The offset wraps at one segment's angle. When it falls back to 0 each segment takes the place
  // its neighbour had, so the row seems to flow on without a jump.
  const float phi = std::fmod(Time::time * 1.5f * a, a);
  Vector3 vs = Vector3{0, 0, 0} - centre;
  Vector3 v0 = h->Segments()[0]->localPosition() - centre;
  // Two nearly equal vectors can give a quotient just above 1 through rounding, and acos would
  // then be NaN; hence the clamp.
  EXPECT_NEAR(std::acos(std::clamp(Vector3::Dot(vs, v0) / (0.5125f * 0.5125f), -1.0f, 1.0f)), phi, 1e-3f);
  Vector3 v1 = h->Segments()[1]->localPosition() - centre;
  EXPECT_NEAR(std::acos(Vector3::Dot(v0, v1) / (0.5125f * 0.5125f)) * kDeg, 61.49f, 0.01f);

  // The pivot stands at Start looking along End - Start, up toward Upwards.
  EXPECT_EQ(h->Pivot()->position(), (Vector3{0, 0, 0}));
  Quaternion q = h->Pivot()->rotation();
  // The default chord runs up world y, so the pivot's z axis maps to world y and its y axis to
  // world -z.
  Vector3 f = q.Rotate({0, 0, 1}), u = q.Rotate({0, 1, 0});
  EXPECT_NEAR(f.y, 1, 1e-5f);
  EXPECT_NEAR(u.z, -1, 1e-5f);
  h->Recycle(false);
}

TEST_F(SkillArrowTest, FlowMovesOneSegmentEveryTwoThirdsOfASecond) {
  auto h = Create();
  const Vector3 centre{0, -0.1125f, 0.5f};
  const float t0 = Time::time;
  h->Update();
  Vector3 before = h->Segments()[0]->localPosition() - centre;
  // Half a period later the first segment has moved half a segment on.
  while (Time::time - t0 < 1 / 3.0f - 1e-4f) Application::Get().Step(1 / 60.f);
  // A third of a second at 1.5 segments per second is half a segment, about 0.54 radians. The sum
  // holds only while the offset has not wrapped, so both updates must fall within one period of
  // 2/3 s.
  const float moved = (Time::time - t0) * 1.5f * (0.55f / 0.5125f);
  h->Update();
  Vector3 after = h->Segments()[0]->localPosition() - centre;
  EXPECT_NEAR(std::acos(std::clamp(Vector3::Dot(before, after) / (0.5125f * 0.5125f), -1.0f, 1.0f)), moved,
              1e-3f);
  EXPECT_GT(after.z, before.z) << "toward the end";
  h->Recycle(false);
}

TEST_F(SkillArrowTest, AShorterThenALongerArcReusesItsSegments) {
  auto h = Create();
  h->End = {0, 2, 0};
  h->Update();
  ASSERT_EQ(h->Segments().size(), 5u);
  // The addresses are kept to prove later that the same objects come back rather than new ones.
  std::vector<GameObject*> made;
  for (auto& s : h->Segments()) made.push_back(s.Get());
  EXPECT_EQ(h->Arrow()->localPosition(), (Vector3{0, 0, 2}));

  h->End = {0, 1, 0};
  h->Update();
  ASSERT_EQ(h->Segments().size(), 5u) << "deactivated, not destroyed";
  EXPECT_EQ(ActiveSegments(*h), 3);
  EXPECT_FALSE(made[3]->activeSelf());
  EXPECT_FALSE(made[4]->activeSelf());

  h->End = {0, 3, 0};
  h->Update();
  // A chord of 3 gives a radius of 3.0125 and an arc of about 3.14; 3.14 / 0.55 = 5.7 makes 6
  // segments, the five old ones and one new.
  const size_t n3 = static_cast<size_t>(SkillArrowPointerHolder::ComputeArc(3, 0.4f, 0.55f).n);
  ASSERT_EQ(h->Segments().size(), n3);
  EXPECT_EQ(ActiveSegments(*h), static_cast<int>(n3));
  for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(h->Segments()[i].Get(), made[i]) << "reactivated first";

  // Start = End: a whole circle, three segments, the pivot unturned.
  h->Start = {2, 3, 4};
  h->End = {2, 3, 4};
  h->Update();
  EXPECT_EQ(ActiveSegments(*h), 3);
  // With Start on End there is no direction to look along, so the rotation must fall back to
  // identity.
  EXPECT_EQ(h->Pivot()->rotation(), Quaternion::Identity());
  EXPECT_EQ(h->Pivot()->position(), (Vector3{2, 3, 4}));
  for (auto& s : h->Segments())
    if (s->activeSelf()) {
      EXPECT_FALSE(std::isnan(s->localPosition().y));
    }

  // Recycling destroys what the holder made, parks the root.
  const size_t live = GameObject::LiveCount();
  h->Recycle(false);
  // Six segments and one head go; the root is parked alive and so is not part of the difference.
  EXPECT_EQ(GameObject::LiveCount(), live - n3 - 1);
  EXPECT_TRUE(h->Segments().empty());
  EXPECT_EQ(h->Arrow(), nullptr);
  EXPECT_EQ(GameObjectPool::Instance()->ParkedCount(Path::SkillArrowPointer), 1u);
  h->Update();  // recycled: nothing
  h->Disable();
  EXPECT_TRUE(h->Segments().empty());
}

TEST_F(SkillArrowTest, DisableHidesUntilTheNextUpdate) {
  auto h = Create();
  h->Disable();  // nothing made yet
  EXPECT_TRUE(h->Disabled());
  h->Update();
  EXPECT_FALSE(h->Disabled());
  h->Disable();
  EXPECT_EQ(ActiveSegments(*h), 0);
  EXPECT_FALSE(h->Arrow()->activeSelf());
  // Switched on behind the holder's back: if the second Disable did any work, it would switch this
  // segment off again.
  h->Segments()[0]->SetActive(true);
  h->Disable();  // already disabled: nothing
  EXPECT_TRUE(h->Segments()[0]->activeSelf());
  h->Update();
  EXPECT_EQ(ActiveSegments(*h), 3);
  EXPECT_TRUE(h->Arrow()->activeSelf());

  // A length of 0 gives a count of 0 but leaves the arc valid, so the segments hide and the head
  // keeps its place.
  h->SegmentLength = 0;
  h->Update();
  EXPECT_EQ(ActiveSegments(*h), 0) << "no segment shown";
  EXPECT_TRUE(h->Arrow()->activeSelf()) << "the head still is";

  // A head destroyed from outside is made again.
  h->SegmentLength = 0.55f;
  GameObject::Destroy(h->Arrow());
  h->Update();
  ASSERT_NE(h->Arrow(), nullptr);
  EXPECT_TRUE(h->Arrow()->activeSelf());
  // So is a segment.
  GameObject::Destroy(h->Segments()[1].Get());
  h->Update();
  EXPECT_EQ(ActiveSegments(*h), 3);
  h->Recycle(true);
}

TEST_F(SkillArrowTest, BrokenFiguresHideTheArrowWithAWarning) {
  auto h = Create();
  // Makes the head first, because the loop reads Arrow() right after each broken case.
  h->Update();
  const float nan = std::nanf("");
  struct Case {
    float height;
    Vector3 end;
  } cases[] = {{0, {0, 1, 0}},           {-1, {0, 1, 0}},     {nan, {0, 1, 0}},       {INFINITY, {0, 1, 0}},
               {0.4f, {0, INFINITY, 0}}, {0.4f, {0, nan, 0}}, {1e-30f, {0, 1e30f, 0}}};
  for (const Case& c : cases) {
    LogCapture log;
    h->Height = c.height;
    h->End = c.end;
    h->Update();
    h->Update();
    EXPECT_EQ(log.Texts(LogType::Warning).size(), 1u) << c.height << " once, not every frame";
    EXPECT_TRUE(h->Disabled());
    EXPECT_EQ(ActiveSegments(*h), 0);
    EXPECT_FALSE(h->Arrow()->activeSelf());
    h->Height = 0.4f;
    h->End = {0, 1, 0};
    // A good update shows the arrow again and also lets the next broken case log its own warning.
    h->Update();
    EXPECT_EQ(ActiveSegments(*h), 3);
    EXPECT_TRUE(h->Arrow()->activeSelf());
  }
  // A count past the cap: 512 segments and one warning.
  LogCapture log;
  // 1.383 / 0.001 would ask for more than 1300 segments.
  h->SegmentLength = 0.001f;
  h->Update();
  h->Update();
  EXPECT_EQ(ActiveSegments(*h), 512);
  EXPECT_EQ(log.Texts(LogType::Warning).size(), 1u);
  h->Recycle(false);
}

/// Segments with a mesh renderer: each gets its own material copy, its alpha from its place.
class SkillArrowColourTest : public SkillArrowTest {
 protected:
  std::string SegmentTemplate() const override {
    return R"({"objects": [{"name": "SkillSegment", "components": [
      {"type": "MeshRenderer", "fields": {"color": [0.25, 0.5, 0.75, 1]}}]}]})";
  }
};

TEST_F(SkillArrowColourTest, SegmentsFadeInAndOutAlongTheArc) {
  auto h = Create();
  h->Update();
  ASSERT_EQ(h->Renderers().size(), 3u);
  const float zHalf = SkillArrowPointerHolder::ComputeArc(1, 0.4f, 0.55f).zHalf;
  std::set<Material*> materials;
  for (size_t i = 0; i < 3; ++i) {
    MeshRenderer* r = h->Renderers()[i].Get();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->hasOwnMaterial());
    // A set of addresses: three entries at the end mean that no two segments share a copy.
    materials.insert(r->material().get());
    Color c = r->material()->color();
    EXPECT_EQ(c.r, 0.25f);
    EXPECT_EQ(c.g, 0.5f);
    EXPECT_EQ(c.b, 0.75f);
    const float z = h->Segments()[i]->localPosition().z;
    EXPECT_NEAR(c.a, SkillArrowPointerHolder::SegmentAlpha(z, zHalf, 1, 0.35f), 1e-6f) << i;
    EXPECT_EQ(r->sharedMaterial()->color().a, 1.0f) << "the shared material is untouched";
  }
  EXPECT_EQ(materials.size(), 3u);
  // The middle segment of a fresh arc is opaque, the last (past the fade) clear.
  EXPECT_GT(h->Renderers()[1]->material()->color().a, 0.99f);
  EXPECT_EQ(h->Renderers()[2]->material()->color().a, 0.0f);
  h->Recycle(false);
}

// Runs the same frames with mesh renderers present, so writing alphas to the material copies falls
// under the count too.
TEST_F(SkillArrowColourTest, AnOrdinaryFrameAllocatesNothing) { ExpectOrdinaryFramesAllocateNothing(); }

TEST_F(SkillArrowTest, AnOrdinaryFrameAllocatesNothing) { ExpectOrdinaryFramesAllocateNothing(); }

}  // namespace
