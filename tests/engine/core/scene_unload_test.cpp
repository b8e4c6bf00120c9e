/*
 * Tests the unloading of one scene among several, and the reordering of siblings. UnloadSceneAsync
 * only makes the request: the next Application::Step carries it out and completes the task, so a
 * result may be read only after a frame.
 */
#include "engine/tasks/scene_unload.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "tests/support/world_fixture.h"

using namespace engine;

namespace {

using SceneUnloadTest = test_support::WorldFixture;

// The name goes into the JSON text as it stands, so it must need no escaping.
SceneDocument Doc(const std::string& root) {
  return {
      nlohmann::json::parse(R"({"objects": [{"name": ")" + root + R"(", "children": [{"name": "c"}]}]})")};
}

TEST_F(SceneUnloadTest, UnloadsOnlyTheObjectsItsSceneBuiltAtTheNextFrame) {
  SceneManager::LoadScene("Main", Doc("MainRoot"), LoadSceneMode::Single);
  SceneManager::LoadScene("Fight", Doc("FightRoot"), LoadSceneMode::Additive);
  GameObject* kept = GameObject::Find("FightRoot/c");
  kept->SetParent(GameObject::Find("MainRoot"));  // moved out of the scene
  // Made by hand after the loads, so it belongs to neither document and must survive the unload.
  GameObject* mine = GameObject::Create("made later");

  auto t = UnloadSceneAsync("Fight");
  EXPECT_FALSE(t.IsCompleted());
  EXPECT_NE(GameObject::Find("FightRoot"), nullptr);
  Application::Get().Step(1 / 60.f);
  ASSERT_TRUE(t.IsCompleted());
  EXPECT_TRUE(t.Result());
  EXPECT_EQ(GameObject::Find("FightRoot"), nullptr);
  EXPECT_NE(GameObject::Find("MainRoot/c"), nullptr);
  EXPECT_EQ(GameObject::Find("made later"), mine);
  EXPECT_EQ(SceneManager::LoadedScenes(), std::vector<std::string>{"Main"});

  auto again = UnloadSceneAsync("Fight");
  // Fight is no longer loaded, so the second request completes with false.
  Application::Get().Step(1 / 60.f);
  EXPECT_FALSE(again.Result());
}

TEST_F(SceneUnloadTest, TheUguiLayerIsKnown) {
  EXPECT_EQ(Layers::NameToLayer("UGUI"), 8);
  EXPECT_EQ(Layers::LayerToName(8), "UGUI");
}

}  // namespace

namespace {

// Moving a child keeps the others in order and clamps the place, wherever
// the child starts and whatever place is asked for.
TEST_F(SceneUnloadTest, SiblingMovesMatchARemoveAndInsert) {
  for (int from = 0; from < 5; ++from)
    for (int to = -2; to <= 7; ++to) {
      GameObject* p = GameObject::Create("p");
      std::vector<GameObject*> kids;
      for (int k = 0; k < 5; ++k) kids.push_back(GameObject::Create(std::to_string(k), p));
      std::vector<GameObject*> want = kids;
      // The expected order: take the child out, then insert it at the place clamped to 0..4. From
      // 1 to 7 gives 0 2 3 4 1, from 3 to -2 gives 3 0 1 2 4.
      want.erase(want.begin() + from);
      want.insert(want.begin() + std::clamp(to, 0, 4), kids[static_cast<size_t>(from)]);
      kids[static_cast<size_t>(from)]->SetSiblingIndex(to);
      EXPECT_EQ(p->children(), want) << from << " -> " << to;
      GameObject::Destroy(p);
    }
}

}  // namespace
