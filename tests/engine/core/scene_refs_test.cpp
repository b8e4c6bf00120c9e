// Document references: resolved once the whole document is built, before
// any Awake of it; unresolved ones are logged and read none.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "tests/support/world_fixture.h"

using namespace engine;

namespace {

// Copies what both references held during Awake into flags, so a test that looks after the load
// can tell a value set before Awake from one set later.
struct Referrer : Behaviour {
  Handle<GameObject> target;
  std::shared_ptr<std::string> asset;
  bool targetAtAwake = false;
  bool assetAtAwake = false;
  std::string TypeName() const override { return "Referrer"; }
  // The asset comes as a pointer to a std::any. Null is tested first, and the pointer form of
  // any_cast answers null on a type mismatch instead of throwing, so asset then stays null.
  void OnReference(const std::string& field, const SceneReference& ref) override {
    if (field == "target") target = ref.object;
    if (field == "asset" && ref.asset)
      if (auto* s = std::any_cast<std::shared_ptr<std::string>>(ref.asset)) asset = *s;
  }
  void Awake() override {
    targetAtAwake = static_cast<bool>(target);
    assetAtAwake = asset != nullptr;
  }
};
ENGINE_REGISTER_COMPONENT(Referrer, "Referrer")

class SceneRefsTest : public test_support::WorldFixture {
 protected:
  // "Text" is the one name these tests publish. Taking it out here keeps one test's value from
  // being found by the next.
  void TearDown() override {
    DocumentAssets::Remove("Text");
    WorldFixture::TearDown();
  }
  static void Load(const std::string& text) {
    SceneManager::LoadScene("S", SceneDocument{nlohmann::json::parse(text)}, LoadSceneMode::Single);
  }
};

TEST_F(SceneRefsTest, LaterObjectsAndAssetsAreSetBeforeAwake) {
  DocumentAssets::Publish("Text", std::make_shared<std::string>("settings"));
  // A stands before B and names B's child by path, so its target is a forward reference. B is
  // inactive, which must not hide the child from the lookup.
  Load(R"({"objects": [
    {"name": "A", "components": [{"type": "Referrer", "fields": {
      "target": {"$ref": "B/Child"}, "asset": {"$asset": "Text"}}}]},
    {"name": "B", "active": false, "children": [{"name": "Child"}]}]})");
  auto* r = GameObject::Find("A")->GetComponent<Referrer>();
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->targetAtAwake);
  EXPECT_TRUE(r->assetAtAwake);
  EXPECT_EQ(r->target.Get(), GameObject::Find("B")->FindChild("Child"));
  EXPECT_EQ(*r->asset, "settings");
  EXPECT_FALSE(GameObject::Find("B")->activeSelf());
}

TEST_F(SceneRefsTest, UnresolvedReferencesAreLoggedAndReadNone) {
  LogCapture log;
  Load(R"({"objects": [
    {"name": "A", "components": [{"type": "Referrer", "fields": {
      "target": {"$ref": "Missing"}, "asset": {"$asset": "Nothing"}}}]}]})");
  auto* r = GameObject::Find("A")->GetComponent<Referrer>();
  EXPECT_FALSE(r->target);
  EXPECT_EQ(r->asset, nullptr);
  // The message gives the field, the component's type name, the object and the reference as
  // written, in that order.
  EXPECT_TRUE(log.Contains("unresolved reference target of Referrer on A: Missing"));
  EXPECT_TRUE(log.Contains("unresolved reference asset of Referrer on A: Nothing"));
}

TEST_F(SceneRefsTest, AnAssetOfAnotherTypeReadsNone) {
  // The value is held as an int, so the any_cast to a shared string in OnReference yields null.
  DocumentAssets::Publish("Text", 42);
  Load(
      R"({"objects": [{"name": "A", "components": [{"type": "Referrer", "fields": {"asset": {"$asset": "Text"}}}]}]})");
  EXPECT_EQ(GameObject::Find("A")->GetComponent<Referrer>()->asset, nullptr);
}

}  // namespace
