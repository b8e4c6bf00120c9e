// Content of the frame-animation and image holder tests: the templates, a
// controller whose "dft" state plays a placeholder clip, clips over one
// atlas and the frame-animation rows (row 4 has no offset, row 5 names a
// clip that is not there).
#pragma once

#include <string>

#include "engine/core/application.h"
#include "src/config/config_mgr.h"
#include "tests/config/config_text.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/support/world_fixture.h"

namespace sf_test {

// Builds the JSON of the one child that carries the Animator. The drawing argument is the type
// name of the component that shows the frames and is the only difference between the two
// templates.
inline std::string AnimatorChild(const std::string& drawing) {
  return R"([{"name": "private_Animator_animator", "components": [
      {"type": "RectTransform"},
      {"type": "Animator", "fields": {"controller": "SF/Ctrl/SF.controller"}},
      {"type": ")" +
         drawing + R"("}]}])";
}

// Only writes the files; the caller has to pack and open the directory afterwards.
inline void WriteSFContent(const content_test::ContentDir& dir) {
  auto root = [&](const std::string& rel, const std::string& name, const std::string& children) {
    dir.Write(rel, R"({"objects": [{"name": ")" + name + R"(", "components": [{"type": "RectTransform"}],
                     "children": )" +
                       children + "}]}");
  };
  root("Prefabs/A_Common/CommonSF.prefab", "CommonSF", AnimatorChild("Image"));
  root("Prefabs/A_Common/CommonSF2.prefab", "CommonSF2", AnimatorChild("SpriteRenderer"));
  // Each animation sprite has its own size, so a test can tell the shown frame by its size alone:
  // a1 is 30 x 12.
  dir.Write("SF/Atlas/fx.atlas.json", R"({"width": 100, "height": 50, "sprites": [
      {"name": "a0", "rect": [0, 0, 20, 10]}, {"name": "a1", "rect": [20, 0, 30, 12]},
      {"name": "a2", "rect": [50, 0, 40, 14]}, {"name": "p", "rect": [0, 20, 8, 8]}]})");
  // The clip behind dft shows sprite p, which no row's clip uses, so it can be recognised when a
  // replacement did not load.
  dir.Write("SF/Ctrl/SF.controller", R"({"states": [["dft", "SF/Ctrl/dft.anim"]]})");
  dir.Write("SF/Ctrl/dft.anim", R"({"atlas": "SF/Atlas/fx.atlas.json", "frameRate": 1, "loop": true,
                                   "frames": ["p"]})");
  // Three frames at 10 per second last 0.3 s; fx_b below has two at 5 per second, so 0.4 s.
  const char* clip = R"({"atlas": "SF/Atlas/fx.atlas.json", "frameRate": 10, "loop": true,
                         "frames": ["a0", "a1", "a2"]})";
  // Both folders get the same clips, so a row's clip name can be found under either.
  for (const char* folder : {"SF/Anim/", "SF/Anim2/"}) {
    dir.Write(std::string(folder) + "fx_a.anim", clip);
    dir.Write(std::string(folder) + "fx_b.anim", R"({"atlas": "SF/Atlas/fx.atlas.json", "frameRate": 5,
                                                    "loop": false, "frames": ["a2", "a1"]})");
  }
}

// Fills the rows held by ConfigMgr, which the caller has to reset after the test. Row 6 has one
// offset value, for the case between none and two.
inline void LoadSFRows() {
  ConfigMgr::Parse_Unpacked(config_test::Text({{7, config_test::Lines({{"1", "1", "fx_a", "[0,60]"},
                                                                       {"2", "2", "fx_b", "[5,7]"},
                                                                       {"4", "4", "fx_a", ""},
                                                                       {"6", "6", "fx_b", "[9]"},
                                                                       {"5", "5", "fx_gone", "[0,0]"}})}}));
}

}  // namespace sf_test
