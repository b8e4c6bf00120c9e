// Audio sources on the manual clock: state and timing a listener would see.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/application.h"
#include "engine/media/audio_source.h"

using namespace engine;

namespace {

// Half a second at 8 kHz; steps of 1/8 s are exact in float.
std::shared_ptr<AudioClip> HalfSecond() {
  // 4000 samples / 8000 Hz = 0.5 s, so four steps of kStep land exactly on the end.
  return std::make_shared<AudioClip>(1, 8000, 4000, std::make_shared<const std::string>());
}
constexpr float kStep = 0.125f;

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { Application::Get().Reset(); }
  void TearDown() override {
    Application::Get().Reset();
    // The time scale is static, and the unscaled-time test ends with a case that sets it to 0,
    // which would carry over into later tests.
    Time::timeScale = 1;
  }
  static void Step(int n = 1) {
    for (int i = 0; i < n; ++i) Application::Get().Step(kStep);
  }
  AudioSource* Source() { return GameObject::Create("Hook")->AddComponent<AudioSource>(); }
};

TEST_F(AudioSourceTest, DefaultsAndPlayWithoutAClip) {
  AudioSource* s = Source();
  EXPECT_TRUE(s->playOnAwake());
  EXPECT_TRUE(s->enabled());
  EXPECT_FALSE(s->loop());
  EXPECT_FALSE(s->mute());
  EXPECT_EQ(s->volume(), 1.0f);
  s->Play();
  EXPECT_FALSE(s->isPlaying()) << "nothing to play";
  EXPECT_EQ(s->time(), 0.0f);
}

// A looping source keeps the remainder: 6 frames are 0.75 s, which wraps to 0.25, and 9 frames are
// 1.125 s, which wraps twice to 0.125. The rows with a scale of 0 expect the same progress as
// those with 1.
TEST_F(AudioSourceTest, AdvancesInUnscaledTimeToTheEndOrWraps) {
  // Frames of 1/8 s, the state after each (time 0 and stopped at the end).
  struct Case {
    bool loop;
    float timeScale;
    int frames;
    bool playing;
    float time;
  } cases[] = {
      {false, 1, 1, true, 0.125f}, {false, 1, 3, true, 0.375f}, {false, 1, 4, false, 0.0f},
      {false, 0, 3, true, 0.375f}, {false, 0, 4, false, 0.0f},  {true, 1, 4, true, 0.0f},
      {true, 1, 6, true, 0.25f},   {true, 0, 9, true, 0.125f},
  };
  for (const Case& c : cases) {
    Application::Get().Reset();
    Time::timeScale = c.timeScale;
    AudioSource* s = Source();
    s->SetClip(HalfSecond());
    s->SetLoop(c.loop);
    s->Play();
    Step(c.frames);
    EXPECT_EQ(s->isPlaying(), c.playing)
        << "loop " << c.loop << " scale " << c.timeScale << " frames " << c.frames;
    EXPECT_FLOAT_EQ(s->time(), c.time)
        << "loop " << c.loop << " scale " << c.timeScale << " frames " << c.frames;
  }
}

TEST_F(AudioSourceTest, EnabledAndPlayOnAwake) {
  AudioSource* s = Source();
  s->SetClip(HalfSecond());
  s->SetEnabled(false);
  s->Play();
  EXPECT_FALSE(s->isPlaying()) << "a disabled source does not play";
  s->SetEnabled(true);
  EXPECT_TRUE(s->isPlaying()) << "enabling a play-on-awake source starts it";
  Step();
  // Disabling rewinds as well as stops: the 0.125 s played so far is lost, unlike with Pause.
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
  s->SetPlayOnAwake(false);
  s->SetEnabled(true);
  EXPECT_FALSE(s->isPlaying());
  // An inactive object holds its source still.
  s->Play();
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  s->gameObject()->SetActive(true);
  // Play on awake is off by now, so the source needs its own Play after the object is active
  // again; a single step then gives just kStep.
  s->Play();
  Step();
  EXPECT_FLOAT_EQ(s->time(), kStep);
}

TEST_F(AudioSourceTest, PauseStopAndANewClip) {
  AudioSource* s = Source();
  s->SetClip(HalfSecond());
  s->Play();
  Step(2);
  s->Pause();
  // Paused steps add nothing, so the time stays at 0.25 and UnPause carries on from there to
  // 0.375.
  Step(2);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.25f);
  s->UnPause();
  Step();
  EXPECT_FLOAT_EQ(s->time(), 0.375f);
  // The new clip has the same length but is another object, and setting it is enough to stop and
  // rewind.
  s->SetClip(HalfSecond());
  EXPECT_FALSE(s->isPlaying()) << "a new clip stops the source";
  EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, VolumeAndTimeStayInRange) {
  AudioSource* s = Source();
  // Volume is held within 0 to 1. NaN compares false with both bounds, so a plain clamp could let
  // it through; here it has to become 0.
  struct Case {
    float set, want;
  } volumes[] = {{0.5f, 0.5f}, {1.5f, 1.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}, {INFINITY, 1.0f}};
  for (const Case& c : volumes) {
    s->SetVolume(c.set);
    EXPECT_EQ(s->volume(), c.want) << c.set;
  }
  s->SetClip(HalfSecond());
  s->SetTime(0.25f);
  // NaN is ignored and keeps 0.25, while 9 s is pulled back to the clip's end at 0.5.
  s->SetTime(NAN);
  EXPECT_EQ(s->time(), 0.25f);
  s->SetTime(9.0f);
  EXPECT_EQ(s->time(), 0.5f);
  s->Play();
  EXPECT_EQ(s->time(), 0.0f) << "a source at its end starts over";
  // The source is playing here, so a NaN or negative step that reached its clock would show in the
  // time.
  Application::Get().Step(NAN);
  Application::Get().Step(-1);
  EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, MadeFromASceneDocument) {
  GameObject* go = GameObject::Create("Doc");
  auto* s = dynamic_cast<AudioSource*>(go->AddComponentByName(
      "AudioSource", {{"loop", true}, {"volume", 0.25}, {"mute", true}, {"playOnAwake", false}}));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->loop());
  EXPECT_EQ(s->volume(), 0.25f);
  EXPECT_TRUE(s->mute());
  EXPECT_FALSE(s->playOnAwake());
  GameObject::Destroy(go);
  // Destroy takes effect without a further step, and the count can be compared with zero because
  // SetUp emptied the world.
  EXPECT_EQ(GameObject::LiveCount(), 0u);
}

}  // namespace
