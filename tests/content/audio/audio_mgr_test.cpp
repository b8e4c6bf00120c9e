// AudioMgr under the manual clock, with a package of Ogg files made by
// oggenc and a small audio file table:
//   id 1: music, file 1 (1.5 s), default volume 0.5
//   id 2: music, file 2 (0.75 s), default volume 1
//   id 3: effect, file 3 (0.25 s), default volume 0.5
//   id 4: effect, file 4 (0.05 s), default volume 1
//   id 5: effect, file 99 (no such clip)
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "src/config/config_mgr.h"
#include "src/content/assets/asset_mgr.h"
#include "src/content/audio/audio_mgr.h"
#include "src/shell/updatable_mgr.h"
#include "tests/config/config_text.h"
#include "tests/engine/assets/content_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Forwards the frame to the update registry, as the start-up behaviours do.
class Ticker : public Behaviour {
 public:
  void Update() override { Updatable::UpdatableMgr::Inst()->Update(Time::deltaTime); }
};

const char* kVolume2 = "GameSoundVolume_SoundEffect";

class AudioMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::Get().Reset();
    Application::Get().SetPersistentDataPath((dir_.root() / "data").string());
    PlayerPrefs::DeleteAll();
    for (auto [name, file] : {std::pair{"1", "mono"}, {"2", "stereo"}, {"3", "short"}, {"4", "tiny"}})
      dir_.Write(std::string("Sounds/") + name + ".ogg",
                 content_test::ReadFile(fs::path(CLIENT_MEDIA_FIXTURES) / (std::string(file) + ".ogg")));
    ASSERT_EQ(dir_.Pack(), 0);
    content_test::OpenOffline(dir_.out());
    ConfigMgr::Parse_Unpacked(config_test::Text({{11, config_test::Lines({{"1", "1", "1", "1", "0.5"},
                                                                          {"2", "2", "1", "2", "1"},
                                                                          {"3", "3", "2", "3", "0.5"},
                                                                          {"4", "4", "2", "4", "1"},
                                                                          {"5", "5", "2", "99", "1"}})}}));
    GameObject::Create("Ticker")->AddComponent<Ticker>();
    hook_ = GameObject::Create(AudioMgr::kHookName);
  }
  void TearDown() override {
    Application::Get().Reset();
    ConfigMgr::Reset();
    PlayerPrefs::Unload();
    Time::timeScale = 1;
  }
  static void Step(int frames = 1) { Application::Get().StepFrames(frames, 1 / 60.f); }
  // Frames until `done` holds (a bounded count, not a time).
  static bool StepUntil(const std::function<bool()>& done, int maxFrames = 30) {
    for (int i = 0; i < maxFrames && !done(); ++i) Step();
    return done();
  }
  static AudioMgr* M() { return AudioMgr::Instance(); }
  static std::string MusicClip() {
    AudioSource* s = M()->backgroundMusic();
    return s && s->clip() ? s->clip()->name() : "";
  }
  // Starts music `id` without fade and lets it load.
  static void StartMusic(int id) {
    M()->PlayBackgroundMusic(id, false);
    ASSERT_TRUE(StepUntil([] { return M()->backgroundMusic() && M()->backgroundMusic()->isPlaying(); }));
  }
  static std::shared_ptr<SoundEffect> Effect(int id, bool loop = false) {
    auto t = M()->PlaySoundEffect(id, 1, loop);
    EXPECT_TRUE(StepUntil([&] { return t.IsCompleted(); }));
    return t.IsCompleted() ? t.Result() : nullptr;
  }

  content_test::ContentDir dir_;
  GameObject* hook_ = nullptr;
};

TEST_F(AudioMgrTest, PreferencesAtFirstStartAndAcrossStarts) {
  for (int type : {1, 2, 3}) {
    EXPECT_EQ(M()->GetVolume(type), 1.0f) << type;
    EXPECT_TRUE(M()->IsEnabled(type)) << type;
  }
  M()->SetVolume(2, 1.5f);
  EXPECT_EQ(M()->GetVolume(2), 1.0f);
  EXPECT_FALSE(PlayerPrefs::HasKey(kVolume2)) << "1 was the volume already";
  M()->SetVolume(2, 0.25f);
  EXPECT_EQ(PlayerPrefs::GetFloat(kVolume2), 0.25f);
  PlayerPrefs::DeleteKey(kVolume2);
  M()->SetVolume(2, 0.25f);
  EXPECT_FALSE(PlayerPrefs::HasKey(kVolume2)) << "an unchanged volume is not written";
  M()->SetVolume(2, -3.0f);
  M()->SetVolume(1, 0.75f);
  M()->SetEnabled(3, false);
  M()->SetEnabled(2, false);
  ASSERT_TRUE(PlayerPrefs::Save());

  // A second start reads what the first stored; a stored 5 counts as on.
  PlayerPrefs::Unload();
  PlayerPrefs::SetInt("GameSoundEnabled_SoundEffect", 5);
  AudioMgr::ResetInst();
  EXPECT_EQ(M()->GetVolume(1), 0.75f);
  EXPECT_EQ(M()->GetVolume(2), 0.0f);
  EXPECT_EQ(M()->GetVolume(3), 1.0f);
  EXPECT_TRUE(M()->IsEnabled(1));
  EXPECT_TRUE(M()->IsEnabled(2));
  EXPECT_FALSE(M()->IsEnabled(3));
  EXPECT_EQ(PlayerPrefs::GetInt("GameSoundEnabled_Voice", 9), 0);
}

TEST_F(AudioMgrTest, OnlyTheThreeTypesHaveVolumesAndSwitches) {
  for (int type : {0, 4, -1}) {
    const std::string key = type == 0 ? "'None'" : "'" + std::to_string(type) + "'";
    auto expect_key_error = [&](const std::function<void()>& fn, const char* what) {
      try {
        fn();
        ADD_FAILURE() << what << "(" << type << ") did not raise";
      } catch (const AudioTypeKeyError& e) {
        EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
      }
    };
    expect_key_error([&] { (void)M()->IsEnabled(type); }, "IsEnabled");
    expect_key_error([&] { M()->SetEnabled(type, false); }, "SetEnabled");
    expect_key_error([&] { (void)M()->GetVolume(type); }, "GetVolume");
    expect_key_error([&] { M()->SetVolume(type, 0.5f); }, "SetVolume");
  }
}

TEST_F(AudioMgrTest, ANaNVolumeChangesNothing) {
  StartMusic(2);
  M()->SetVolume(1, NAN);
  M()->SetVolume(2, NAN);
  EXPECT_EQ(M()->GetVolume(1), 1.0f);
  EXPECT_EQ(M()->GetVolume(2), 1.0f);
  EXPECT_EQ(M()->backgroundMusic()->volume(), 1.0f);
  EXPECT_FALSE(PlayerPrefs::HasKey("GameSoundVolume_BackgroundMusic"));
  EXPECT_FALSE(PlayerPrefs::HasKey(kVolume2));
}

TEST_F(AudioMgrTest, MusicPlaysLoopedAtTheRowsVolume) {
  M()->SetVolume(1, 0.5f);
  StartMusic(1);
  AudioSource* s = M()->backgroundMusic();
  EXPECT_EQ(s->gameObject(), hook_);
  EXPECT_EQ(MusicClip(), "Sounds/1.ogg");
  EXPECT_TRUE(s->loop());
  EXPECT_FLOAT_EQ(s->volume(), 0.25f);
  M()->SetMute(true);
  EXPECT_TRUE(s->mute());
  // Switched off it stops; switched on it plays again.
  M()->SetEnabled(1, false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FALSE(s->enabled());
  M()->SetEnabled(1, true);
  EXPECT_TRUE(s->isPlaying());
  // Off before a play: the clip is set, nothing plays until it is on.
  M()->SetEnabled(1, false);
  M()->PlayBackgroundMusic(2, false);
  Step(5);
  EXPECT_EQ(MusicClip(), "Sounds/2.ogg");
  EXPECT_FALSE(s->isPlaying());
  M()->SetEnabled(1, true);
  EXPECT_TRUE(s->isPlaying());
  // An id without a row stops the music and does nothing more.
  M()->PlayBackgroundMusic(50, false);
  Step(5);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioMgrTest, FadeFrameTable) {
  // Each case starts with music 2 playing at volume 1, then runs `calls`
  // and counts frames; `frame` is when the fade is over.
  struct Case {
    const char* what;
    std::function<void()> calls;
    int midFrame;  // frames before `mid` runs (0: none)
    std::function<void()> mid;
    std::string after;  // the clip playing once the fade is over ("" : stopped)
  } cases[] = {
      {"a fades in after the current music", [] { M()->PlayBackgroundMusic(1, true); }, 0, nullptr,
       "Sounds/1.ogg"},
      {"b replaces a while fading", [] { M()->PlayBackgroundMusic(1, true); }, 10,
       [] { M()->PlayBackgroundMusic(2, true); }, "Sounds/2.ogg"},
      {"a stop keeps the pending file", [] { M()->PlayBackgroundMusic(1, true); }, 10,
       [] { M()->StopBackgroundMusic(true); }, "Sounds/1.ogg"},
      {"a stop with fade without a pending file", [] { M()->StopBackgroundMusic(true); }, 0, nullptr, ""},
  };
  for (auto& c : cases) {
    AudioMgr::ResetInst();
    StartMusic(2);
    AudioSource* s = M()->backgroundMusic();
    ASSERT_EQ(s->volume(), 1.0f) << c.what;
    c.calls();
    EXPECT_TRUE(M()->fading()) << c.what;
    EXPECT_TRUE(s->isPlaying()) << c.what << ": the music plays on while it fades";
    int frames = 0;
    while (M()->fading() && frames < 200) {
      if (c.mid && frames == c.midFrame) c.mid();
      Step();
      ++frames;
    }
    EXPECT_EQ(frames, 43) << c.what << ": 0.023333 a frame from volume 1";
    EXPECT_EQ(M()->waitFadeDoneFile(), 0) << c.what;
    if (c.after.empty()) {
      EXPECT_FALSE(s->isPlaying()) << c.what;
    } else {
      ASSERT_TRUE(StepUntil([&] { return s->isPlaying(); })) << c.what;
      EXPECT_EQ(MusicClip(), c.after) << c.what;
      EXPECT_EQ(s->volume(), 1.0f * (c.after == "Sounds/1.ogg" ? 0.5f : 1.0f)) << c.what;
    }
  }
}

TEST_F(AudioMgrTest, APlainPlayMidFadeStartsAtOnceAndIsFadedInTurn) {
  StartMusic(2);
  M()->PlayBackgroundMusic(1, true);  // pending 1
  Step(10);
  M()->PlayBackgroundMusic(2, false);
  ASSERT_TRUE(StepUntil([] { return M()->backgroundMusic()->isPlaying(); }));
  EXPECT_EQ(MusicClip(), "Sounds/2.ogg");
  EXPECT_TRUE(M()->fading());
  ASSERT_TRUE(StepUntil([] { return !M()->fading(); }, 100));
  ASSERT_TRUE(StepUntil([] { return M()->backgroundMusic()->isPlaying(); }));
  EXPECT_EQ(MusicClip(), "Sounds/1.ogg");
}

TEST_F(AudioMgrTest, FadeSpeedHasAFloor) {
  EXPECT_FLOAT_EQ(M()->FadeSpeed(), 0.023333f);
  for (float v : {0.0f, -1.0f, 0.0005f, NAN}) {
    M()->SetFadeSpeed(v);
    EXPECT_EQ(M()->FadeSpeed(), 0.001f) << v;
  }
  M()->SetFadeSpeed(0.5f);
  EXPECT_EQ(M()->FadeSpeed(), 0.5f);
}

TEST_F(AudioMgrTest, EffectsPlayAndReuseTheSourcesOfFinishedOnes) {
  M()->SetVolume(2, 0.5f);
  auto e1 = Effect(3);
  auto e2 = Effect(4);
  ASSERT_TRUE(e1 && e2);
  EXPECT_NE(e1->audioSource.Get(), e2->audioSource.Get()) << "the first still plays";
  EXPECT_FLOAT_EQ(e1->duration, 5512.0f / 22050);
  EXPECT_FLOAT_EQ(e1->audioSource->volume(), 0.25f);
  EXPECT_FALSE(e1->IsOver());
  EXPECT_TRUE(M()->checkingSoundEffects());
  // Both over: the sweep disables them and stops itself.
  ASSERT_TRUE(StepUntil([&] { return !M()->checkingSoundEffects(); }));
  EXPECT_TRUE(e1->IsOver() && e2->IsOver());
  EXPECT_FLOAT_EQ(e1->time, e1->duration);
  AudioSource* second = e2->audioSource.Get();
  auto e3 = Effect(3, true);
  ASSERT_TRUE(e3);
  EXPECT_EQ(e3->audioSource.Get(), second) << "the last record that is over gives its source";
  EXPECT_FALSE(e2->audioSource);
  ASSERT_EQ(M()->soundEffects().size(), 2u);
  EXPECT_EQ(M()->soundEffects()[1], e3);
  EXPECT_EQ(hook_->GetComponents<AudioSource>().size(), 2u);
  // A looping effect is never over; switching effects off stops it at once.
  Step(60);
  EXPECT_FALSE(e3->IsOver());
  EXPECT_GT(e3->time, 0.5f);
  M()->SetEnabled(2, false);
  EXPECT_TRUE(e3->IsOver());
  EXPECT_FALSE(second->isPlaying());
  EXPECT_EQ(second->clip(), nullptr);
  auto none = M()->PlaySoundEffect(3);
  ASSERT_TRUE(none.IsCompleted()) << "answered at once";
  EXPECT_EQ(none.Result(), nullptr);
  EXPECT_EQ(M()->soundEffects().size(), 2u);
}

TEST_F(AudioMgrTest, AnEffectEndsAfterItsLengthAtTimeScaleZero) {
  Time::timeScale = 0;
  auto e = Effect(3);
  ASSERT_TRUE(e);
  // 0.25 s at 60 frames a second of unscaled time.
  ASSERT_TRUE(StepUntil([&] { return e->IsOver(); }, 40));
  EXPECT_GE(Time::unscaledTime, 0.25f);
}

TEST_F(AudioMgrTest, MissingClipAndMissingRow) {
  LogCapture log;
  auto none = Effect(5);
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(log.Contains("未找到音效文件：Sounds/99.ogg"));
  ASSERT_EQ(M()->soundEffects().size(), 1u);
  EXPECT_TRUE(M()->soundEffects()[0]->IsOver());
  EXPECT_FALSE(M()->soundEffects()[0]->audioSource->enabled());

  auto t = M()->PlaySoundEffect(50);
  ASSERT_TRUE(StepUntil([&] { return t.IsCompleted(); }));
  EXPECT_THROW(t.Result(), AudioFileRowMissingError);
  EXPECT_EQ(M()->soundEffects().size(), 1u) << "the disabled record's source was reused";
  EXPECT_FALSE(M()->soundEffects()[0]->isLoading);
}

/* MENDS */

TEST_F(AudioMgrTest, NoHookRaisesANamedError) {
  GameObject::Destroy(hook_);
  LogCapture log;
  M()->PlayBackgroundMusic(1);
  EXPECT_EQ(M()->backgroundMusic(), nullptr);
  EXPECT_TRUE(log.Contains("no scene object named \"AudioHook\""));
  auto t = M()->PlaySoundEffect(3);
  ASSERT_TRUE(t.IsCompleted());
  EXPECT_THROW(t.Result(), AudioHookMissingError);
  // A hook made later is found.
  hook_ = GameObject::Create(AudioMgr::kHookName);
  StartMusic(1);
  EXPECT_EQ(M()->hook(), hook_);
}

TEST_F(AudioMgrTest, OnlyTheLatestMusicRequestApplies) {
  // A stop during a load leaves the music stopped, without the clip.
  M()->PlayBackgroundMusic(1, false);
  M()->StopBackgroundMusic(false);
  Step(10);
  ASSERT_NE(M()->backgroundMusic(), nullptr);
  EXPECT_FALSE(M()->backgroundMusic()->isPlaying());
  EXPECT_EQ(MusicClip(), "");
  // Clip 2 is loaded already, so its play applies before the load of 3 ends.
  ASSERT_NE(AssetMgr::Inst()->LoadAssetSync<AudioClip>("Sounds/2.ogg"), nullptr);
  M()->PlayBackgroundMusic(3, false);
  M()->PlayBackgroundMusic(2, false);
  EXPECT_EQ(MusicClip(), "Sounds/2.ogg");
  Step(10);
  EXPECT_EQ(MusicClip(), "Sounds/2.ogg");
  EXPECT_TRUE(M()->backgroundMusic()->isPlaying());
}

TEST_F(AudioMgrTest, AFadeWhoseSourceDiedWithItsHookEnds) {
  StartMusic(2);
  M()->PlayBackgroundMusic(1, true);
  Step(5);
  GameObject::Destroy(hook_);
  hook_ = GameObject::Create(AudioMgr::kHookName);
  Step();
  EXPECT_FALSE(M()->fading());
  ASSERT_TRUE(StepUntil([] { return M()->backgroundMusic() && M()->backgroundMusic()->isPlaying(); }));
  EXPECT_EQ(M()->backgroundMusic()->gameObject(), hook_);
  EXPECT_EQ(MusicClip(), "Sounds/1.ogg");
  // Without a pending file the fade ends as a stop.
  M()->StopBackgroundMusic(true);
  GameObject::Destroy(hook_);
  Step();
  EXPECT_FALSE(M()->fading());
}

TEST_F(AudioMgrTest, EffectVolumeSkipsAFileWithoutARow) {
  auto e = Effect(3, true);
  ASSERT_TRUE(e);
  e->file = 77;  // as the script may write it
  M()->SetVolume(2, 0.5f);
  EXPECT_FLOAT_EQ(e->audioSource->volume(), 0.5f) << "left as it was";
  e->file = 4;
  M()->SetVolume(2, 0.25f);
  EXPECT_FLOAT_EQ(e->audioSource->volume(), 0.25f);
}

}  // namespace
