// The sample configuration asset: regenerating it from sample/config gives the
// committed bytes, and it parses into all thirteen tables whose cross
// references (audio ids, animation rows, outfit skeletons) resolve.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "src/config/config_mgr.h"

namespace {

const std::string kSource = CLIENT_SOURCE_DIR;
// Built from kSource, which must stay defined above it: globals in one source file are initialised
// in the order they are written.
const std::string kAsset = kSource + "/sample/Assets/Res/Config/Config_Unpacked.txt";

// Binary mode keeps line ends as they are on every platform, which a byte comparison needs. A file
// that cannot be opened yields an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SampleConfig, RegeneratesToTheCommittedBytes) {
  // Written to the build tree, so the committed asset stays untouched when the two differ.
  std::string out = std::string(CLIENT_BINARY_DIR) + "/tests/config/Config_Unpacked.regen.txt";
  std::string cmd = std::string(CLIENT_PYTHON) + " " + kSource + "/tools/make_config.py --out " + out;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string committed = ReadFile(kAsset);
  // If neither file could be read, two empty strings would compare equal and the test would pass.
  ASSERT_FALSE(committed.empty());
  // A plain boolean check keeps a mismatch from printing both whole assets.
  EXPECT_TRUE(ReadFile(out) == committed) << "run tools/make_config.py and commit the asset";
}

TEST(SampleConfig, ParsesIntoEveryTable) {
  // There is no fixture here, so the test clears the shared static results itself, at the start
  // and at the end.
  ConfigMgr::Reset();
  ConfigMgr::Parse_Unpacked(ConfigUtility::DecodeBase64(ReadFile(kAsset)));
  using M = ConfigMgr;
  const size_t sizes[] = {
      M::ChargeConfig()->Data().size(),
      M::GameLevelConfig()->Data().size(),
      M::SpineAniConfig()->Data().size(),
      M::SpineFileConfig()->Data().size(),
      M::SpineClipConfig()->Data().size(),
      M::SpineBoneConfig()->Data().size(),
      M::SpineBoneDisplayOverlayConfig()->Data().size(),
      M::SFAniFileConfig()->Data().size(),
      M::EffectAniConfig()->Data().size(),
      M::EditorBaseConfig()->Data().size(),
      M::GameAssetConfig()->Data().size(),
      M::AudioFileConfig()->Data().size(),
  };
  for (size_t k = 0; k < std::size(sizes); ++k) EXPECT_GE(sizes[k], 3u) << "section " << k;
  ASSERT_NE(M::AudioConfig(), nullptr);
  ASSERT_NE(M::SpineBoneDisplayOverlayConfigMap(), nullptr);

  const auto* audio = M::AudioConfig();
  for (int32_t id : {audio->Opening(), audio->MainCityView(), audio->OpenBox(), audio->Portal(),
                     audio->PickUp(), audio->Walk(), audio->Succeed(), audio->Fail()}) {
    EXPECT_NE(M::AudioFileConfig()->Get(id), nullptr) << id;
  }
  EXPECT_EQ(M::AudioFileConfig()->Get(audio->Opening())->Type(), AudioType::BackgroundMusic);
  for (const auto& [key, row] : M::SpineFileConfig()->Data())
    EXPECT_NE(M::SpineAniConfig()->Get(row.AniId()), nullptr);
  for (const auto& [key, row] : M::SpineClipConfig()->Data()) {
    EXPECT_NE(M::SpineFileConfig()->Get(row.File()), nullptr);
    // An empty cell gives a null list, so both are asserted before they are dereferenced below.
    ASSERT_TRUE(row.PartType() && row.ResName());
    // The lists must be equally long: one resource name for each part.
    EXPECT_EQ(row.PartType()->size(), row.ResName()->size());
    // The parts are stored as plain ints, while the bone table is keyed by the enum, hence the
    // cast.
    for (int32_t part : *row.PartType())
      EXPECT_NE(M::SpineBoneConfig()->Get(static_cast<SpineBoneType>(part)), nullptr);
  }
  EXPECT_EQ(M::SpineBoneConfig()->Get(SpineBoneType::Head)->Name(), "head");
  // The second number of the second overlay position.
  EXPECT_EQ(M::GameAssetConfig()->Get(3)->OverlayPos()->at(1).at(1), -20.0f);
  ConfigMgr::Reset();
}

}  // namespace
