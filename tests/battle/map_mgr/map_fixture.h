// A fight scene stand-in for the map: the cell container, the camera
// rectangle and the canvas scaler the map reads, a package built from files
// the test writes, and the configuration rows of the cells.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/canvas.h"
#include "engine/render/rect_transform.h"
#include "src/battle/fight/fight_mgr.h"
#include "src/battle/map/map_mgr.h"
#include "src/config/config_mgr.h"
#include "src/shell/event_center.h"
#include "tests/config/config_text.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/support/world_fixture.h"

namespace map_test {

/// A map file. cells: the JSON of CellList.
inline std::string MapJson(int sx, int sy, float cs = 100, float re = -30, float angle = 0, float ox = 0,
                           float oy = 0, const std::string& cells = "[]") {
  return "{\"Name\": \"t\", \"Origin\": {\"x\": " + std::to_string(ox) + ", \"y\": " + std::to_string(oy) +
         "}, \"Angle\": " + std::to_string(angle) + ", \"RotationEuler\": " + std::to_string(re) +
         ", \"CellSize\": " + std::to_string(cs) + ", \"SizeX\": " + std::to_string(sx) +
         ", \"SizeY\": " + std::to_string(sy) + ", \"CellList\": " + cells + "}";
}

/// EditorBaseConfig rows: {key, type, icon, atlas, isImg}.
struct Row {
  int key;
  EditorCellType type;
  std::string icon, atlas;
  bool isImg = true;
};

inline void SetRows(const std::vector<Row>& rows) {
  config_test::Rows cells;
  for (const auto& r : rows)
    cells.push_back({std::to_string(r.key), std::to_string(r.key), std::to_string(static_cast<int>(r.type)),
                     r.icon, r.atlas, "1", "1", "0", r.isImg ? "true" : "false"});
  ConfigMgr::Parse_Unpacked(config_test::Text({{9, config_test::Lines(cells)}}));
}

inline void ExpectNear(engine::Vector2 a, engine::Vector2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
}

class MapFixture : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    ConfigMgr::Reset();
    auto* canvas = engine::GameObject::Create("MainCanvas");
    scaler_ = canvas->AddComponent<engine::CanvasScaler>();
    scaler_->referenceResolution = {400, 300};
    auto* cam = engine::GameObject::Create("FightCamera", canvas);
    auto* container = engine::GameObject::Create("Scaler", canvas);
    auto* fight = FightMgr::Inst();
    fight->MainCanvasScaler = engine::Handle<engine::CanvasScaler>(scaler_);
    fight->MainCameraRect = engine::Handle<engine::RectTransform>(cam->AddComponent<engine::RectTransform>());
    fight->MapStaticScaler =
        engine::Handle<engine::RectTransform>(container->AddComponent<engine::RectTransform>());
    fight->Scale = 1;
    log_id_ = engine::AddLogCallback([this](const engine::LogEntry& e) {
      if (e.type == engine::LogType::Error) errors_.push_back(e.text);
    });
  }
  void TearDown() override {
    engine::RemoveLogCallback(log_id_);
    MapMgr::ResetInst();
    FightMgr::ResetInst();
    ConfigMgr::Reset();
    WorldFixture::TearDown();
  }

  /// Packs the written files and opens the package.
  void Open() {
    ASSERT_EQ(dir_.Pack(), 0);
    content_test::OpenOffline(dir_.out());
  }

  /// Runs a load to its end; answers its error text ("" on success).
  std::string Load(const std::string& name, float lo = 0, float hi = 1, int repeat = 1) {
    auto t = MapMgr::Inst()->Init(name, lo, hi, repeat);
    for (int i = 0; i < 100 && !t.IsCompleted(); ++i) engine::Application::Get().Step(1 / 60.f);
    if (!t.IsCompleted()) return "not finished";
    try {
      EXPECT_TRUE(t.Result());
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  /// Writes, packs and loads one map of default cells.
  void LoadGrid(int sx, int sy, float cs = 100, float re = -30, float angle = 0, float ox = 0, float oy = 0) {
    dir_.Write("Map/g.json", MapJson(sx, sy, cs, re, angle, ox, oy));
    Open();
    ASSERT_EQ(Load("g"), "");
  }

  content_test::ContentDir dir_;
  engine::CanvasScaler* scaler_ = nullptr;
  std::vector<std::string> errors_;
  int log_id_ = 0;
};

}  // namespace map_test
