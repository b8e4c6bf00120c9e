// Skill timeline clips on a scrubbed sequence. The fixture: a package with
// "Sounds/5.ogg" (1.5 s, made by oggenc), the audio file table
//   id 5: effect, file 5, default volume 0.8
//   id 6: effect, file 99 (no such sound)
// the SpineAniConfig row 1 of the sample content, and the sample warrior's
// skeleton on "Hero" playing "idle" on track 0.
#include "src/battle/skill/skill_timeline.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "src/config/config_mgr.h"
#include "src/content/assets/asset_mgr.h"
#include "tests/config/config_text.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/support/world_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace tl = R5VTimelineEditor;
using engine::GameObject;
using engine::sequencer::Sequence;

// The payloads' default animation kind 3 resolves to "attack" in this row, which is the name the
// scrub tests expect on track 0.
const config_test::Rows kAniRow1 = {
    {"1", "1", "idle", "idle", "run", "attack", "die", "hit", "magic", "skill1", "skill2", "", "", ""}};

// The world owns the hero and its skeleton; hero_ and graphic_ only borrow them. A test that
// destroys the component must assign graphic_ again before it calls Track0. Sequences are built
// per test, after SetUp, and find their actor by name.
class SkillTimelineTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The type names in the sequence JSON stand for these kinds, so they are registered before a
    // test loads a document.
    tl::RegisterTimelineKinds();
    dir_.Write("Sounds/5.ogg", content_test::ReadFile(fs::path(CLIENT_MEDIA_FIXTURES) / "mono.ogg"));
    // A failed pack ends SetUp here and gtest skips the test body, so no test runs with graphic_
    // still null.
    ASSERT_EQ(dir_.Pack(), 0);
    content_test::OpenOffline(dir_.out());
    LoadTables(true);
    hero_ = GameObject::Create("Hero");
    graphic_ = AddWarrior(hero_);
  }
  void TearDown() override {
    WorldFixture::TearDown();
    // The tables are static state that outlives the fixture; without the reset one test's rows
    // would reach the next.
    ConfigMgr::Reset();
  }
  // Section 11 holds the audio rows and section 2 the animation rows. With withRow1 false, section
  // 2 is left out altogether, so a lookup of record 1 fails. A later call replaces what an earlier
  // one loaded, which the test of unnamed animations relies on.
  static void LoadTables(bool withRow1) {
    std::map<int, std::string> sections = {
        {11, config_test::Lines({{"5", "5", "2", "5", "0.8"}, {"6", "6", "2", "99", "1"}})}};
    if (withRow1) sections[2] = config_test::Lines(kAniRow1);
    ConfigMgr::Parse_Unpacked(config_test::Text(sections));
  }
  static engine::SkeletonGraphic* AddWarrior(GameObject* go) {
    auto* g = go->AddComponent<engine::SkeletonGraphic>();
    g->skeletonDataAsset = engine::SkeletonDataAsset::Parse(
        content_test::ReadFile(fs::path(CLIENT_SOURCE_DIR) /
                               "sample/Assets/Res/Spine/Role/Warrior/warrior/warrior_SkeletonData.asset"));
    g->Initialize(true);
    // Playing "idle" gives track 0 a known entry, so a test can tell a clip that posed the
    // skeleton from one that did nothing.
    if (g->state()) g->state()->SetAnimation(0, "idle", true);
    return g;
  }
  // A load error is reported here but does not stop the test, so callers assert on the pointer
  // before using it.
  static std::unique_ptr<Sequence> Load(const nlohmann::json& doc) {
    auto s = Sequence::Load(doc.dump());
    EXPECT_TRUE(s.ok()) << s.status();
    return s.ok() ? std::move(s.value()) : nullptr;
  }
  // No length is written, so a clip keeps its default of 1: one that starts at 1 covers 1 to 2.
  // Without fields, the payload keeps its defaults too.
  static nlohmann::json Clip(const char* kind, float start,
                             nlohmann::json fields = nlohmann::json::object()) {
    return {{"type", std::string("R5VTimelineEditor.") + kind}, {"start", start}, {"fields", fields}};
  }
  static nlohmann::json Track(const char* kind, nlohmann::json clips,
                              nlohmann::json fields = nlohmann::json::object()) {
    return {{"type", std::string("R5VTimelineEditor.") + kind}, {"fields", fields}, {"clips", clips}};
  }
  // Length 3; the group "hero" on `actor` with an audio track (the sound
  // clip at 1) and a marker track (the attack at 0, the animation at 1).
  static nlohmann::json Skill(const std::string& actor = "Hero", const char* audioTrack = "AudioTrackYmr",
                              nlohmann::json audioFields = nlohmann::json::object()) {
    // The JSON library reads a brace list as an object when every element is a pair starting with
    // a string, and as an array otherwise. The extra braces around the group therefore make an
    // array of one; dropping them would change the shape of the document.
    return {{"length", 3},
            {"director", {{"name", "director"}}},
            {"groups",
             {{{"name", "hero"},
               {"actor", actor},
               {"tracks",
                {Track(audioTrack, {Clip("PlayAudioActionClip", 1)}, audioFields),
                 Track("SlowMotionTrackYmr",
                       {Clip("DoAttackActionClip", 0), Clip("PlayAnimationActionClip", 1)})}}}}}};
  }
  // These accessors go by position in the document Skill builds, so a change to its order of
  // tracks or clips must be made here too. The cast gives null when the object is of another kind.
  static tl::AudioTrackYmr* AudioTrack(Sequence& s) {
    return dynamic_cast<tl::AudioTrackYmr*>(s.groups()[0]->tracks()[0].get());
  }
  static tl::PlayAudioActionClip* AudioClip(Sequence& s) {
    return dynamic_cast<tl::PlayAudioActionClip*>(s.groups()[0]->tracks()[0]->clips()[0].get());
  }
  static tl::PlayAnimationActionClip* AnimClip(Sequence& s) {
    return dynamic_cast<tl::PlayAnimationActionClip*>(s.groups()[0]->tracks()[1]->clips()[1].get());
  }
  // Null once track 0 is cleared. The skeleton must have a state.
  std::shared_ptr<engine::TrackEntry> Track0() const { return graphic_->state()->GetCurrent(0); }

  content_test::ContentDir dir_;
  GameObject* hero_ = nullptr;
  engine::SkeletonGraphic* graphic_ = nullptr;
};

TEST_F(SkillTimelineTest, ScrubPosesTrackZeroAndSamplesTheSound) {
  nlohmann::json doc = Skill();
  doc["groups"][0]["tracks"][0]["clips"][0]["fields"] = {
      {"data", {{"timelineAction", {{"audio", 5}, {"volume", 0.5}}}}}};
  doc["groups"][0]["tracks"][1]["clips"][1]["fields"] = {
      {"data", {{"timelineAction", {{"animation", 3}, {"speed", 1.5}}}}}};
  auto seq = Load(doc);
  ASSERT_TRUE(seq);
  ASSERT_TRUE(graphic_->state());
  auto* anim = AnimClip(*seq);
  auto* audio = AudioClip(*seq);
  ASSERT_TRUE(anim && audio);
  EXPECT_EQ(audio->data->timelineAction->audio, 5);
  EXPECT_FLOAT_EQ(anim->data->timelineAction->speed, 1.5f);
  auto* attack = dynamic_cast<tl::DoAttackActionClip*>(seq->groups()[0]->tracks()[1]->clips()[0].get());
  ASSERT_TRUE(attack);
  EXPECT_EQ(attack->GetData()->timelineAction->type, 1);
  EXPECT_TRUE(attack->isNew);

  struct Case {
    float t;
    std::string animation;
    float trackTime;
    float lastSet;
    bool clipOnSource;
    float sampleTime;  // of the last sample, -1 = none yet
  };
  // The rows run in order on one sequence, so each depends on the playhead before it. Both clips
  // cover 1 to 2: at 1.5 the local time is 0.5. Leaving forwards, to 2.5, poses the end, 1, and
  // puts the last set time back to -1. Leaving backwards, to 0.5, poses the start, 0, and keeps 0.
  // The jumps between 0.5 and 2.5 cross the whole clip in one step and must end the same way.
  const std::vector<Case> cases = {
      {0, "idle", 0, -1, false, -1},        {1, "attack", 0, 0, true, 0},
      {1.5, "attack", 0.5, 0.5, true, 0.5}, {1.5, "attack", 0.5, 0.5, true, 0.5},
      {2.5, "attack", 1, -1, false, 1},     {1.5, "attack", 0.5, 0.5, true, 0.5},
      {0.5, "attack", 0, 0, false, 0},      {2.5, "attack", 1, -1, false, 1},
      {0.5, "attack", 0, 0, false, 0},      {-1, "attack", 0, 0, false, 0},
  };
  // Opened before the first scrub and read after the last, so an error at any step fails the test.
  engine::LogCapture log;
  for (const auto& c : cases) {
    seq->SetTime(c.t);
    auto e = Track0();
    ASSERT_TRUE(e) << "set " << c.t;
    EXPECT_EQ(e->animationName(), c.animation) << "set " << c.t;
    EXPECT_TRUE(e->loop()) << "set " << c.t;
    EXPECT_FLOAT_EQ(e->trackTime(), c.trackTime) << "set " << c.t;
    EXPECT_FLOAT_EQ(anim->_lastSetAnimationTime, c.lastSet) << "set " << c.t;
    auto* last = seq->sampler().lastSample();
    // Until the sound clip is first reached the sampler has nothing to show, and the remaining
    // checks do not apply.
    if (c.sampleTime < 0) {
      EXPECT_EQ(last, nullptr);
      continue;
    }
    ASSERT_TRUE(last) << "set " << c.t;
    ASSERT_TRUE(last->clip);
    // The sound lasts 1.5 s but its clip only 1, which is why sampling stops at 1 in the table
    // above.
    EXPECT_NEAR(last->clip->length(), 1.5f, 0.01f);
    EXPECT_FLOAT_EQ(last->time, c.sampleTime) << "set " << c.t;
    // The clip's volume 0.5 times the 0.8 of audio row 5 gives 0.4.
    EXPECT_FLOAT_EQ(last->settings.volume, 0.4f);
    // The track's source lives while the playhead is inside the sequence.
    if (c.t >= 0) {
      ASSERT_TRUE(AudioTrack(*seq)->source()) << "set " << c.t;
      // Outside the clip the source stays but holds no sound: at 2.5 it exists and its clip is
      // null.
      EXPECT_EQ(AudioTrack(*seq)->source()->clip() != nullptr, c.clipOnSource) << "set " << c.t;
    }
  }
  EXPECT_TRUE(graphic_->enabled());
  // The last scrub went to -1, before the start of the sequence, which releases the track's
  // source.
  EXPECT_EQ(AudioTrack(*seq)->source(), nullptr);
  EXPECT_EQ(seq->sampler().sourceCount(), 0u);
  EXPECT_TRUE(log.Texts(engine::LogType::Exception).empty());
  EXPECT_TRUE(log.Texts(engine::LogType::Error).empty());
}

TEST_F(SkillTimelineTest, AnimationWithoutRendererStateOrRowDoesNothing) {
  // A renderer that starts disabled ends enabled.
  graphic_->SetEnabled(false);
  auto seq = Load(Skill());
  ASSERT_TRUE(seq);
  seq->SetTime(1.5);
  EXPECT_TRUE(graphic_->enabled());
  auto* anim = AnimClip(*seq);
  // The clip hands out the skeleton's own entry, not a copy, so changes to track 0 show through
  // it.
  EXPECT_EQ(anim->trackEntry(), Track0());
  // A cleared entry reads none.
  graphic_->state()->ClearTrack(0);
  EXPECT_EQ(anim->trackEntry(), nullptr);

  // The renderer is looked up again once gone.
  GameObject::DestroyComponent(graphic_);
  // This scrub runs with no renderer on the hero and must survive it. The new renderer starts on
  // "idle", so "attack" at 0.7 after the next scrub (1.7 less the clip's start at 1) proves that
  // the clip found it.
  seq->SetTime(1.6f);
  graphic_ = AddWarrior(hero_);
  seq->SetTime(1.7f);
  ASSERT_TRUE(Track0());
  EXPECT_EQ(Track0()->animationName(), "attack");
  EXPECT_FLOAT_EQ(Track0()->trackTime(), 0.7f);

  // No renderer, a renderer without a state, no actor: nothing, no error.
  engine::LogCapture log;
  auto* bare = GameObject::Create("Bare");
  auto* stateless = GameObject::Create("Stateless");
  stateless->AddComponent<engine::SkeletonGraphic>();
  for (const char* actor : {"Bare", "Stateless", "Nobody"}) {
    auto s = Load(Skill(actor));
    ASSERT_TRUE(s);
    // Validity depends on the actor alone: "Bare" and "Stateless" count as valid although neither
    // can be posed.
    EXPECT_EQ(AnimClip(*s)->isValid(), std::string(actor) != "Nobody");
    s->SetTime(1.5);
    // Still -1, since nothing was posed.
    EXPECT_FLOAT_EQ(AnimClip(*s)->_lastSetAnimationTime, -1) << actor;
  }
  EXPECT_TRUE(log.Texts(engine::LogType::Exception).empty());
  (void)bare;
}

TEST_F(SkillTimelineTest, AnimationKindOrRowItCannotNameIsLoggedAfterClearingTrackZero) {
  struct Case {
    int kind;
    bool row1;
    std::string logged;
  };
  // Kind 0 fails with the row present because it names no animation; kind 3 is a good kind but has
  // no row to take the name from.
  const std::vector<Case> cases = {{0, true, "None"}, {3, false, "no SpineAniConfig record 1"}};
  for (const auto& c : cases) {
    LoadTables(c.row1);
    // The case before left track 0 empty; without a fresh entry the check that it gets cleared
    // would pass by itself.
    graphic_->state()->SetAnimation(0, "idle", true);
    auto seq = Load(Skill());
    ASSERT_TRUE(seq);
    // Set after the load, so this works only because the clip reads its payload when it plays.
    AnimClip(*seq)->data->timelineAction->animation = c.kind;
    engine::LogCapture log;
    seq->SetTime(1.5);
    EXPECT_EQ(Track0(), nullptr) << c.kind;
    auto ex = log.Texts(engine::LogType::Exception);
    // The failure ends up as a single log entry and does not escape from SetTime.
    ASSERT_EQ(ex.size(), 1u) << c.kind;
    EXPECT_NE(ex[0].find(c.logged), std::string::npos) << ex[0];
    EXPECT_FLOAT_EQ(AnimClip(*seq)->_lastSetAnimationTime, -1);
  }
}

TEST_F(SkillTimelineTest, AudioSampleSettingsAndMissingSounds) {
  struct Case {
    int audio;
    bool sampled;
    std::string logged;
  };
  // id 42 has no row; id 6 names a sound that is not there.
  const std::vector<Case> cases = {{5, true, ""}, {42, false, "42"}, {6, false, "Sounds/99.ogg"}};
  for (const auto& c : cases) {
    // The mixer is written as a name in the document and comes back as a group object on the
    // source.
    auto seq = Load(Skill("Hero", "AudioTrackYmr", {{"_outputMixer", "SFX"}, {"_masterSpatialBlend", 0.3}}));
    ASSERT_TRUE(seq);
    auto* clip = AudioClip(*seq);
    clip->data->timelineAction->audio = c.audio;
    clip->data->timelineAction->pitch = 1.2f;
    clip->data->timelineAction->stereoPan = -0.5f;
    // The offset is subtracted from the local time, so the sound begins a quarter second into the
    // clip.
    clip->clipOffset = 0.25f;
    engine::LogCapture log;
    seq->SetTime(1.5);
    auto* last = seq->sampler().lastSample();
    ASSERT_EQ(last != nullptr, c.sampled) << c.audio;
    if (!c.logged.empty()) {
      EXPECT_TRUE(log.Contains(c.logged)) << c.audio;
    }
    // The source and its mixer are the track's business, so they are there even when the clip has
    // no sound to sample.
    auto* source = AudioTrack(*seq)->source();
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->outputAudioMixerGroup());
    EXPECT_EQ(source->outputAudioMixerGroup()->name(), "SFX");
    if (!last) continue;
    EXPECT_FLOAT_EQ(last->time, 0.25f);
    // The playhead came from 0, before the clip, which counts as local time 0; less the offset
    // that is -0.25. The current time is 1.5 - 1 - 0.25 = 0.25.
    EXPECT_FLOAT_EQ(last->previousTime, -0.25f);
    // The payload's default volume 1 times the row's 0.8.
    EXPECT_FLOAT_EQ(last->settings.volume, 0.8f);
    EXPECT_FLOAT_EQ(last->settings.pitch, 1.2f);
    EXPECT_FLOAT_EQ(last->settings.stereoPan, -0.5f);
    EXPECT_FLOAT_EQ(last->settings.spatialBlend, 0.3f);
    EXPECT_FALSE(last->settings.ignoreTimeScale);
  }
}

TEST_F(SkillTimelineTest, AudioClipOnAnotherTrackKindDoesNothing) {
  nlohmann::json doc = Skill();
  // Only the track's type changes; the sound clip stays inside it, so the clip meets a parent that
  // is no audio track.
  doc["groups"][0]["tracks"][0]["type"] = "R5VTimelineEditor.CameraRadialBlurTrackYmr";
  auto seq = Load(doc);
  ASSERT_TRUE(seq);
  // The accessor answers null for a parent of the wrong kind, although the clip does sit on a
  // track.
  EXPECT_EQ(AudioClip(*seq)->track(), nullptr);
  EXPECT_EQ(AudioClip(*seq)->source(), nullptr);
  // Enters the clip, leaves it forwards, enters again and leaves it backwards, so each way in and
  // out runs without a source.
  for (float t : {1.5f, 2.5f, 1.5f, 0.5f}) seq->SetTime(t);
  EXPECT_EQ(seq->sampler().lastSample(), nullptr);
}

TEST_F(SkillTimelineTest, AudioTrackSourcesVolumeAndPlace) {
  hero_->SetPosition({3, 4, 0});
  auto* own = hero_->AddComponent<engine::AudioSource>();
  struct Case {
    std::string actor;
    bool inDirector;
    bool useActor;
    bool actorSource;  // the track plays on the actor's own source
    bool moved;
  };
  // A source the track makes is placed at the actor only for a group whose actor exists; a
  // director track or an unknown actor leaves it elsewhere. Asked to use the actor's source, the
  // track borrows it, and falls back to making one when there is no such actor.
  const std::vector<Case> cases = {
      {"Hero", false, false, false, true},    {"Hero", true, false, false, false},
      {"Hero", false, true, true, false},     {"Nobody", false, true, false, false},
      {"Nobody", false, false, false, false},
  };
  for (const auto& c : cases) {
    nlohmann::json fields = {{"_useAudioSourceOnActor", c.useActor}};
    nlohmann::json doc = Skill(c.actor, "ActorAudioTrackYmr", fields);
    if (c.inDirector) {
      // The whole group object becomes the director, tracks included, and the group list is
      // emptied so that the track exists only once.
      doc["director"] = doc["groups"][0];
      doc["groups"] = nlohmann::json::array();
    }
    auto seq = Load(doc);
    ASSERT_TRUE(seq);
    auto* track = dynamic_cast<tl::AudioTrackYmr*>(
        (c.inDirector ? seq->director() : seq->groups()[0].get())->tracks()[0].get());
    ASSERT_TRUE(track);
    EXPECT_EQ(track->source(), nullptr);
    track->SetVolume(0.5f);  // no source yet: kept for enable
    // The stored volume does not reach the sample settings until the track has a source: 1 here,
    // 0.5 after the scrub below.
    EXPECT_FLOAT_EQ(track->sampleSettings().volume, 1.0f);
    // At 0.5 the playhead is inside the sequence but before the sound clip at 1, so the source
    // comes from the track being entered, not from the clip.
    seq->SetTime(0.5);
    auto* source = track->source();
    ASSERT_TRUE(source) << c.actor;
    EXPECT_EQ(source == own, c.actorSource);
    // The sampler counts the sources it made; the actor's own is not among them.
    EXPECT_EQ(seq->sampler().sourceCount(), c.actorSource ? 0u : 1u);
    EXPECT_FLOAT_EQ(track->sampleSettings().volume, 0.5f);
    track->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(track->sampleSettings().volume, 0.25f);
    engine::Vector3 p = source->gameObject()->position();
    EXPECT_EQ(p.x == 3 && p.y == 4, c.moved || c.actorSource) << c.actor << c.inDirector;
    // The handle turns false when its object is destroyed, while the raw pointer must not be used
    // after the next scrub. It shows that a borrowed source survives the release and a made one
    // does not.
    auto held = engine::Handle<engine::AudioSource>(source);
    seq->SetTime(-1);
    EXPECT_EQ(track->source(), nullptr);
    EXPECT_EQ(seq->sampler().sourceCount(), 0u);
    EXPECT_EQ(static_cast<bool>(held), c.actorSource);
  }
}

TEST_F(SkillTimelineTest, PayloadFieldsOfAnotherTypeFailTheLoad) {
  // The wrong type sits one level deeper each time: the data, the action, then a single field. The
  // text "5" is not converted to a number.
  for (nlohmann::json fields :
       {nlohmann::json{{"data", 1}}, nlohmann::json{{"data", {{"timelineAction", "x"}}}},
        nlohmann::json{{"data", {{"timelineAction", {{"audio", "5"}}}}}}}) {
    nlohmann::json doc = Skill();
    doc["groups"][0]["tracks"][0]["clips"][0]["fields"] = fields;
    // Calls the loader directly because the fixture's Load would report the expected error as a
    // test failure.
    auto s = Sequence::Load(doc.dump());
    ASSERT_FALSE(s.ok()) << fields;
    EXPECT_NE(s.status().message().find("\"data\""), std::string::npos) << s.status();
  }
}

TEST(SkillTimelineInfo, MixerAndOneDecimalVolume) {
  struct Case {
    const char* mixer;
    float volume;
    const char* info;
  };
  // Halves round away from zero: 0.25 gives 0.3 and -0.25 gives -0.3. The float nearest 0.35 lies
  // slightly below it, yet 0.4 is expected, so formatting the exact binary value to one decimal
  // would not do. 9.96 carries into 10.0, and large values show neither exponent nor digit
  // grouping.
  const Case cases[] = {
      {nullptr, 1.0f, "Mixer: NONE | Volume: 1.0"},
      {"SFX", 0.25f, "Mixer: SFX | Volume: 0.3"},
      {"SFX", 0.35f, "Mixer: SFX | Volume: 0.4"},
      {nullptr, 0.05f, "Mixer: NONE | Volume: 0.1"},
      {nullptr, 0.04f, "Mixer: NONE | Volume: 0.0"},
      {nullptr, -0.25f, "Mixer: NONE | Volume: -0.3"},
      {nullptr, 9.96f, "Mixer: NONE | Volume: 10.0"},
      {nullptr, 1234567.0f, "Mixer: NONE | Volume: 1234567.0"},
      {nullptr, 0.0f, "Mixer: NONE | Volume: 0.0"},
  };
  for (const auto& c : cases) {
    // The track belongs to no sequence here, so its text must come from its own fields alone.
    tl::AudioTrackYmr t;
    if (c.mixer) t._outputMixer = std::make_shared<engine::AudioMixerGroup>(c.mixer);
    t._masterVolume = c.volume;
    EXPECT_EQ(t.info(), c.info) << c.volume;
  }
}

TEST(SkillTimelineRecords, DefaultsAndAttributes) {
  tl::PlayAnimationActionClip anim;
  EXPECT_FLOAT_EQ(anim.length(), 1);
  EXPECT_FLOAT_EQ(anim._lastSetAnimationTime, -1);
  EXPECT_EQ(anim.GetData()->timelineAction->animation, 3);
  // A clip outside any sequence has no actor.
  EXPECT_FALSE(anim.isValid());
  tl::PlayAudioActionClip audio;
  audio.SetBlendIn(0.2f);
  audio.SetLength(2);
  EXPECT_FLOAT_EQ(audio.blendIn(), 0.2f);
  EXPECT_FLOAT_EQ(audio.length(), 2);
  EXPECT_EQ(audio.GetData()->GetTimelineAction()->type, 6);
  // A null group is accepted and answered with null.
  EXPECT_EQ(audio.GetData()->AddToGroup(nullptr), nullptr);
  tl::AnimationCurve4PropertyNameAttribute a("x", "y", "z", "w");
  EXPECT_EQ(a.wLink, "w");
}

}  // namespace
