// The earlier map's cell components: cell textures loaded from a package,
// the records handed to the parts, the walkability answer, and operations
// whose component goes away during a load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/rect_transform.h"
#include "src/battle/map/map_cell_legacy.h"
#include "src/content/assets/asset_mgr.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/support/world_fixture.h"

namespace {

using Config = GameMap::EditorBaseConfig;

std::shared_ptr<Config> Record(int type, int icon = 12, bool noEntry = false, bool isFlip = false,
                               float ox = 0.5f, float oy = 0.5f) {
  auto c = std::make_shared<Config>();
  c->type = type;
  c->icon = icon;
  c->noEntry = noEntry;
  c->isFlip = isFlip;
  c->offsetX = ox;
  c->offsetY = oy;
  return c;
}

/// Steps frames until the task ends (bounded).
template <class T>
engine::Task<T>& Settle(engine::Task<T>& t) {
  for (int i = 0; i < 100 && !t.IsCompleted(); ++i) engine::Application::Get().Step(1 / 60.f);
  EXPECT_TRUE(t.IsCompleted());
  return t;
}

template <class T>
T Finish(engine::Task<T> t) {
  return Settle(t).Result();
}

class LegacyCellTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    dir_.Png("Cell/12.png", 30, 20);
    dir_.Png("Cell/13.png", 8, 8);
    dir_.Png("Cell/15.png", 4, 4);
    dir_.Png("Cell/grass.png", 64, 32);
    ASSERT_EQ(dir_.Pack(), 0);
    content_test::OpenOffline(dir_.out());
    log_id_ = engine::AddLogCallback([this](const engine::LogEntry& e) {
      if (e.type == engine::LogType::Error) errors_.push_back(e.text);
    });
  }
  void TearDown() override {
    engine::RemoveLogCallback(log_id_);
    AssetMgr::ResetInst();
    WorldFixture::TearDown();
  }

  /// A part on its own object with a UI image.
  template <class T>
  T* Part(const char* name, engine::GameObject* parent = nullptr) {
    auto* go = engine::GameObject::Create(name, parent);
    go->AddComponent<engine::RectTransform>();
    auto* image = go->AddComponent<engine::Image>();
    auto* part = go->AddComponent<T>();
    part->img = engine::Handle<engine::Image>(image);
    return part;
  }

  /// A cell object with a floor, an ornament and a life part as children.
  CellCom* Cell() {
    auto* go = engine::GameObject::Create("cell");
    auto* cell = go->AddComponent<CellCom>();
    cell->floor = engine::Handle<FloorCellCom>(Part<FloorCellCom>("floor", go));
    cell->orn = engine::Handle<OrnamentaCom>(Part<OrnamentaCom>("orn", go));
    cell->life = engine::Handle<LifeCom>(Part<LifeCom>("life", go));
    return cell;
  }

  static engine::RectTransform* Rect(BaseCom* c) { return c->img.Get()->rectTransform(); }
  static const std::shared_ptr<engine::Sprite>& Shown(BaseCom* c) { return c->img.Get()->overrideSprite(); }

  content_test::ContentDir dir_;
  std::vector<std::string> errors_;
  int log_id_ = 0;
};

TEST_F(LegacyCellTest, SetImgShowsTheNumberedTextureAndMirrorsByTheRecord) {
  auto* floor = Part<FloorCellCom>("floor");
  floor->gameObject()->SetLocalScale({1, 2, 3});
  floor->config = Record(1, 12, false, true, 0.25f, 0.75f);
  ASSERT_TRUE(Finish(floor->SetImg()));
  auto sprite = Shown(floor);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->texture()->width(), 30);
  EXPECT_EQ(sprite->rect().width, 30);
  EXPECT_EQ(sprite->rect().height, 20);
  EXPECT_EQ(sprite->pivot(), (engine::Vector2{0.5f, 0.5f}));
  EXPECT_EQ(sprite->pixelsPerUnit(), 100);
  EXPECT_EQ(Rect(floor)->sizeDelta(), (engine::Vector2{30, 20}));
  EXPECT_EQ(Rect(floor)->pivot(), (engine::Vector2{0.25f, 0.75f}));
  EXPECT_EQ(floor->gameObject()->localScale(), (engine::Vector3{-1, 2, 3}));
  floor->config->isFlip = false;
  ASSERT_TRUE(Finish(floor->SetImg()));
  EXPECT_EQ(floor->gameObject()->localScale(), (engine::Vector3{1, 2, 3}));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(LegacyCellTest, SetImgAnswersFalseWithoutRecordOrTexture) {
  auto* orn = Part<OrnamentaCom>("orn");
  EXPECT_FALSE(Finish(orn->SetImg()));
  EXPECT_TRUE(errors_.empty());  // nothing was asked for
  orn->config = Record(2, 99, false, true);
  EXPECT_FALSE(Finish(orn->SetImg()));
  EXPECT_EQ(Shown(orn), nullptr);
  EXPECT_EQ(orn->gameObject()->localScale().x, 1);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find(AssetMgr::kAsyncError + std::string("Cell/99.png")), std::string::npos);
}

TEST_F(LegacyCellTest, ChangeImgWithAndWithoutTextureOrRecord) {
  struct Case {
    const char* icon;
    bool record, answer, shown, raises;
  };
  const Case cases[] = {
      {"grass", true, true, true, false},
      {"grass", false, false, true, true},  // the sprite and size are set before it fails
      {"absent", true, true, false, false},
      {"absent", false, true, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.icon) + (k.record ? " with record" : " without record"));
    auto* trap = Part<TrapCom>("trap");
    if (k.record) trap->config = Record(5, 0, false, false, 0.1f, 0.9f);
    auto t = trap->ChangeImg(k.icon);
    Settle(t);
    if (k.raises) {
      EXPECT_THROW(t.Result(), CellConfigMissingError);
    } else {
      EXPECT_EQ(t.Result(), k.answer);
    }
    EXPECT_EQ(Shown(trap) != nullptr, k.shown);
    EXPECT_EQ(Rect(trap)->sizeDelta(), k.shown ? (engine::Vector2{64, 32}) : (engine::Vector2{100, 100}));
    EXPECT_EQ(Rect(trap)->pivot(),
              k.shown && k.record ? (engine::Vector2{0.1f, 0.9f}) : (engine::Vector2{0.5f, 0.5f}));
    EXPECT_EQ(trap->gameObject()->localScale().x, 1);  // ChangeImg never mirrors
    engine::GameObject::Destroy(trap->gameObject());
  }
}

TEST_F(LegacyCellTest, AMissingImageRaisesWhereFirstTouched) {
  auto* life = Part<LifeCom>("life");
  EXPECT_TRUE(life->beOccupieds.empty());
  EXPECT_EQ(life->beOccupiedIndex, -1);
  life->img = nullptr;
  EXPECT_THROW(life->SetNull(), CellImageMissingError);
  // No texture came: the image is never touched.
  EXPECT_TRUE(Finish(life->ChangeImg("absent")));
  auto change = life->ChangeImg("grass");
  EXPECT_THROW(Settle(change).Result(), CellImageMissingError);
  life->config = Record(3);
  auto set = life->SetImg();
  EXPECT_THROW(Settle(set).Result(), CellImageMissingError);
  // SetNull clears only the override sprite.
  auto* floor = Part<FloorCellCom>("floor");
  auto base = BaseCom::MakeSprite(engine::Sprite::CreateTexture(2, 2, {1, 1, 1, 1}));
  floor->img.Get()->SetSprite(base);
  floor->config = Record(1);
  Finish(floor->ChangeImg("grass"));
  floor->SetNull();
  EXPECT_EQ(Shown(floor), base);
}

TEST_F(LegacyCellTest, AComponentDestroyedDuringTheLoadEndsUntouchedAnsweringFalse) {
  // One part, then the cell: each destroyed while its texture loads.
  auto* floor = Part<FloorCellCom>("floor");
  floor->config = Record(1, 12, false, true);
  engine::Image* image = floor->img.Get();
  auto change = floor->ChangeImg("grass");
  auto set = floor->SetImg();
  engine::GameObject::DestroyComponent(floor);
  EXPECT_FALSE(Finish(std::move(change)));
  EXPECT_FALSE(Finish(std::move(set)));
  EXPECT_EQ(image->overrideSprite(), nullptr);
  EXPECT_EQ(image->gameObject()->localScale().x, 1);

  // The record taken away during the load: nothing is shown.
  auto* orn = Part<OrnamentaCom>("orn");
  orn->config = Record(2, 13);
  auto cleared = orn->SetImg();
  orn->config = nullptr;
  EXPECT_FALSE(Finish(std::move(cleared)));
  EXPECT_EQ(Shown(orn), nullptr);

  CellCom* cell = Cell();
  // Loaded textures come back at once: the floor's must still be loading.
  cell->SetConfig(Record(1, 15));
  cell->SetConfig(Record(2, 12));
  orn = cell->orn.Get();
  auto draw = cell->SetImg(0);
  engine::GameObject::DestroyComponent(cell);
  EXPECT_FALSE(Finish(std::move(draw)));
  EXPECT_EQ(Shown(orn), nullptr);  // the ornament was not drawn
}

TEST_F(LegacyCellTest, SetConfigHandsTheRecordToThePartOfItsType) {
  // Which part holds the record afterwards: 'f'loor, 'o'rnament, 'l'ife, '-' none.
  const char want[] = {'-', 'f', 'o', 'l', 'l', 'l', '-', '-'};
  for (int type = 0; type <= 7; ++type) {
    SCOPED_TRACE(type);
    CellCom* cell = Cell();
    auto r = Record(type);
    cell->SetConfig(r);
    char got = cell->floor->config == r  ? 'f'
               : cell->orn->config == r  ? 'o'
               : cell->life->config == r ? 'l'
                                         : '-';
    EXPECT_EQ(got, want[type]);
    int held = !!cell->floor->config + !!cell->orn->config + !!cell->life->config;
    EXPECT_EQ(held, want[type] == '-' ? 0 : 1);
    engine::GameObject::Destroy(cell->gameObject());
  }
}

TEST_F(LegacyCellTest, GetBeOccupiedReadsTheTopmostRecord) {
  // Bits: 1 floor, 2 ornament, 4 life. The topmost record decides: given
  // noEntry true and the rest false the answer is false, and the reverse true.
  for (int mask = 0; mask < 8; ++mask) {
    SCOPED_TRACE(mask);
    CellCom* cell = Cell();
    int top = mask & 4 ? 4 : mask & 2 ? 2 : mask & 1 ? 1 : 0;
    for (bool topBlocks : {true, false}) {
      auto rec = [&](int bit) { return mask & bit ? Record(1, 0, (bit == top) == topBlocks) : nullptr; };
      cell->floor->config = rec(1);
      cell->orn->config = rec(2);
      cell->life->config = rec(4);
      EXPECT_EQ(cell->GetBeOccupied(), top != 0 && !topBlocks) << topBlocks;
    }
    engine::GameObject::Destroy(cell->gameObject());
  }
  // A floor that lets units in under an ornament that does not.
  CellCom* cell = Cell();
  cell->SetConfig(Record(1, 0, false));
  cell->SetConfig(Record(2, 0, true));
  EXPECT_FALSE(cell->GetBeOccupied());
  cell->orn->config = nullptr;
  EXPECT_TRUE(cell->GetBeOccupied());
}

TEST_F(LegacyCellTest, CellSetImgDrawsFloorThenOrnamentAndAnswersTrue) {
  CellCom* cell = Cell();
  cell->life->config = Record(3, 12);
  // Both textures missing: each part answers false, the cell still true.
  cell->floor->config = Record(1, 98);
  cell->orn->config = Record(2, 99);
  EXPECT_TRUE(Finish(cell->SetImg(7)));
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_NE(errors_[0].find("Cell/98.png"), std::string::npos);
  EXPECT_NE(errors_[1].find("Cell/99.png"), std::string::npos);
  // Present textures: both drawn; the life part never is.
  cell->floor->config = Record(1, 12);
  cell->orn->config = Record(2, 12, false, true);
  EXPECT_TRUE(Finish(cell->SetImg(0)));
  EXPECT_NE(Shown(cell->floor.Get()), nullptr);
  EXPECT_NE(Shown(cell->orn.Get()), nullptr);
  EXPECT_EQ(cell->orn->gameObject()->localScale().x, -1);
  EXPECT_EQ(Shown(cell->life.Get()), nullptr);
  // Only the ornament has a record.
  cell->floor->config = nullptr;
  cell->orn->img.Get()->SetOverrideSprite(nullptr);
  EXPECT_TRUE(Finish(cell->SetImg(0)));
  EXPECT_NE(Shown(cell->orn.Get()), nullptr);
  cell->showXY();
}

TEST_F(LegacyCellTest, MissingPartsAndRecordsRaiseNamedErrors) {
  CellCom* cell = Cell();
  EXPECT_THROW(cell->SetConfig(nullptr), CellConfigMissingError);
  for (const char* gone : {"floor", "orn", "life"}) {
    SCOPED_TRACE(gone);
    CellCom* c = Cell();
    if (std::string(gone) == "floor") c->floor = nullptr;
    if (std::string(gone) == "orn") engine::GameObject::DestroyComponent(c->orn.Get());
    if (std::string(gone) == "life") c->life = nullptr;
    EXPECT_THROW(c->SetConfig(Record(1)), CellPartMissingError);
    EXPECT_THROW(c->GetBeOccupied(), CellPartMissingError);
    auto t = c->SetImg(0);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_THROW(t.Result(), CellPartMissingError);
    c->showXY();  // does nothing, parts or not
  }
}

}  // namespace
