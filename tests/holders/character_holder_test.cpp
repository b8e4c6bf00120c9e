// The character holders on a content package of their own: templates with
// the named children, skeleton files and materials, frame-animation clips
// for the titles, and tables with outfit rows that skip a part and that
// have lists of two lengths.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "src/config/config_mgr.h"
#include "src/holders/character2_holder.h"
#include "src/holders/character_holder.h"
#include "src/holders/hit_shake_curve.h"
#include "engine/render/canvas.h"
#include "engine/render/text.h"
#include "engine/ui/gowrapper.h"
#include "src/shell/updatable_mgr.h"
#include "tests/config/config_text.h"
#include "tests/holders/sf_holder_fixture.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/support/step_until.h"
#include "tests/support/world_fixture.h"

using namespace engine;
using GOHolder::Character2Holder;
using GOHolder::CharacterHolder;

namespace {

std::string Node(const std::string& name, const std::string& components, const std::string& children = "[]") {
  return R"({"name": ")" + name + R"(", "components": [)" + components + R"(], "children": )" + children +
         "}";
}
std::string Comp(const std::string& type) { return R"({"type": ")" + type + R"(", "fields": {}})"; }
const std::string kRect = Comp("RectTransform");

// Slots of the characters; the outfit file's skin lacks "legs_01".
constexpr const char kRole[] = R"({"skeleton": {"width": 120, "height": 200,
  "slots": [["wuqi", "wuqi_base"], ["maozi", ""], ["head", "head_base"], ["hair", "hair_base"],
            ["clothes", "clothes_base"], ["legs", "legs_base"]],
  "skins": {"default": [["wuqi", "wuqi_base"], ["head", "head_base"], ["hair", "hair_base"],
                        ["clothes", "clothes_base"], ["legs", "legs_base"]], "gold": [["head", "head_gold"]]},
  "animations": {"idle": 1.0, "run": 0.8, "attack": 0.5, "hit": 0.3, "die": 1.2, "shoot": 0.4}}, "atlases": []})";
constexpr const char kOutfit[] = R"({"skeleton": {"width": 10, "height": 10,
  "slots": [["any", ""]],
  "skins": {"default": [["any", "head_01"], ["any", "hair_01"], ["any", "clothes_01"], ["any", "maozi_01"],
                        ["any", "head_02"]]},
  "animations": {"idle": 1}}, "atlases": []})";

class CharacterHolderTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // SpineAniConfig: key, Id, Dft, Idle, Walk, Attack, Death, Damage, Magic, Skill1..5.
    config_test::Rows ani = {
        {"10001", "10001", "idle", "idle", "run", "attack", "die", "hit", "magic", "skill1", "", "", "", ""}};
    // SpineFileConfig: key, Id, Path, FileName, AtlasNum, AutoPlay, AniId, InitDirection, Pvc, DftSkin.
    config_test::Rows file = {
        {"1001", "1001", "Spine/Role/", "warrior", "1", "true", "10001", "true", "false", "default"},
        {"1003", "1003", "Spine/Role/", "archer", "1", "true", "10001", "false", "false", "default"},
        {"2001", "2001", "Spine/Monster/", "slime", "1", "true", "10001", "false", "true", "default"},
        {"1101", "1101", "Spine/Role/", "outfit", "2", "false", "10001", "true", "false", "default"},
        {"2002", "2002", "Spine/Monster/", "broken", "1", "true", "10001", "false", "true", "default"}};
    // SpineClipConfig: key, Id, PartType, File, ResName (3 skips a part, 4 and 6 have lists of two
    // lengths, 5 and 6 leave lists out).
    config_test::Rows clip = {{"1", "1", "[101,102]", "1101", R"(["head_01","hair_01"])"},
                              {"2", "2", "[301,401]", "1101", R"(["clothes_01","legs_01"])"},
                              {"3", "3", "[0,2]", "1101", R"(["none","maozi_01"])"},
                              {"4", "4", "[1,2]", "1101", R"(["wuqi_sword_01"])"},
                              {"5", "5", "", "1101", ""},
                              {"6", "6", "", "1101", R"(["head_01"])"}};
    config_test::Rows bone = {{"1", "1", "wuqi"},     {"2", "2", "maozi"},       {"101", "101", "head"},
                              {"102", "102", "hair"}, {"301", "301", "clothes"}, {"401", "401", "legs"}};
    config_test::Rows sf = {{"2", "2", "fx_a", "[0,0]"}, {"3", "3", "fx_b", "[0,0]"},
                            {"5", "5", "fx_a", "[0,0]"}, {"7", "7", "fx_b", "[0,0]"},
                            {"9", "9", "fx_a", "[0,0]"}, {"11", "11", "fx_gone", "[0,0]"}};
    ConfigMgr::Parse_Unpacked(config_test::Text({{2, config_test::Lines(ani)},
                                                 {3, config_test::Lines(file)},
                                                 {4, config_test::Lines(clip)},
                                                 {5, config_test::Lines(bone)},
                                                 {7, config_test::Lines(sf)}}));
    dir_.Rules(R"({"types": [{"suffix": "_SkeletonData.asset", "type": "SkeletonData"},
                             {"suffix": "_Material.mat", "type": "Material"}]})");
    sf_test::WriteSFContent(dir_);

    const std::string character =
        Node("Character", kRect,
             "[" + Node("Image_shadow", kRect + "," + Comp("Image")) + "," +
                 Node("public_RectTransform_BottomEffectContainer", kRect) + "," +
                 Node("SkeletonGraphic_show", kRect + "," + Comp("SkeletonGraphic")) + "," +
                 Node("public_RectTransform_TopEffectContainer", kRect) + "," +
                 Node("public_Text_nickname", kRect + "," + Comp("Text")) + "]");
    const std::string character2 = Node("Character2", "",
                                        "[" + Node("SpriteRenderer_shadow", Comp("SpriteRenderer")) + "," +
                                            Node("SkeletonAnimation_show", Comp("SkeletonAnimation")) + "]");
    Doc("Prefabs/A_Common/Character.prefab", character);
    Doc("Prefabs/A_Common/Character2.prefab", character2);
    Doc("Prefabs/A_Common/CommonSpine.prefab",
        Node("CommonSpine", kRect,
             "[" + Node("SkeletonGraphic_show", kRect + "," + Comp("SkeletonGraphic")) + "]"));
    Doc("Prefabs/A_Common/CommonSpine2.prefab",
        Node("CommonSpine2", kRect, "[" + Node("SkeletonAnimation_show", Comp("SkeletonAnimation")) + "]"));
    for (int id : {1001, 1003, 2001}) Skeleton(id, kRole);
    Skeleton(1101, kOutfit);
    Skeleton(2002, R"({"skeleton": {"slots": 3}, "atlases": []})");
    ASSERT_EQ(dir_.Pack(), 0);
    content_test::OpenOffline(dir_.out());
  }
  void TearDown() override {
    GOHolder::HitShakeCurveSlot::Set(nullptr);
    ConfigMgr::Reset();
    WorldFixture::TearDown();
  }

  void Doc(const std::string& rel, const std::string& node) const {
    dir_.Write(rel, R"({"objects": [)" + node + "]}");
  }
  void Skeleton(int id, const char* data) const {
    const SpineFileConfigItem* row = ConfigMgr::SpineFileConfig()->Get(id);
    ASSERT_NE(row, nullptr);
    dir_.Write(GOHolder::SpineDataLocation(*row), data);
    dir_.Write(
        GOHolder::SpineMaterialLocation(*row),
        R"({"shader": "Skeleton/World", "properties": {"CanvasGroup Compatible": 1}, "keywords": ["_CANVAS_GROUP_COMPATIBLE"]})");
  }

  template <class T>
  static auto Await(engine::Task<T> t) {
    EXPECT_TRUE(test_support::StepUntil([&] { return t.IsCompleted(); }, 10));
    return t.Result();
  }
  template <class H>
  static std::shared_ptr<H> Make() {
    return Await(H::Create());
  }
  static int Users(const CharacterHolder& h) {
    (void)h;
    int n = 0;
    for (auto& [source, rec] : CharacterHolder::SharedSpineDataCache()) n += rec.Users;
    return n;
  }
  static std::string Attachment(engine::SkeletonRenderer* r, const std::string& slot) {
    Slot* s = r && r->skeleton() ? r->skeleton()->FindSlot(slot) : nullptr;
    if (!s) return "<no slot>";
    return s->attachment() ? s->attachment()->name() : "";
  }

  content_test::ContentDir dir_;
};

TEST_F(CharacterHolderTest, SharedCopyUsersTable) {
  auto& cache = CharacterHolder::SharedSpineDataCache();
  auto a = Make<CharacterHolder>();
  auto b = Make<CharacterHolder>();
  ASSERT_TRUE(Await(a->InitSpine(1001, nullptr)));
  ASSERT_TRUE(Await(b->InitSpine(1001, nullptr)));
  ASSERT_EQ(cache.size(), 1u);
  auto copy = cache.begin()->second.Asset;
  EXPECT_EQ(cache.begin()->second.Users, 2);
  EXPECT_EQ(a->GetSkeletonGraphic()->skeletonDataAsset, copy);
  EXPECT_EQ(b->GetSkeletonGraphic()->skeletonDataAsset, copy);
  EXPECT_FLOAT_EQ(copy->scale(), 0.01f);

  // Reloading the same file keeps the count and the copy.
  ASSERT_TRUE(Await(a->InitSpine(1001, nullptr)));
  EXPECT_EQ(cache.begin()->second.Users, 2);
  EXPECT_FALSE(copy->destroyed());

  // A sharer shows a's data; recycling both characters never leaves it dangling.
  auto sharer = Make<GOHolder::CommonSpineHolder>();
  sharer->InitSpineByAnother(a->GetSkeletonGraphic(), 1001);

  b->Recycle(false);
  EXPECT_EQ(cache.begin()->second.Users, 1);
  EXPECT_EQ(b->GetSkeletonGraphic(), b->GetSkeletonGraphic());
  EXPECT_FALSE(copy->destroyed());
  a->Recycle(true);
  EXPECT_TRUE(cache.empty());
  EXPECT_TRUE(copy->destroyed());
  auto* shown = sharer->GetSkeletonGraphic();
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->skeleton(), nullptr);
  EXPECT_NE(shown->skeleton()->data(), nullptr);
  sharer->Recycle(true);

  // A loaded character whose root was destroyed from outside still lets go
  // of its copy when recycled.
  auto c = Make<CharacterHolder>();
  ASSERT_TRUE(Await(c->InitSpine(2001, nullptr)));
  EXPECT_EQ(cache.size(), 1u);
  GameObject::Destroy(c->GameObject());
  c->Recycle(false);
  EXPECT_TRUE(c->Recycled());
  EXPECT_TRUE(cache.empty());
}

TEST_F(CharacterHolderTest, DestroyReleasesAndAGraphGetsACanvas) {
  auto& cache = CharacterHolder::SharedSpineDataCache();
  auto a = Make<CharacterHolder>();
  auto b = Make<CharacterHolder>();
  auto graph = std::make_shared<engine::ui::GGraph>();
  ASSERT_TRUE(Await(a->InitSpine(1001, graph)));
  ASSERT_TRUE(Await(b->InitSpine(1001, nullptr)));
  EXPECT_EQ(cache.begin()->second.Users, 2);

  // The graph shows a world-space canvas that now holds the character.
  EXPECT_EQ(a->Graph(), graph);
  GameObject* canvas = a->Parent();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->name(), "SpineShowCanvas");
  ASSERT_NE(canvas->GetComponent<Canvas>(), nullptr);
  EXPECT_EQ(canvas->GetComponent<Canvas>()->renderMode, RenderMode::WorldSpace);
  ASSERT_NE(graph->nativeObject(), nullptr);
  EXPECT_EQ(graph->nativeObject()->wrapTarget(), canvas);

  // Loading again into the same graph: a new canvas holds the character and
  // the graph's previous one goes without taking the character along.
  ASSERT_TRUE(Await(a->InitSpine(1001, graph)));
  EXPECT_FALSE(a->GameObjectInvalid());
  ASSERT_NE(a->Parent(), nullptr);
  EXPECT_EQ(a->Parent()->name(), "SpineShowCanvas");
  EXPECT_EQ(graph->nativeObject()->wrapTarget(), a->Parent());
  canvas = a->Parent();

  a->Destroy();
  EXPECT_EQ(cache.begin()->second.Users, 1);
  EXPECT_TRUE(a->GameObjectInvalid());
  EXPECT_FALSE(Await(a->InitSpine(1001, nullptr)));
  b->Destroy();
  EXPECT_TRUE(cache.empty());
  // Disposing the wrapper may take the canvas with it.
  Handle<GameObject> kept(canvas);
  graph->SetNativeObject(nullptr);
  if (GameObject* left = kept.Get()) GameObject::Destroy(left);
}

TEST_F(CharacterHolderTest, WaitingCallsOvertakenByARecycle) {
  auto h = Make<CharacterHolder>();
  ASSERT_TRUE(Await(h->InitSpine(1001, nullptr)));
  // The templates are loaded already, so each call gets its holder at once
  // and then waits for a first load: the effect's and the extra skeleton's
  // file, the title's clip.
  Make<GOHolder::CommonSpineHolder>()->Recycle(false);
  Make<GOHolder::CommonSFHolder>()->Recycle(false);
  auto eff = h->InitEffSpine(1101);
  auto title = h->SetTitle(std::vector<int>{11}, 1, 0, 10, true);
  auto extra = h->AddCustomSpine(4, 2001, {0, 0}, 1, -1);
  ASSERT_FALSE(eff.IsCompleted());
  ASSERT_FALSE(title.IsCompleted());
  ASSERT_FALSE(extra.IsCompleted());
  auto effHolder = h->EffSpineHolder();
  ASSERT_NE(effHolder, nullptr);
  ASSERT_EQ(h->TitleHolders()->size(), 1u);
  auto titleHolder = (*h->TitleHolders())[0];
  ASSERT_NE(titleHolder, nullptr);
  auto extraHolder = h->CustomSpineDataDict->at(4)->holder;
  ASSERT_NE(extraHolder, nullptr);
  h->Recycle(false);
  EXPECT_FALSE(Await(std::move(eff)));
  EXPECT_FALSE(Await(std::move(title)));
  EXPECT_FALSE(Await(std::move(extra)));
  EXPECT_TRUE(effHolder->Recycled());
  EXPECT_TRUE(titleHolder->Recycled());
  EXPECT_TRUE(extraHolder->Recycled());
  EXPECT_EQ(h->EffSpineHolder(), nullptr);
  EXPECT_TRUE(h->CustomSpineDataDict->empty());
  EXPECT_FALSE(h->TitleHolders().has_value());
}

TEST_F(CharacterHolderTest, OverlappingAndOvertakenLoads) {
  auto& cache = CharacterHolder::SharedSpineDataCache();
  auto h = Make<CharacterHolder>();
  auto first = h->InitSpine(1001, nullptr);
  auto second = h->InitSpine(1003, nullptr);
  EXPECT_FALSE(Await(std::move(first)));
  EXPECT_TRUE(Await(std::move(second)));
  EXPECT_EQ(h->FileId(), 1003);
  ASSERT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.begin()->second.Users, 1);
  EXPECT_EQ(h->GetSkeletonGraphic()->skeletonDataAsset, cache.begin()->second.Asset);

  // Recycled while loading: false, the count as it was, the renderer alone.
  auto g = Make<CharacterHolder>();
  auto load = g->InitSpine(1001, nullptr);
  auto* renderer = g->GetSkeletonGraphic();
  g->Recycle(false);
  EXPECT_FALSE(Await(std::move(load)));
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(renderer->skeletonDataAsset, nullptr);

  // A recycled holder loads nothing and stays recycled.
  EXPECT_FALSE(Await(g->InitSpine(1001, nullptr)));
  EXPECT_TRUE(g->Recycled());
  EXPECT_EQ(cache.size(), 1u);

  // The world character: the newer load wins, each load its own copy, the
  // previous copy dropped.
  auto w = Make<Character2Holder>();
  auto w1 = w->InitSpine(2001);  // its first load waits for a frame
  auto w2 = w->InitSpine(1003);
  EXPECT_FALSE(Await(std::move(w1)));
  EXPECT_TRUE(Await(std::move(w2)));
  auto copy = w->GetSkeletonAnimation()->skeletonDataAsset;
  ASSERT_TRUE(Await(w->InitSpine(1003)));
  EXPECT_TRUE(copy->destroyed());
  EXPECT_NE(w->GetSkeletonAnimation()->skeletonDataAsset, copy);
  w->Recycle(false);
  EXPECT_FALSE(Await(w->InitSpine(1001)));
  EXPECT_TRUE(w->Recycled());
  h->Recycle(false);

  // Skeleton data that does not read: no skeleton to show, so false.
  {
    LogCapture log;
    auto ui = Make<CharacterHolder>();
    auto world = Make<Character2Holder>();
    EXPECT_FALSE(Await(ui->InitSpine(2002, nullptr)));
    EXPECT_FALSE(Await(world->InitSpine(2002)));
    EXPECT_FALSE(world->SkeletonValid());
    EXPECT_TRUE(cache.empty());
    ui->Recycle(false);
    world->Recycle(false);
  }
}

TEST_F(CharacterHolderTest, FacingSigns) {
  struct Case {
    int file;  // 1001 faces left in its art, 1003 right
    bool isLeft;
    float sign;
  };
  for (const Case& k :
       {Case{1001, true, 1}, Case{1001, false, -1}, Case{1003, true, -1}, Case{1003, false, 1}}) {
    auto ui = Make<CharacterHolder>();
    auto world = Make<Character2Holder>();
    ASSERT_TRUE(Await(ui->InitSpine(k.file, nullptr)));
    ASSERT_TRUE(Await(world->InitSpine(k.file)));
    ui->SetDirection(k.isLeft);
    world->SetDirection(k.isLeft);
    EXPECT_EQ(std::copysign(1.0f, ui->GetSkeletonGraphic()->skeleton()->scaleX), k.sign)
        << k.file << k.isLeft;
    EXPECT_EQ(std::copysign(1.0f, world->GetSkeletonAnimation()->skeleton()->scaleX), k.sign) << k.file;
    EXPECT_EQ(ui->IsLeft(), k.isLeft);
    ui->Recycle(false);
    world->Recycle(false);
  }
}

TEST_F(CharacterHolderTest, PlayingAndCommonOperations) {
  auto h = Make<CharacterHolder>();
  EXPECT_FALSE(h->SkeletonValid());
  h->PlayAni(1, 1, true, false);  // no skeleton yet: nothing
  EXPECT_EQ(h->CurrentAni(), 0);
  ASSERT_TRUE(Await(h->InitSpine(1001, nullptr)));
  EXPECT_TRUE(h->SkeletonValid());
  // The automatic play ran; the load then reports no kind.
  auto* r = h->GetSkeletonGraphic();
  ASSERT_NE(r->state()->GetCurrent(0), nullptr);
  EXPECT_EQ(r->state()->GetCurrent(0)->animationName(), "idle");
  EXPECT_EQ(h->CurrentAni(), 0);
  EXPECT_TRUE(r->allowMultipleCanvasRenderers);
  EXPECT_FALSE(r->raycastTarget);
  ASSERT_NE(r->material, nullptr);
  EXPECT_EQ(r->material->GetInt("CanvasGroup Compatible"), 0);
  EXPECT_FALSE(r->material->IsKeywordEnabled("_CANVAS_GROUP_COMPATIBLE"));

  h->PlayAni(3, 2, false, false);
  EXPECT_EQ(h->CurrentAni(), 3);
  EXPECT_EQ(r->state()->GetCurrent(0)->animationName(), "attack");
  EXPECT_FLOAT_EQ(r->timeScale, 2);
  // Magic's column of this row names an animation the file lacks: the kind
  // stays, the error reaches the caller.
  EXPECT_ANY_THROW(h->PlayAni(6, 1, true, false));
  EXPECT_EQ(h->CurrentAni(), 3);
  EXPECT_FLOAT_EQ(h->GetAniDuration(3), 0.5f);
  EXPECT_FLOAT_EQ(h->GetAniDuration(6), 0);

  h->SetScale(2, 3);
  EXPECT_EQ(h->ScaleValue(), (Vector3{2, 3, 1}));
  EXPECT_EQ(r->gameObject()->localScale(), (Vector3{2, 3, 1}));
  h->SetPos(4, 5);
  EXPECT_EQ(h->GetPos(), (Vector2{4, 5}));
  h->SetSkin("gold");
  EXPECT_EQ(r->skeleton()->skin()->name, "gold");
  h->SetSkin("nope");  // logged, unchanged
  EXPECT_EQ(r->skeleton()->skin()->name, "gold");
  EXPECT_FALSE(h->Skin().has_value());
  h->ResetAni();
  EXPECT_EQ(h->CurrentAni(), 0);
  EXPECT_EQ(r->state()->GetCurrent(0), nullptr);

  engine::GameObject* nick = h->textNickname.Get();
  ASSERT_NE(nick, nullptr);
  nick->SetLocalPosition({7, 0, 2});
  h->SetNickname("Ann", 22, 130, 0.5f);
  EXPECT_TRUE(nick->activeSelf());
  EXPECT_EQ(nick->GetComponent<engine::Text>()->text(), "Ann");
  EXPECT_EQ(nick->GetComponent<engine::Text>()->fontSize(), 22);
  EXPECT_EQ(nick->localPosition(), (Vector3{7, 130, 2}));
  EXPECT_EQ(nick->localScale(), (Vector3{0.5f, 0.5f, 1}));
  h->SetNickname("", 30, 0, 1);
  EXPECT_FALSE(nick->activeSelf());
  EXPECT_EQ(nick->GetComponent<engine::Text>()->fontSize(), 22);

  h->Recycle(false);
  EXPECT_FALSE(h->SkeletonValid());
  EXPECT_EQ(h->FileId(), 0);
  h->PlayAni(3, 1, true, true);  // recycled: nothing
  h->SetScale(9, 9);
  EXPECT_EQ(h->ScaleValue(), (Vector3{2, 3, 1}));
}

TEST_F(CharacterHolderTest, TitlesKeepTheirRows) {
  auto h = Make<CharacterHolder>();
  ASSERT_TRUE(Await(h->InitSpine(1001, nullptr)));
  const size_t parked = GameObjectPool::Instance()->ParkedCount(GOHolder::CommonSFHolder::GameObjectPath);

  ASSERT_TRUE(Await(h->SetTitle(std::vector<int>{5, 7, 1}, 1, 100, 40, true)));
  ASSERT_EQ(h->TitleHolders()->size(), 2u);
  auto row0 = (*h->TitleHolders())[0];
  auto row1 = (*h->TitleHolders())[1];
  EXPECT_EQ(row0->Position(), (Vector2{0, 100}));  // 7
  EXPECT_EQ(row1->Position(), (Vector2{0, 140}));  // 5
  EXPECT_EQ(row0->Parent(), h->GameObject());

  // [5, 7] then [5, 1] keeping the invalid id: row 0 shows nothing (its
  // holder recycled), row 1 keeps its holder.
  ASSERT_TRUE(Await(h->SetTitle(std::vector<int>{5, 7}, 1, 0, 10, false)));
  ASSERT_TRUE(Await(h->SetTitle(std::vector<int>{5, 1}, 1, 0, 10, false)));
  ASSERT_EQ(h->TitleHolders()->size(), 2u);
  EXPECT_EQ((*h->TitleHolders())[0], nullptr);
  EXPECT_EQ((*h->TitleHolders())[1], row1);
  EXPECT_TRUE(row0->Recycled());
  EXPECT_EQ(row1->Position(), (Vector2{0, 10}));

  // Overtaken by a newer layout while its clip loads: false, the newer layout stands.
  auto older = h->SetTitle(std::vector<int>{5, 11}, 1, 0, 10, false);
  auto newer = h->SetTitle(std::vector<int>{5}, 1, 0, 10, false);
  EXPECT_FALSE(Await(std::move(older)));
  EXPECT_TRUE(Await(std::move(newer)));
  ASSERT_EQ(h->TitleHolders()->size(), 1u);

  // None empties the list; a new load recycles the titles.
  ASSERT_TRUE(Await(h->SetTitle(std::nullopt, 1, 0, 10, true)));
  EXPECT_TRUE(h->TitleHolders()->empty());
  ASSERT_TRUE(Await(h->SetTitle(std::vector<int>{5}, 1, 0, 10, true)));
  auto kept = (*h->TitleHolders())[0];
  ASSERT_TRUE(Await(h->InitSpine(1001, nullptr)));
  EXPECT_TRUE(kept->Recycled());
  EXPECT_TRUE(h->TitleHolders()->empty());
  h->Recycle(false);
  EXPECT_FALSE(h->TitleHolders().has_value());
  EXPECT_GE(GameObjectPool::Instance()->ParkedCount(GOHolder::CommonSFHolder::GameObjectPath), parked + 2);
}

TEST_F(CharacterHolderTest, OutfitChangeAndRestore) {
  auto h = Make<CharacterHolder>();
  ASSERT_TRUE(Await(h->InitSpine(1001, nullptr)));
  auto* r = h->GetSkeletonGraphic();

  // [0, 2]: only the hat changes; the slot was empty before.
  EXPECT_TRUE(Await(h->ChangeSlot(3, nullptr)));
  EXPECT_EQ(Attachment(r, "maozi"), "maozi_01");
  ASSERT_TRUE(h->SourceAttachments().has_value());
  EXPECT_EQ(h->SourceAttachments()->size(), 1u);
  h->RestoreSourceSlot(2);  // a saved none is not put back by part
  EXPECT_EQ(Attachment(r, "maozi"), "maozi_01");

  // Head and hair, twice: restoring a part gives the first saved attachment.
  EXPECT_TRUE(Await(h->ChangeSlot(1, nullptr)));
  EXPECT_EQ(Attachment(r, "head"), "head_01");
  EXPECT_EQ(Attachment(r, "hair"), "hair_01");
  EXPECT_TRUE(Await(h->ChangeSlot(1, nullptr)));
  h->RestoreSourceSlot(101);
  EXPECT_EQ(Attachment(r, "head"), "head_base");
  EXPECT_EQ(Attachment(r, "hair"), "hair_01");

  // Clothes change, then the skin lacks the legs: false, clothes stay.
  {
    LogCapture log;
    EXPECT_FALSE(Await(h->ChangeSlot(2, nullptr)));
    EXPECT_TRUE(log.Contains("模型上面没对应的slot槽位 legs_01"));
  }
  EXPECT_EQ(Attachment(r, "clothes"), "clothes_01");
  // Lengths that differ, and a clip row that is missing.
  {
    LogCapture log;
    EXPECT_FALSE(Await(h->ChangeSlot(4, nullptr)));
    EXPECT_TRUE(log.Contains("CharacterHolder 换装配置 id = 4，部位类型长度与资源名称长度不符！2 != 1"));
    EXPECT_FALSE(Await(h->ChangeSlot(99, nullptr)));
    // An absent list counts as empty: nothing to change, or lengths 0 and 1.
    EXPECT_TRUE(Await(h->ChangeSlot(5, nullptr)));
    EXPECT_FALSE(Await(h->ChangeSlot(6, nullptr)));
    EXPECT_TRUE(log.Contains("CharacterHolder 换装配置 id = 6，部位类型长度与资源名称长度不符！0 != 1"));
  }

  // All back, the empty hat slot included.
  h->RestoreSourceSlot(0);
  EXPECT_EQ(Attachment(r, "maozi"), "");
  EXPECT_EQ(Attachment(r, "head"), "head_base");
  EXPECT_EQ(Attachment(r, "hair"), "hair_base");
  EXPECT_EQ(Attachment(r, "clothes"), "clothes_base");

  // A new load forgets the saved attachments.
  ASSERT_TRUE(Await(h->InitSpine(1001, nullptr)));
  EXPECT_FALSE(h->SourceAttachments().has_value());

  // The world character: the same on its renderer, its own message prefix.
  auto w = Make<Character2Holder>();
  ASSERT_TRUE(Await(w->InitSpine(1003)));
  EXPECT_TRUE(Await(w->ChangeSlot(3, nullptr)));
  EXPECT_EQ(Attachment(w->GetSkeletonAnimation(), "maozi"), "maozi_01");
  {
    LogCapture log;
    EXPECT_FALSE(Await(w->ChangeSlot(4, nullptr)));
    EXPECT_TRUE(log.Contains("CharacterHolder2 换装配置 id = 4"));
  }
  w->RestoreSourceSlot(0);
  EXPECT_EQ(Attachment(w->GetSkeletonAnimation(), "maozi"), "");
  h->Recycle(false);
  w->Recycle(false);
}

TEST_F(CharacterHolderTest, HitShakeAtCurveKeys) {
  auto h = Make<CharacterHolder>();
  ASSERT_TRUE(Await(h->InitSpine(1001, nullptr)));
  h->SetPos(50, 20);
  auto* updates = Updatable::UpdatableMgr::Inst();

  {
    LogCapture log;  // no curve yet: a warning, no shake
    h->DoHitShake(true, 1, 10);
    EXPECT_FALSE(h->HitShaking());
    EXPECT_TRUE(log.Contains("DoHitShake"));
  }
  GOHolder::HitShakeCurveSlot::Set(std::make_shared<AnimationCurve>());  // a curve without keys: the same
  h->DoHitShake(true, 1, 10);
  EXPECT_FALSE(h->HitShaking());
  h->SetPos(51, 20);
  h->StopHitShake();  // no shake: nothing moves
  EXPECT_EQ(h->GetPos(), (Vector2{51, 20}));
  h->SetPos(50, 20);

  GOHolder::HitShakeCurveSlot::Set(std::make_shared<AnimationCurve>(std::vector<Keyframe>{
      {0, 0, 0, 0}, {0.25f, 1, 0, 0}, {0.5f, -0.5f, 0, 0}, {0.75f, 0, 0, 0}, {1, 0, 0, 0}}));
  const size_t before = updates->UpdateCount();
  h->DoHitShake(true, 1, 10);
  EXPECT_EQ(updates->UpdateCount(), before + 1);
  struct Step {
    float x;
  };
  // Each update shows the value at the clock, then advances it 0.25 s; the
  // one that brings it to the last key puts the character back.
  for (Step s : {Step{50}, Step{40}, Step{55}, Step{50}}) {
    updates->Update(0.25f);
    EXPECT_FLOAT_EQ(h->GetPos().x, s.x);
    EXPECT_FLOAT_EQ(h->GetPos().y, 20);
  }
  EXPECT_FALSE(h->HitShaking());
  EXPECT_EQ(h->GetPos(), (Vector2{50, 20}));
  EXPECT_EQ(updates->UpdateCount(), before);

  // To the right at half speed; a second shake restarts from the first origin.
  h->DoHitShake(false, 0.5f, 4);
  updates->Update(0.5f);
  updates->Update(0.5f);
  EXPECT_FLOAT_EQ(h->GetPos().x, 54);
  h->DoHitShake(true, 1, 10);
  updates->Update(0);
  EXPECT_FLOAT_EQ(h->GetPos().x, 50);
  // A clock that is not a number never reaches the end: the shake stops.
  h->DoHitShake(true, std::nanf(""), 10);
  updates->Update(0.25f);
  EXPECT_FALSE(h->HitShaking());
  EXPECT_EQ(h->GetPos(), (Vector2{50, 20}));
  h->Recycle(false);
  EXPECT_EQ(updates->UpdateCount(), before);
  GOHolder::HitShakeCurveSlot::Set(nullptr);
}

TEST_F(CharacterHolderTest, EffectAndExtraSkeletons) {
  auto h = Make<CharacterHolder>();
  ASSERT_TRUE(Await(h->InitSpine(1001, nullptr)));
  auto* pool = GameObjectPool::Instance();
  const char* spine = GOHolder::CommonSpineHolder::GameObjectPath;

  // A replaced effect holder goes back to the pool.
  ASSERT_TRUE(Await(h->InitEffSpine(2001)));
  auto eff = h->EffSpineHolder();
  EXPECT_EQ(eff->Parent(), h->GameObject());
  EXPECT_EQ(h->EffFileId(), 2001);
  ASSERT_TRUE(Await(h->InitEffSpine(1003)));
  EXPECT_TRUE(eff->Recycled());
  EXPECT_FALSE(Await(h->InitEffSpine(12345)));

  // Two adds of one type make one holder; a removal while waiting answers false.
  auto a1 = h->AddCustomSpine(1, 2001, {3, 4}, 2, -1);
  auto a2 = h->AddCustomSpine(1, 1003, {5, 6}, 1, 0);
  EXPECT_TRUE(Await(std::move(a1)));
  EXPECT_TRUE(Await(std::move(a2)));
  ASSERT_EQ(h->CustomSpineDataDict->size(), 1u);
  auto extra = h->CustomSpineDataDict->at(1)->holder;
  EXPECT_EQ(extra->GetPos(), (Vector2{5, 6}));
  EXPECT_EQ(extra->Parent(), h->GameObject());
  auto removed = h->AddCustomSpine(2, 1101, {0, 0}, 1, -1);  // waits for its file's first load
  ASSERT_FALSE(removed.IsCompleted());
  auto waiting = h->CustomSpineDataDict->at(2)->holder;
  h->RemoveCustomSpine(2);
  EXPECT_FALSE(Await(std::move(removed)));
  EXPECT_EQ(h->CustomSpineDataDict->count(2), 0u);
  EXPECT_TRUE(waiting->Recycled());
  EXPECT_GE(pool->ParkedCount(spine), 1u);

  // Recycling parks the effect and the extra skeleton.
  h->Recycle(false);
  EXPECT_TRUE(extra->Recycled());
  EXPECT_EQ(h->EffSpineHolder(), nullptr);
  EXPECT_TRUE(h->CustomSpineDataDict->empty());
}

TEST_F(CharacterHolderTest, WorldSortOrder) {
  auto w = Make<Character2Holder>();
  w->SetSortOrder(3, 100);  // nothing loaded, no titles: the renderer alone
  EXPECT_EQ(w->GetSkeletonAnimation()->sortingOrder, 100);
  ASSERT_TRUE(Await(w->InitSpine(1001)));
  ASSERT_TRUE(Await(w->AddCustomSpine(7, 2001, {1, 2}, 1, -1)));
  ASSERT_TRUE(Await(w->SetTitle(std::vector<int>{2, 3}, 1, 0, 10, true)));
  w->SetSortOrder(3, 100);
  auto* own = w->GetSkeletonAnimation();
  auto* extra = w->CustomSpineDataDict->at(7)->holder2->GetSkeletonGraphic();
  EXPECT_EQ(own->sortingLayerID, 3);
  EXPECT_EQ(own->sortingOrder, 100);
  EXPECT_EQ(extra->sortingLayerID, 3);
  EXPECT_EQ(extra->sortingOrder, 101);
  EXPECT_EQ(w->CustomSpineDataDict->at(7)->holder2->LocalPosition(), (Vector3{1, 2, 0}));
  ASSERT_EQ(w->TitleHolders()->size(), 2u);
  for (int j : {0, 1}) {
    auto* sprite = (*w->TitleHolders())[j]->SpriteRenderer();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->sortingLayerID(), 3);
    EXPECT_EQ(sprite->sortingOrder(), 102 + j);
  }

  w->SetPos(2, 3);
  EXPECT_EQ(w->LocalPosition(), (Vector3{2, 3, 0}));
  // A destroyed root: the recycle returns at once, Recycled stays false.
  auto gone = Make<Character2Holder>();
  GameObject::Destroy(gone->GameObject());
  gone->Recycle(false);
  EXPECT_FALSE(gone->Recycled());
  w->Recycle(false);
  EXPECT_TRUE(w->Recycled());
}

}  // namespace
