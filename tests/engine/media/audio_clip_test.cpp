// Clip headers of real files: WAVs by make_media.py, Ogg Vorbis by oggenc,
// Ogg Opus by ffmpeg; broken copies cut or altered from them.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/asset.h"
#include "engine/core/application.h"
#include "tests/engine/assets/content_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Reads clip headers from media fixtures and compares channels, rate and sample count with known
// values, then feeds in damaged bytes and checks the reason given. Fixture records a failure for a
// file that is not there but still goes on to read it. The broken Ogg inputs are made in memory
// from mono.ogg, and the last test sends good and cut bytes through a packed content directory.
std::string Fixture(const std::string& name) {
  fs::path p = fs::path(CLIENT_MEDIA_FIXTURES) / name;
  EXPECT_TRUE(fs::exists(p)) << p;
  return content_test::ReadFile(p);
}

// Offset of the last page of an Ogg file.
size_t LastPage(const std::string& ogg) { return ogg.rfind("OggS"); }

// Samples are counted per channel: 33075 is 1.5 s at 22050 Hz, and 0.75 s at 44100 Hz for the
// stereo files. The comparison is exact, so a length rounded to a page or block would fail.
TEST(AudioClipInfo, LengthsExactToTheSample) {
  struct Case {
    const char* file;
    int channels, rate;
    int64_t samples;
  } cases[] = {
      {"mono.ogg", 1, 22050, 33075}, {"stereo.ogg", 2, 44100, 33075}, {"short.ogg", 1, 22050, 5512},
      {"tiny.ogg", 1, 8000, 400},    {"mono.wav", 1, 22050, 33075},   {"stereo.wav", 2, 44100, 33075},
  };
  for (const Case& c : cases) {
    WavInfo info;
    std::string reason;
    ASSERT_TRUE(ReadAudioClipInfo(Fixture(c.file), info, &reason)) << c.file << ": " << reason;
    EXPECT_EQ(info.channels, c.channels) << c.file;
    EXPECT_EQ(info.frequency, c.rate) << c.file;
    EXPECT_EQ(info.samples, c.samples) << c.file;
  }
}

TEST(AudioClipInfo, BrokenFilesAreRefusedWithAReason) {
  const std::string ogg = Fixture("mono.ogg");
  std::string flipped = ogg;
  // XOR with a nonzero value is sure to change the byte, and the length stays the same, so only
  // the checksum can give it away.
  flipped[ogg.size() / 2] ^= 0x5a;
  // reason is a fragment looked up inside the message. The WAV entry passes its length of 12
  // because the literal holds zero bytes, at which a plain conversion to a string would stop.
  struct Case {
    const char* what;
    std::string data;
    const char* reason;
  } cases[] = {
      {"cut inside a page", ogg.substr(0, ogg.size() / 2), "truncated Ogg page"},
      {"cut before the last page", ogg.substr(0, LastPage(ogg)), "the stream does not end"},
      {"a byte altered", flipped, "checksum mismatch"},
      {"trailing bytes", ogg + std::string(40, 'j'), "not an Ogg page at byte"},
      {"only the signature", "OggS", "truncated Ogg page at byte 0"},
      {"a WAV without data", std::string("RIFF\x04\0\0\0WAVE", 12), "invalid WAV file"},
      {"text", "hello", "not a WAV or Ogg Vorbis sound"},
      {"empty", "", "not a WAV or Ogg Vorbis sound"},
  };
  for (const Case& c : cases) {
    WavInfo info;
    std::string reason;
    EXPECT_FALSE(ReadAudioClipInfo(c.data, info, &reason)) << c.what;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
  }
}

TEST(AudioClipInfo, OggOpusIsRefused) {
  // The path is built here because Fixture would record a failure for an absent file before the
  // skip is reached.
  fs::path opus = fs::path(CLIENT_MEDIA_FIXTURES) / "opus.ogg";
  if (!fs::exists(opus)) GTEST_SKIP() << "ffmpeg was not found at configuration: no Opus fixture";
  WavInfo info;
  std::string reason;
  EXPECT_FALSE(ReadAudioClipInfo(content_test::ReadFile(opus), info, &reason));
  EXPECT_EQ(reason, "Ogg Opus is not supported (only Vorbis)");
}

// Through a package: ".ogg" is a clip, and a broken one fails its load with the reason.
TEST(AudioClipInfo, PackagedOggLoadsAsAClip) {
  Application::Get().Reset();
  {
    // The inner block releases the clips, the package and the directory before the last Reset
    // runs.
    content_test::ContentDir dir;
    dir.Write("Sounds/1.ogg", Fixture("stereo.ogg"));
    const std::string ogg = Fixture("mono.ogg");
    dir.Write("Sounds/2.ogg", ogg.substr(0, LastPage(ogg)));
    ASSERT_EQ(dir.Pack(), 0);
    auto pkg = content_test::OpenOffline(dir.out());
    auto clip = pkg->LoadAssetSync<AudioClip>("Sounds/1.ogg");
    ASSERT_TRUE(clip.success) << clip.error;
    auto c = std::static_pointer_cast<AudioClip>(clip.asset);
    EXPECT_EQ(c->channels(), 2);
    EXPECT_EQ(c->samples(), 33075);
    // 33075 samples / 44100 Hz = 0.75 s; dividing by the two channels as well would give 0.375.
    EXPECT_FLOAT_EQ(c->length(), 0.75f);
    auto broken = pkg->LoadAssetSync<AudioClip>("Sounds/2.ogg");
    EXPECT_FALSE(broken.success);
    EXPECT_NE(broken.error.find("the stream does not end"), std::string::npos) << broken.error;
  }
  Application::Get().Reset();
}

}  // namespace
