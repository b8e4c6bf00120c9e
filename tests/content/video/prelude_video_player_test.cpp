// The intro video player: the start and its refusals, the version-marked
// cache, playback to the end and every way it stops early, under the manual
// clock. The copy runs through the HTTP transport's file sink on a real
// 1-second MP4.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/net/http/http.h"
#include "engine/ui/ui_object_factory.h"
#include "src/content/audio/audio_mgr.h"
#include "src/content/video/prelude_video_player.h"
#include "src/shell/game_settings.h"
#include "tests/support/world_fixture.h"

namespace fs = std::filesystem;
using engine::Application;
using engine::LogCapture;
using engine::LogType;

namespace {

// Length of one frame under the manual clock. The clip lasts one second, so at normal speed it
// ends after ten frames; the frame counts in the tests below depend on both values.
constexpr float kDt = 0.1f;
// Prefix of most of the player's messages. The answer to a start after a stop is the exception: it
// has no colon, so the tests write it out in full.
const std::string kError = "PreludeVideoPlayer: ";

// A file that cannot be opened gives an empty string, not a failure, so comparing with the
// expected bytes also proves that the file exists.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Creates missing parent folders and replaces whatever the file held before.
void Write(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

// Counts the player's answers. The callbacks hold a pointer to this object, so it has to outlive
// the play. Assigning {} to it empties the counts in place and leaves callbacks already handed out
// valid.
struct Calls {
  int finished = 0;
  std::vector<std::string> errors;
  PreludeVideoPlayer::FinishedCallback OnFinished() {
    return [this] { ++finished; };
  }
  PreludeVideoPlayer::ErrorCallback OnError() {
    return [this](const std::string& e) { errors.push_back(e); };
  }
};

// Gives each test a folder of its own with a streaming part, which holds the source clip, and a
// data part, where the player keeps its copy. Start begins a play and StartPlaying waits until it
// runs; the outcome is read from calls_ and from loader_, both of which outlive the player.
class PreludeVideoPlayerTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The process id separates test processes that run at the same time, and the counter separates
    // the tests within one process.
    static int n = 0;
    root_ = fs::temp_directory_path() /
            ("prelude_video_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    fs::remove_all(root_);
    Application::Get().SetPersistentDataPath((root_ / "data").string());
    Application::Get().SetStreamingAssetsPath((root_ / "stream").string());
    fs::create_directories(root_ / "data");
    video_ = Slurp(TEST_MP4);
    // Slurp returns an empty string for a missing file, so this stops the test early if the sample
    // clip was not found.
    ASSERT_GT(video_.size(), 1000u);
    Write(root_ / "stream/Video/intro.mp4", video_);
    GameSettings::Inst = std::make_shared<GameSettings>();
    // This version is what the player writes into the marker beside the cached video, and what it
    // compares the marker with on the next start.
    GameSettings::Inst->Ver = "1.0.0";
  }
  void TearDown() override {
    // A copy that is still running may write into the test's folder, so it has to end before the
    // folder is removed. The check that no render texture is left comes before the world is torn
    // down, so it shows what the player itself released.
    RunUntil([] { return engine::http::ActiveRequests() == 0; });
    EXPECT_EQ(engine::http::ActiveRequests(), 0u);
    EXPECT_EQ(engine::RenderTexture::CreatedCount(), 0u);
    WorldFixture::TearDown();
    GameSettings::Inst.reset();
    fs::remove_all(root_);
  }

  // The cache uses the file name under data/Video, so "Video/intro.mp4" in the streaming folder
  // becomes data/Video/intro.mp4.
  fs::path Cache(const std::string& name = "intro.mp4") const { return root_ / "data/Video" / name; }

  // Frames of the manual clock until `done` (the copy's writer thread runs
  // beside them); false when it never came.
  template <class F>
  static bool RunUntil(F done, int max_frames = 20000) {
    // The clock is manual but the copy runs in real time on another thread. The 1 ms sleep, taken
    // while a request is active, keeps the loop from using up its 20000 frames before the copy is
    // done. The last call of done() covers a condition met by the final step.
    for (int i = 0; i < max_frames; ++i) {
      if (done()) return true;
      Application::Get().Step(kDt);
      if (engine::http::ActiveRequests() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  PreludeVideoPlayer* Start(const std::string& path = "Video/intro.mp4", int w = 0, int h = 0) {
    auto* p = PreludeVideoPlayer::Create();
    // The loader is kept in the fixture so that a test can still check that its texture was
    // removed when the player object no longer exists.
    loader_ = engine::ui::UIObjectFactory::NewLoader();
    p->PlayFromStreamingAssets(path, loader_, w, h, calls_.OnFinished(), calls_.OnError());
    return p;
  }
  // Starts and runs until the video plays (or the play ended).
  PreludeVideoPlayer* StartPlaying(const std::string& path = "Video/intro.mp4", int w = 0, int h = 0) {
    auto* p = Start(path, w, h);
    // The player may be destroyed while frames run, so it is watched through a handle, not the raw
    // pointer. The result is null in that case, and callers check it before use.
    engine::Handle<PreludeVideoPlayer> hp(p);
    EXPECT_TRUE(RunUntil(
        [&] { return !hp || hp->cleaned() || (hp->videoPlayer() && hp->videoPlayer()->isPlaying()); }));
    return hp.Get();
  }

  fs::path root_;
  std::string video_;
  Calls calls_;
  std::shared_ptr<engine::ui::GLoader> loader_;
};

TEST_F(PreludeVideoPlayerTest, StartSetsUpThePlayerTextureLoaderAndSource) {
  // The space and the "#" have special meaning in a URL, so this name shows that the file is still
  // found when its path passes through file URLs, both for the copy and for playback.
  Write(root_ / "stream/Video/my clip #1.mp4", video_);
  // In the first row backslashes become slashes, a size of 0 by -5 falls back to 720 by 1280, and
  // speed 10 is limited to 4. The second row lifts speed 0.1 to the lower limit of 0.5. The third
  // shows that 1 by 1 is already a valid size.
  struct Case {
    std::string path;
    int w, h;
    float speed;  // set before preparation
    std::string stored, cache;
    int rt_w, rt_h;
    float applied;
  } cases[] = {
      {"Video\\intro.mp4", 0, -5, 10.0f, "Video/intro.mp4", "intro.mp4", 720, 1280, 4.0f},
      {"Video/my clip #1.mp4", 360, 640, 0.1f, "Video/my clip #1.mp4", "my clip #1.mp4", 360, 640, 0.5f},
      {"Video/intro.mp4", 1, 1, 2.0f, "Video/intro.mp4", "intro.mp4", 1, 1, 2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto* p = PreludeVideoPlayer::Create();
    // The speed is set before there is a video player, so the wrapper has to remember it and apply
    // it during preparation; playbackSpeed is checked for that below.
    p->SetSpeed(c.speed);
    EXPECT_EQ(p->speed(), c.applied);
    loader_ = engine::ui::UIObjectFactory::NewLoader();
    p->PlayFromStreamingAssets(c.path, loader_, c.w, c.h, calls_.OnFinished(), calls_.OnError());
    EXPECT_EQ(p->relativePath(), c.stored);
    // Also stops when the play was cleaned up, so a failed start ends the wait at once and the
    // next check prints its error.
    ASSERT_TRUE(RunUntil([&] { return p->prepared() || p->cleaned(); }));
    ASSERT_TRUE(calls_.errors.empty()) << calls_.errors[0];
    EXPECT_EQ(Slurp(Cache(c.cache)), video_);

    auto* vp = p->videoPlayer();
    ASSERT_NE(vp, nullptr);
    EXPECT_EQ(vp->gameObject(), p->gameObject());
    EXPECT_EQ(p->gameObject()->name(), "PreludeVideoPlayer");
    EXPECT_EQ(vp->source(), engine::VideoSource::Url);
    EXPECT_EQ(vp->url(), engine::FileUri(fs::absolute(Cache(c.cache)).string()));
    EXPECT_FALSE(vp->playOnAwake());
    EXPECT_FALSE(vp->isLooping());
    EXPECT_TRUE(vp->isPlaying());
    EXPECT_EQ(vp->playbackSpeed(), c.applied);
    EXPECT_EQ(vp->renderMode(), engine::VideoRenderMode::RenderTexture);
    EXPECT_EQ(vp->audioOutputMode(), engine::VideoAudioOutputMode::AudioSource);
    EXPECT_EQ(vp->controlledAudioTrackCount(), 1);
    EXPECT_TRUE(vp->IsAudioTrackEnabled(0));
    // The sound goes through the wrapper's own audio source, which is what lets SetMute act on the
    // video.
    EXPECT_EQ(vp->GetTargetAudioSource(0), p->audioSource());

    auto* src = p->audioSource();
    ASSERT_NE(src, nullptr);
    EXPECT_FALSE(src->playOnAwake());
    EXPECT_FALSE(src->loop());
    EXPECT_EQ(src->volume(), 1.0f);
    EXPECT_FALSE(src->mute());

    auto rt = p->renderTexture();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(vp->targetTexture(), rt);
    EXPECT_EQ(rt->name(), "PreludeVideoRT");
    EXPECT_EQ(rt->width(), c.rt_w);
    EXPECT_EQ(rt->height(), c.rt_h);
    EXPECT_EQ(rt->depth(), 0);
    EXPECT_EQ(rt->format(), engine::RenderTextureFormat::ARGB32);
    EXPECT_FALSE(rt->useMipMap());
    EXPECT_EQ(rt->filterMode(), engine::FilterMode::Bilinear);
    EXPECT_EQ(rt->wrapMode(), engine::TextureWrapMode::Clamp);
    EXPECT_TRUE(rt->IsCreated());

    auto tex = loader_->texture();
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->nativeObject(), rt);
    // With None the loader's texture does not destroy the render texture behind it; the player
    // keeps that duty, as the checks after Dispose show.
    EXPECT_EQ(tex->destroyMethod(), engine::ui::DestroyMethod::None);
    EXPECT_EQ(loader_->fill(), engine::ui::FillType::Scale);
    EXPECT_EQ(loader_->align(), engine::ui::AlignType::Center);
    EXPECT_EQ(loader_->verticalAlign(), engine::ui::VertAlignType::Middle);

    // rt and tex are local pointers, so they can still be asked for their state after the player
    // has let go of them. The loader must lose its texture here too, or it would keep showing a
    // destroyed one.
    p->Dispose();
    EXPECT_EQ(loader_->texture(), nullptr);
    EXPECT_TRUE(rt->destroyed());
    EXPECT_TRUE(tex->disposed());
  }
  EXPECT_EQ(calls_.finished, 0);
}

TEST_F(PreludeVideoPlayerTest, RefusalsAnswerThroughOnErrorInOrder) {
  // The rows also fix the order of the checks. "stopped, no loader" breaks two rules and gets the
  // answer for the stopped player, so that check comes before the one for a missing loader or
  // path; the path's form is judged last.
  struct Case {
    const char* name;
    std::string path;
    bool loader;
    bool stopped_first;
    std::string error;
  } cases[] = {
      {"stopped", "Video/intro.mp4", true, true, "PreludeVideoPlayer already disposed"},
      {"stopped, no loader", "", false, true, "PreludeVideoPlayer already disposed"},
      {"no loader", "Video/intro.mp4", false, false, kError + "relativePath or loader is null"},
      {"empty path", "", true, false, kError + "relativePath or loader is null"},
      {"parent segment", "../secret.mp4", true, false, kError + "invalid relativePath"},
      {"inner parent segment", "Video/../../x.mp4", true, false, kError + "invalid relativePath"},
      {"parent with backslashes", "Video\\..\\..\\x.mp4", true, false, kError + "invalid relativePath"},
      {"empty file name", "Video/", true, false, kError + "invalid relativePath"},
  };
  for (const auto& c : cases) {
    Calls calls;
    auto* p = PreludeVideoPlayer::Create();
    if (c.stopped_first) p->Stop();
    auto loader = c.loader ? engine::ui::UIObjectFactory::NewLoader() : nullptr;
    p->PlayFromStreamingAssets(c.path, loader, 0, 0, calls.OnFinished(), calls.OnError());
    EXPECT_EQ(calls.errors, std::vector<std::string>{c.error}) << c.name;
    // The path is stored after all checks have passed, so a refused start leaves the player
    // without one.
    EXPECT_EQ(p->relativePath(), "") << c.name;
    p->PlayFromStreamingAssets(c.path, loader, 0, 0, nullptr, nullptr);  // no call-backs: nothing to call
    // A few frames give a delayed second answer the chance to appear before the count is checked
    // again.
    Application::Get().StepFrames(3, kDt);
    EXPECT_EQ(calls.errors.size(), 1u) << c.name;
    EXPECT_EQ(calls.finished, 0) << c.name;
    p->Dispose();
  }
  EXPECT_FALSE(fs::exists(root_ / "data/Video/secret.mp4"));
  EXPECT_FALSE(fs::exists(root_ / "data/x.mp4"));
}

TEST_F(PreludeVideoPlayerTest, ASecondStartIsRefusedAndTheFirstPlayRunsOn) {
  auto* p = Start();
  // The second start gets its own counters; with shared ones it would not be clear which of the
  // two plays had answered.
  Calls second;
  p->PlayFromStreamingAssets("Video/other.mp4", engine::ui::UIObjectFactory::NewLoader(), 0, 0,
                             second.OnFinished(), second.OnError());
  EXPECT_EQ(second.errors, std::vector<std::string>{kError + "already playing"});
  EXPECT_EQ(p->relativePath(), "Video/intro.mp4");
  ASSERT_TRUE(RunUntil([&] { return calls_.finished > 0 || !calls_.errors.empty(); }));
  EXPECT_EQ(calls_.finished, 1);
  EXPECT_TRUE(calls_.errors.empty());
  EXPECT_EQ(second.finished, 0);
}

TEST_F(PreludeVideoPlayerTest, CacheTable) {
  // The copy is first written to the .tmp name and takes the cache's name when complete, so a
  // broken copy does not damage an older video. The .ver marker holds the app version: the cache
  // is reused if the marker equals GameSettings' Ver, here "1.0.0", and copied again if it says
  // "0.9.0".
  const std::string tmp = Cache().string() + ".tmp";
  const std::string marker = Cache().string() + ".ver";
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool finishes;
    std::string error;    // prefix of the one error, when not finishing
    std::string warning;  // a warning logged, or ""
    std::function<void()> check;
  } cases[] = {
      {"fresh, a leftover .tmp removed", [&] { Write(tmp, "leftover"); }, true, "", "",
       [&] {
         EXPECT_EQ(Slurp(Cache()), video_);
         EXPECT_EQ(Slurp(marker), "1.0.0");
       }},
      {"valid cache reused with the source gone",
       [&] {
         // With the source removed, the play can finish only if the cached file is used without a
         // copy.
         Write(Cache(), video_);
         Write(marker, "1.0.0");
         fs::remove(root_ / "stream/Video/intro.mp4");
       },
       true, "", "", [&] { EXPECT_EQ(Slurp(marker), "1.0.0"); }},
      {"version change copies again",
       [&] {
         // The old content differs from the clip, so the check can tell a replaced cache from a
         // reused one.
         Write(Cache(), "older video");
         Write(marker, "0.9.0");
       },
       true, "", "",
       [&] {
         EXPECT_EQ(Slurp(Cache()), video_);
         EXPECT_EQ(Slurp(marker), "1.0.0");
       }},
      {"marker that is a folder",
       [&] {
         Write(Cache(), "older video");
         // A folder can be neither read nor written as a file. Reading it gives a warning and
         // counts as no valid cache, so the copy goes ahead; writing the marker afterwards fails
         // and ends the play with the error.
         fs::create_directories(marker);
       },
       false, kError + "copy video exception -> ", kError + "read cache marker failed -> ",
       [&] { EXPECT_EQ(Slurp(Cache()), video_); }},  // the copy was made; its marker could not be
      {"missing source keeps the older cache and marker",
       [&] {
         // The source is missing, so the copy fails before anything takes the cache's name. The
         // message says "failed" when the transport reports the problem and "exception" in the
         // rows where a file operation goes wrong.
         Write(Cache(), "older video");
         Write(marker, "0.9.0");
         fs::remove(root_ / "stream/Video/intro.mp4");
       },
       false, kError + "copy video failed -> ", "",
       [&] {
         EXPECT_EQ(Slurp(Cache()), "older video");
         EXPECT_EQ(Slurp(marker), "0.9.0");
       }},
      {"a leftover .tmp that cannot be deleted", [&] { fs::create_directories(tmp + "/inner"); }, false,
       kError + "copy video exception -> cannot delete ", "", [&] { fs::remove_all(tmp); }},
      {"a file named Video", [&] { Write(root_ / "data/Video", "in the way"); }, false,
       kError + "copy video exception -> ", "", [] {}},
      {"cache path that is a folder keeps it", [&] { fs::create_directories(Cache() / "inner"); }, false,
       kError + "copy video exception -> ", "", [&] { EXPECT_TRUE(fs::is_directory(Cache() / "inner")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts with an empty data folder and the source clip back in place, because some
    // rows delete the source; arrange then makes its changes.
    fs::remove_all(root_ / "data");
    fs::create_directories(root_ / "data");
    Write(root_ / "stream/Video/intro.mp4", video_);
    c.arrange();
    calls_ = {};
    LogCapture log;
    auto* p = Start();
    engine::Handle<PreludeVideoPlayer> hp(p);
    ASSERT_TRUE(RunUntil([&] { return calls_.finished > 0 || !calls_.errors.empty(); }));
    // Three more frames after the first answer, so that a second one would show up in the counts.
    Application::Get().StepFrames(3, kDt);
    if (c.finishes) {
      EXPECT_EQ(calls_.finished, 1);
      EXPECT_TRUE(calls_.errors.empty()) << calls_.errors[0];
    } else {
      EXPECT_EQ(calls_.finished, 0);
      ASSERT_EQ(calls_.errors.size(), 1u);
      EXPECT_EQ(calls_.errors[0].rfind(c.error, 0), 0u) << calls_.errors[0];
      EXPECT_EQ(log.Texts(LogType::Error), calls_.errors);  // logged once, the same text
    }
    if (!c.warning.empty()) {
      ASSERT_EQ(log.Texts(LogType::Warning).size(), 1u);
      EXPECT_EQ(log.Texts(LogType::Warning)[0].rfind(c.warning, 0), 0u);
    } else {
      EXPECT_TRUE(log.Texts(LogType::Warning).empty());
    }
    // Runs before the check for leftovers, because the row with a .tmp that cannot be deleted
    // removes it in its own check.
    c.check();
    EXPECT_FALSE(fs::exists(tmp));
    EXPECT_FALSE(fs::exists(tmp + ".part"));
    if (hp) hp->Dispose();
  }
}

TEST_F(PreludeVideoPlayerTest, EndsAfterTheLengthOverTheSpeedAndCallsOnFinishedOnce) {
  // One second of video takes 1 / (0.1 * speed) frames, rounded up to whole frames: 10 at normal
  // speed, 5 at double, and 2.5 becomes 3 at four times the speed. At half speed it is 20.
  struct Case {
    float speed;
    int frames;  // frames of 0.1 s from the first playing frame to the end
  } cases[] = {{1.0f, 10}, {2.0f, 5}, {4.0f, 3}, {0.5f, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    calls_ = {};
    auto* p = PreludeVideoPlayer::Create();
    p->SetSpeed(c.speed);
    p->SetSpeed(std::nanf(""));  // kept: a NaN speed would never end
    EXPECT_EQ(p->speed(), c.speed);
    loader_ = engine::ui::UIObjectFactory::NewLoader();
    p->PlayFromStreamingAssets("Video/intro.mp4", loader_, 0, 0, calls_.OnFinished(), calls_.OnError());
    engine::Handle<PreludeVideoPlayer> hp(p);
    ASSERT_TRUE(RunUntil([&] { return hp->videoPlayer() && hp->videoPlayer()->isPlaying(); }));
    // Held separately because the player drops its own pointer when it finishes, and the texture's
    // destruction is checked after that.
    auto rt = p->renderTexture();
    // Stops one frame short of the end, so that the next step shows the finish falling on exactly
    // the expected frame, neither earlier nor later.
    Application::Get().StepFrames(c.frames - 1, kDt);
    EXPECT_EQ(calls_.finished, 0);
    Application::Get().StepFrames(1, kDt);
    EXPECT_EQ(calls_.finished, 1);
    Application::Get().StepFrames(5, kDt);
    EXPECT_EQ(calls_.finished, 1);
    EXPECT_TRUE(calls_.errors.empty());
    EXPECT_TRUE(p->finished());
    // Reaching the end releases the texture and the loader without a call from outside. The player
    // object itself remains, so its state can be read until Dispose.
    EXPECT_TRUE(p->cleaned());
    EXPECT_TRUE(rt->destroyed());
    EXPECT_EQ(loader_->texture(), nullptr);
    EXPECT_EQ(p->renderTexture(), nullptr);
    p->Dispose();
  }
}

TEST_F(PreludeVideoPlayerTest, StopDisposeAndDestructionCallNeither) {
  enum class When { Copying, Playing };
  enum class How { Stop, Dispose, DestroyObject };
  struct Case {
    When when;
    How how;
  } cases[] = {{When::Copying, How::Stop},          {When::Copying, How::Dispose},
               {When::Copying, How::DestroyObject}, {When::Playing, How::Stop},
               {When::Playing, How::Dispose},       {When::Playing, How::DestroyObject}};
  for (const auto& c : cases) {
    // The tens digit is the moment and the units digit the way of stopping, so 12 means destroyed
    // while playing.
    SCOPED_TRACE(static_cast<int>(c.when) * 10 + static_cast<int>(c.how));
    fs::remove_all(root_ / "data");
    calls_ = {};
    PreludeVideoPlayer* p = c.when == When::Copying ? Start() : StartPlaying();
    ASSERT_NE(p, nullptr);
    if (c.when == When::Copying) {
      EXPECT_EQ(engine::http::ActiveRequests(), 1u);  // the copy is on its way
    }
    engine::Handle<PreludeVideoPlayer> hp(p);
    if (c.how == How::Stop) p->Stop();
    if (c.how == How::Dispose) p->Dispose();
    if (c.how == How::DestroyObject) engine::GameObject::Destroy(p->gameObject());
    // Stop leaves the object in place, while Dispose and destroying its game object make the
    // handle empty at once, before another frame runs.
    EXPECT_EQ(hp.Get() != nullptr, c.how == How::Stop);
    // A copy that was under way takes some time to wind down. The files can be judged only after
    // its request has gone, since until then a partial file may still be there.
    ASSERT_TRUE(RunUntil([] { return engine::http::ActiveRequests() == 0; }));
    // 15 frames are 1.5 s, longer than the one-second clip, so a finish that was still scheduled
    // would have been reported by now.
    Application::Get().StepFrames(15, kDt);  // past the video's end
    EXPECT_EQ(calls_.finished, 0);
    EXPECT_TRUE(calls_.errors.empty());
    EXPECT_EQ(loader_->texture(), nullptr);
    EXPECT_FALSE(fs::exists(Cache().string() + ".tmp"));
    EXPECT_FALSE(fs::exists(Cache().string() + ".tmp.part"));
    if (c.when == When::Copying) {
      EXPECT_FALSE(fs::exists(Cache()));
    }
    if (hp) {
      // After Stop the object exists but cannot be used again: a new start is answered through the
      // error callback. This is the one error expected in the whole test.
      hp->PlayFromStreamingAssets("Video/intro.mp4", loader_, 0, 0, nullptr, calls_.OnError());
      EXPECT_EQ(calls_.errors, std::vector<std::string>{"PreludeVideoPlayer already disposed"});
      hp->Dispose();
    }
  }
}

TEST_F(PreludeVideoPlayerTest, ACallBackMayDisposeThePlayer) {
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail);
    // The marker would still match in the second round, so without emptying the folder the good
    // video from the first round would be reused and the failure would not occur.
    fs::remove_all(root_ / "data");
    Write(root_ / "stream/Video/intro.mp4", fail ? std::string("not a movie") : video_);
    auto* p = PreludeVideoPlayer::Create();
    engine::Handle<PreludeVideoPlayer> hp(p);
    int calls = 0;
    loader_ = engine::ui::UIObjectFactory::NewLoader();
    p->PlayFromStreamingAssets(
        "Video/intro.mp4", loader_, 0, 0,
        [&] {
          ++calls;
          // The player is destroyed while its own callback is running, so after the call it must
          // not touch its own members. The count is raised first and lives in the test, not in the
          // player.
          hp->Dispose();
        },
        [&](const std::string&) {
          ++calls;
          hp->Dispose();
        });
    ASSERT_TRUE(RunUntil([&] { return !hp; }));
    Application::Get().StepFrames(3, kDt);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(engine::GameObject::Find("PreludeVideoPlayer"), nullptr);
  }
}

TEST_F(PreludeVideoPlayerTest, ANonVideoFailsOnce) {
  Write(root_ / "stream/Video/intro.mp4", "plain text, not a movie");
  LogCapture log;
  auto* p = Start();
  engine::Handle<PreludeVideoPlayer> hp(p);
  ASSERT_TRUE(RunUntil([&] { return !calls_.errors.empty(); }));
  Application::Get().StepFrames(15, kDt);
  ASSERT_EQ(calls_.errors.size(), 1u);
  // The copy itself succeeds, as any file can be copied; the error comes from the video player
  // when it opens the result, and is passed on with the usual prefix.
  EXPECT_EQ(calls_.errors[0].rfind(kError + "Cannot read file ", 0), 0u) << calls_.errors[0];
  EXPECT_NE(calls_.errors[0].find("not an MP4 file"), std::string::npos);
  EXPECT_EQ(log.Texts(LogType::Error), calls_.errors);
  EXPECT_EQ(calls_.finished, 0);
  // A failed play keeps its objects until Dispose, which is why videoPlayer can still be asked
  // after Resume.
  EXPECT_TRUE(p->failed());
  p->Resume();  // nothing to resume after a failure
  EXPECT_FALSE(p->videoPlayer()->isPlaying());
  p->Dispose();
}

TEST_F(PreludeVideoPlayerTest, PauseResumeAndTheApplicationPause) {
  auto* p = StartPlaying();
  ASSERT_NE(p, nullptr);
  auto* vp = p->videoPlayer();
  Application::Get().StepFrames(2, kDt);
  const double at = vp->time();
  // The application's pause has to remember whether the video was playing. After p->Pause() the
  // end of the application's pause leaves it paused; after p->Resume() the same pair stops it and
  // starts it again.
  struct Step {
    std::function<void()> act;
    bool playing;
  } steps[] = {
      {[&] { p->Pause(); }, false},
      {[&] { Application::Get().SetPaused(true); }, false},  // was not playing: stays paused on resume
      {[&] { Application::Get().SetPaused(false); }, false},
      {[&] { p->Resume(); }, true},
      {[&] { Application::Get().SetPaused(true); }, false},
      {[&] { Application::Get().SetPaused(false); }, true},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].act();
    EXPECT_EQ(vp->isPlaying(), steps[i].playing) << i;
  }
  // Frames are what move the video's time, so pausing and resuming without a step must leave the
  // position where it was.
  EXPECT_NEAR(vp->time(), at, 1e-9);  // no frame ran in between
  p->SetMute(true);
  EXPECT_TRUE(p->audioSource()->mute());
  p->SetMute(false);
  EXPECT_FALSE(p->audioSource()->mute());
  ASSERT_TRUE(RunUntil([&] { return calls_.finished > 0; }));
  EXPECT_EQ(calls_.finished, 1);
  Application::Get().SetPaused(true);  // after the end: ignored
  Application::Get().SetPaused(false);
  p->Dispose();
}

// The copy reads the streaming data through the transport; a file URL is
// reached only by a request marked as local content.
TEST_F(PreludeVideoPlayerTest, TheTransportReachesFileUrlsOnlyForLocalContent) {
  for (bool local : {false, true}) {
    engine::http::Request req;
    req.url = engine::FileUri((root_ / "stream/Video/intro.mp4").string());
    req.local_file = local;
    std::optional<engine::http::Response> resp;
    // The request is moved in as a parameter, so the coroutine owns it while it is suspended;
    // captures would belong to the temporary lambda, which is gone by then. The result is written
    // through a reference, so resp has to live until the wait below is over.
    engine::Spawn(
        [](engine::http::Request r, std::optional<engine::http::Response>& out) -> engine::Task<void> {
          out = co_await engine::http::Send(std::move(r));
        }(std::move(req), resp));
    ASSERT_TRUE(RunUntil([&] { return resp.has_value(); }));
    EXPECT_EQ(resp->ok(), local) << resp->error;
    // A refused request brings no bytes at all, not a partial file.
    EXPECT_EQ(resp->body.size(), local ? video_.size() : 0u);
  }
}

TEST_F(PreludeVideoPlayerTest, TheAudioManagersMuteReachesTheVideoAndSetMuteOverridesIt) {
  // The video starts muted if either the audio manager or an earlier SetMute on the player asks
  // for it, so the expected value is the logical OR of the first two columns.
  struct Case {
    bool manager_muted, player_muted_before;
    bool muted_at_start;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.manager_muted) + std::to_string(c.player_muted_before));
    AudioMgr::Instance()->SetMute(c.manager_muted);
    calls_ = {};
    auto* p = PreludeVideoPlayer::Create();
    p->SetMute(c.player_muted_before);
    loader_ = engine::ui::UIObjectFactory::NewLoader();
    p->PlayFromStreamingAssets("Video/intro.mp4", loader_, 0, 0, calls_.OnFinished(), calls_.OnError());
    // The audio source is created by the start, not with the player, so the earlier SetMute must
    // have been remembered until this point.
    ASSERT_TRUE(RunUntil([&] { return p->audioSource() != nullptr || p->cleaned(); }));
    EXPECT_EQ(p->audioSource()->mute(), c.muted_at_start);
    p->SetMute(false);  // unmutes even under a muted manager
    EXPECT_FALSE(p->audioSource()->mute());
    p->Dispose();
  }
  // The audio manager is shared by the whole process, so its mute is lifted for the tests that
  // follow.
  AudioMgr::Instance()->SetMute(false);
}

}  // namespace
