// The video player's clock and events against a real MP4, the movie header
// reader over real and hand-made boxes, file URIs, render textures and the
// loader's settable texture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/media/mp4_header.h"
#include "engine/media/render_texture.h"
#include "engine/media/video_player.h"
#include "engine/ui/gloader.h"
#include "tests/support/world_fixture.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Builds MP4 boxes by hand from small string helpers and feeds them, along with a real one-second
// file, to the header reader. The player tests make their players ready, step the application in
// frames of kDt and compare the events list that the handlers fill, so both the order and the
// frame of an event are checked. The remaining tests cover file URIs, the count of live render
// surfaces and who owns a texture handed to a loader.
constexpr float kDt = 0.1f;

// MP4 integers are big-endian, so the top byte comes first: 512 becomes 00 00 02 00.
std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}
// The size field counts its own 8-byte header too, so a box with an empty body has size 8.
std::string Box(const std::string& type, const std::string& body) {
  return Be32(8 + body.size()) + type + body;
}
// The box is 24 bytes long: 8 of header, 4 of brand, 4 of version and 8 of compatible brands. The
// truncated-file case below relies on this length.
std::string Ftyp() { return Box("ftyp", "isom" + Be32(512) + "isommp41"); }
// Version 0 movie header: flags, two times, scale, duration, then the rest.
std::string Mvhd0(uint32_t scale, uint32_t duration) {
  return Box("mvhd",
             std::string(4, '\0') + Be32(0) + Be32(0) + Be32(scale) + Be32(duration) + std::string(80, '\0'));
}
// Version 1 widens the two times and the duration to 64 bits, which moves the scale from byte 12
// of the body to byte 20. The duration is written as two halves, high one first.
std::string Mvhd1(uint32_t scale, uint64_t duration) {
  std::string body = std::string(1, '\1') + std::string(3, '\0') + std::string(16, '\0') + Be32(scale) +
                     Be32(static_cast<uint32_t>(duration >> 32)) + Be32(static_cast<uint32_t>(duration));
  return Box("mvhd", body + std::string(80, '\0'));
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Mp4Header, ReadsTheLengthOfARealFileAndOfHandMadeBoxes) {
  Mp4Header h;
  ASSERT_EQ(ReadMp4HeaderFile(TEST_MP4, h), "");
  EXPECT_DOUBLE_EQ(h.length(), 1.0);  // ffmpeg writes its movie box after the media data
  // The same bytes go through the in-memory reader, which has to agree with the one that reads
  // from disk.
  ASSERT_EQ(ReadMp4Header(Slurp(TEST_MP4), h), "");
  EXPECT_DOUBLE_EQ(h.length(), 1.0);

  // A 64-bit sized media box, a version 1 header, a box running to the end.
  std::string big_mdat = Be32(1) + "mdat" + Be32(0) + Be32(16 + 4) + "abcd";
  // A 32-bit size of 1 means that the real size follows the type as 64 bits: here 20, a 16-byte
  // header plus four bytes of data. The reader must skip exactly that much to find moov, and 1500
  // / 600 gives 2.5 s.
  ASSERT_EQ(ReadMp4Header(Ftyp() + big_mdat + Box("moov", Mvhd1(600, 1500)), h), "");
  EXPECT_DOUBLE_EQ(h.length(), 2.5);
  // A size of 0 lets moov run to the end of the data, and the reader has to step over trak to
  // reach the movie header. 250 / 1000 gives 0.25 s.
  ASSERT_EQ(ReadMp4Header(Ftyp() + Be32(0) + "moov" + Box("trak", "") + Mvhd0(1000, 250), h), "");
  EXPECT_DOUBLE_EQ(h.length(), 0.25);
}

TEST(Mp4Header, RefusesWhatIsNoReadableMovie) {
  const std::string moov = Box("moov", Mvhd0(1000, 1000));
  // The text case fails because its first four letters, read as a size, are about 1.79 billion.
  // The cut at 40 bytes keeps the 24 of the file type box and 16 of moov, which claims 116. The
  // 64-bit case has a size near the top of the range, where adding it to an offset could wrap
  // round.
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"empty", "", "empty"},
      {"text", "just some text, not a video", "bad size"},
      {"no file type first", moov, "no file type box"},
      {"no movie box", Ftyp() + Box("mdat", "xx"), "no movie box"},
      {"movie without header", Ftyp() + Box("moov", Box("trak", "")), "no movie header"},
      {"truncated file", (Ftyp() + moov).substr(0, 40), "bad size"},
      {"truncated header", Ftyp() + Box("moov", Box("mvhd", std::string(10, '\0'))),
       "truncated movie header"},
      {"zero time scale", Ftyp() + Box("moov", Mvhd0(0, 1000)), "time scale of 0"},
      {"box smaller than its header", Ftyp() + Be32(4) + "moov", "bad size"},
      {"64-bit size past the end", Ftyp() + Be32(1) + "mdat" + Be32(0xFFFFFFFF) + Be32(0), "bad size"},
      {"unknown version", Ftyp() + Box("moov", Box("mvhd", "\x02" + std::string(40, '\0'))), "version 2"},
  };
  for (const auto& c : cases) {
    Mp4Header h;
    std::string e = ReadMp4Header(c.bytes, h);
    // Success returns an empty string, in which no fragment is found, so wrongly accepted input
    // fails here as well.
    EXPECT_NE(e.find(c.error), std::string::npos) << c.name << ": " << e;
  }
  Mp4Header h;
  EXPECT_NE(ReadMp4HeaderFile("/nonexistent/x.mp4", h).find("cannot open"), std::string::npos);
}

// Characters with a meaning in a URI must be escaped: a bare # or ? would end the path, and a bare
// % would start an escape. Slashes stay as they are, and UTF-8 text is escaped byte by byte.
TEST(FileUri, EncodesAndDecodesPaths) {
  struct Case {
    std::string path, uri;
  } cases[] = {
      {"/a/b.mp4", "file:///a/b.mp4"},
      {"/data/my video #1.mp4", "file:///data/my%20video%20%231.mp4"},
      {"/p/100%/x?y", "file:///p/100%25/x%3Fy"},
      {"/v/\xE5\xBD\xB1.mp4", "file:///v/%E5%BD%B1.mp4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileUri(c.path), c.uri);
    std::string back;
    ASSERT_TRUE(FileUriToPath(c.uri, back)) << c.uri;
    EXPECT_EQ(back, c.path);
  }
  std::string out;
  // An explicit localhost counts as the local machine, and lower-case hex digits decode too.
  EXPECT_TRUE(FileUriToPath("file://localhost/a%2fb", out));
  EXPECT_EQ(out, "/a/b");
  // In order: another scheme, a remote host, no slashes after the scheme, a cut escape, an escape
  // that is not hex, an encoded zero byte, which would end the path early in C calls, and a plain
  // path.
  for (const char* bad : {"http://h/a.mp4", "file://host/a.mp4", "file:a.mp4", "file:///a%2", "file:///a%zz",
                          "file:///a%00b", "/a/b.mp4"})
    EXPECT_FALSE(FileUriToPath(bad, out)) << bad;
}

TEST(RenderTexture, KeepsItsDescriptionAndCountsLiveSurfaces) {
  // The count covers the whole process, so the checks compare with its value at the start rather
  // than with zero.
  const size_t before = RenderTexture::CreatedCount();
  {
    // Width and height below 1 are raised to 1.
    auto rt = std::make_shared<RenderTexture>(0, -5, 24, RenderTextureFormat::ARGB32);
    EXPECT_EQ(rt->width(), 1);
    EXPECT_EQ(rt->height(), 1);
    EXPECT_EQ(rt->depth(), 24);
    EXPECT_STREQ(rt->TypeName(), "RenderTexture");
    EXPECT_FALSE(rt->IsCreated());
    EXPECT_TRUE(rt->Create());
    EXPECT_TRUE(rt->Create());  // once
    EXPECT_EQ(RenderTexture::CreatedCount(), before + 1);
    rt->Release();
    EXPECT_EQ(RenderTexture::CreatedCount(), before);
    // Release is not final: the surface can be made again, and this one is left for the destructor
    // to let go.
    EXPECT_TRUE(rt->Create());
  }  // a dropped texture lets go of its surface
  EXPECT_EQ(RenderTexture::CreatedCount(), before);
  RenderTexture rt(16, 8, 0);
  // Destroy is final, unlike Release, so a later Create has to fail.
  rt.Destroy();
  EXPECT_FALSE(rt.Create());
  EXPECT_TRUE(rt.destroyed());
}

class VideoPlayerTest : public test_support::WorldFixture {
 protected:
  // The path is made absolute because a file URI cannot hold a relative one. The handlers capture
  // the fixture and write to events, so a test with several players clears the list and destroys
  // the old player between cases. Play on awake is left at its default, and tests that start
  // playback themselves turn it off.
  VideoPlayer* MakePlayer(const std::string& path) {
    auto* vp = GameObject::Create("V")->AddComponent<VideoPlayer>();
    vp->SetSource(VideoSource::Url);
    vp->SetUrl(FileUri(fs::absolute(path).string()));
    vp->AddPrepareCompleted(
        [this](VideoPlayer*) { events.push_back("prepared@" + std::to_string(Time::frameCount)); });
    vp->AddErrorReceived([this](VideoPlayer*, const std::string& m) { events.push_back("error:" + m); });
    vp->AddLoopPointReached([this](VideoPlayer* p) { events.push_back("end@" + std::to_string(p->time())); });
    return vp;
  }
  static void Step(int frames) { Application::Get().StepFrames(frames, kDt); }
  std::vector<std::string> events;
};

TEST_F(VideoPlayerTest, PreparesAFrameLaterAndEndsAfterTheLengthOverTheSpeed) {
  // The frame count is length / (speed * 0.1): 1.0 s takes 10 frames at speed 1, 5 at speed 2 and
  // 20 at speed 0.5.
  struct Case {
    float speed;
    int frames_to_end;  // frames of 0.1 s after the one that prepared
  } cases[] = {{1.0f, 10}, {2.0f, 5}, {0.5f, 20}};
  for (const auto& c : cases) {
    events.clear();
    auto* vp = MakePlayer(TEST_MP4);
    vp->SetPlayOnAwake(false);
    vp->SetPlaybackSpeed(c.speed);
    Step(1);
    vp->Prepare();
    // Preparing finishes in the frame after the request and never inside Prepare, so the event
    // must carry this number plus one.
    const int asked = Time::frameCount;
    EXPECT_FALSE(vp->isPrepared());
    Step(1);
    ASSERT_TRUE(vp->isPrepared()) << c.speed;
    ASSERT_EQ(events, std::vector<std::string>{"prepared@" + std::to_string(asked + 1)});
    EXPECT_DOUBLE_EQ(vp->length(), 1.0);
    vp->Play();
    // Stops one frame short of the end, at 0.9 s for speed 1, to show that the end is not raised
    // early.
    Step(c.frames_to_end - 1);
    EXPECT_TRUE(vp->isPlaying()) << c.speed;
    EXPECT_EQ(events.size(), 1u);
    Step(1);
    EXPECT_FALSE(vp->isPlaying()) << c.speed;
    ASSERT_EQ(events.size(), 2u) << c.speed;
    // Only the start is compared, as to_string adds more decimals. The handler sees the full
    // length as the time, not 0.
    EXPECT_EQ(events[1].rfind("end@1.0", 0), 0u) << events[1];
    Step(3);
    EXPECT_EQ(events.size(), 2u);  // the end is raised once
    GameObject::Destroy(vp->gameObject());
  }
}

TEST_F(VideoPlayerTest, PlayOnAwakeLoopingPauseAndScaledTime) {
  auto* vp = MakePlayer(TEST_MP4);
  vp->SetLooping(true);
  Time::timeScale = 0.0f;  // the video runs in unscaled time
  Step(2);                 // start asks to play, then prepared
  ASSERT_TRUE(vp->isPlaying());
  // 12 frames are 1.2 s, so the video passes its end once and wraps to 0.2. The frame that
  // prepared it adds no time.
  Step(12);
  EXPECT_EQ(events.size(), 2u);  // prepared, one loop point
  EXPECT_TRUE(vp->isPlaying());
  // 0.1f is not exactly a tenth, so the summed time needs a tolerance.
  EXPECT_NEAR(vp->time(), 0.2, 1e-6);
  vp->Pause();
  EXPECT_TRUE(vp->isPaused());
  Step(5);
  EXPECT_NEAR(vp->time(), 0.2, 1e-6);
  vp->Play();
  Step(1);
  EXPECT_NEAR(vp->time(), 0.3, 1e-6);
  // NaN and negative speeds are ignored and the former speed of 1 stays.
  vp->SetPlaybackSpeed(std::nanf(""));
  vp->SetPlaybackSpeed(-1.0f);
  EXPECT_EQ(vp->playbackSpeed(), 1.0f);
  // Stop also drops the preparation, while Pause kept the position and let Play go on from 0.2.
  vp->Stop();
  EXPECT_FALSE(vp->isPrepared());
  EXPECT_EQ(vp->time(), 0.0);
  Time::timeScale = 1.0f;
}

TEST_F(VideoPlayerTest, AMissingOrUnreadableFileRaisesTheErrorEvent) {
  // The process id keeps test processes that run at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("video_player_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  { std::ofstream(dir / "notes.mp4") << "not a video"; }
  // The last case passes the directory itself, a path that exists but cannot be read as a movie.
  struct Case {
    fs::path path;
    const char* message;
  } cases[] = {
      {dir / "missing.mp4", "cannot open"}, {dir / "notes.mp4", "not an MP4 file"}, {dir, "not an MP4"}};
  for (const auto& c : cases) {
    events.clear();
    auto* vp = MakePlayer(c.path.string());
    vp->SetPlayOnAwake(false);
    // Play without Prepare starts the preparation itself, so the failure arrives through the same
    // event.
    vp->Play();
    Step(3);
    // Three frames have passed, so a player that tried again each frame would have raised more
    // than one error.
    ASSERT_EQ(events.size(), 1u) << c.path;
    EXPECT_EQ(events[0].rfind("error:Cannot read file " + c.path.string(), 0), 0u) << events[0];
    EXPECT_NE(events[0].find(c.message), std::string::npos) << events[0];
    EXPECT_FALSE(vp->isPrepared());
    EXPECT_FALSE(vp->isPlaying());
    GameObject::Destroy(vp->gameObject());
  }
  fs::remove_all(dir);
}

TEST_F(VideoPlayerTest, RoutesAudioTracksAndSurvivesAHandlerThatDestroysIt) {
  auto* go = GameObject::Create("V");
  auto* vp = go->AddComponent<VideoPlayer>();
  auto* src = go->AddComponent<AudioSource>();
  vp->SetAudioOutputMode(VideoAudioOutputMode::AudioSource);
  vp->SetControlledAudioTrackCount(2);
  vp->EnableAudioTrack(1, false);
  vp->SetTargetAudioSource(0, src);
  EXPECT_TRUE(vp->IsAudioTrackEnabled(0));
  EXPECT_FALSE(vp->IsAudioTrackEnabled(1));
  // A track index beyond the count of two reads as disabled.
  EXPECT_FALSE(vp->IsAudioTrackEnabled(7));
  EXPECT_EQ(vp->GetTargetAudioSource(0), src);
  EXPECT_EQ(vp->GetTargetAudioSource(1), nullptr);
  // Destroying the source must clear the route, or the player would keep a pointer to a component
  // that is gone.
  GameObject::DestroyComponent(src);
  EXPECT_EQ(vp->GetTargetAudioSource(0), nullptr);

  // The first handler destroys the player; the second is never reached.
  vp->SetSource(VideoSource::Url);
  vp->SetUrl(FileUri(TEST_MP4));
  int second = 0;
  // The player goes away while it is still calling its handlers, so the code raising the event
  // must not touch it or go on through its list afterwards.
  vp->AddPrepareCompleted([](VideoPlayer* p) { GameObject::Destroy(p->gameObject()); });
  vp->AddPrepareCompleted([&](VideoPlayer*) { ++second; });
  Step(3);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(GameObject::Find("V"), nullptr);
}

TEST(GLoaderTexture, ShowsAGivenTextureAndLetsTheOwnerKeepIt) {
  auto loader = std::make_shared<ui::GLoader>();
  auto rt = std::make_shared<RenderTexture>(720, 1280, 0, RenderTextureFormat::ARGB32);
  auto tex = std::make_shared<ui::NTexture>(rt, rt->width(), rt->height());
  tex->SetDestroyMethod(ui::DestroyMethod::None);
  // The address is set first to show that a texture given directly replaces it: the url is cleared
  // and the state goes straight to Loaded.
  loader->SetUrl("ui://nope/x");
  loader->SetTexture(tex);
  EXPECT_EQ(loader->url(), "");
  EXPECT_EQ(loader->texture(), tex);
  EXPECT_EQ(loader->state(), ui::GLoader::State::Loaded);
  EXPECT_EQ(tex->width(), 720);
  EXPECT_EQ(tex->nativeObject(), rt);
  loader->SetFill(ui::FillType::Scale);
  loader->SetAlign(ui::AlignType::Center);
  loader->SetVerticalAlign(ui::VertAlignType::Middle);
  EXPECT_EQ(loader->fill(), ui::FillType::Scale);
  EXPECT_EQ(loader->align(), ui::AlignType::Center);
  EXPECT_EQ(loader->verticalAlign(), ui::VertAlignType::Middle);
  // Null empties the loader but leaves the texture to its owner, which still holds and disposes it
  // below.
  loader->SetTexture(nullptr);
  EXPECT_EQ(loader->texture(), nullptr);
  EXPECT_EQ(loader->state(), ui::GLoader::State::Empty);
  tex->Dispose();
  EXPECT_EQ(tex->nativeObject(), nullptr);
  EXPECT_FALSE(rt->destroyed());  // release policy none: the owner's to destroy

  // The description uses numbers for the enums: vAlign 2 is Bottom and replaces the Middle set
  // above.
  loader->SetupFromDescription({{"fill", 1}, {"align", 1}, {"vAlign", 2}});
  EXPECT_EQ(loader->fill(), ui::FillType::Scale);
  EXPECT_EQ(loader->verticalAlign(), ui::VertAlignType::Bottom);
  loader->Dispose();
  // A disposed loader ignores a new texture.
  loader->SetTexture(tex);
  EXPECT_EQ(loader->texture(), nullptr);
}

}  // namespace
