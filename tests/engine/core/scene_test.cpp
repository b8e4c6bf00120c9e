/*
 * Drives the scene graph through its public calls and compares objects, handles and callback order
 * with expected values. Probe appends a tagged entry to the shared g_events from each callback it
 * overrides, so a test can clear the list, do one thing and compare the whole list. Some callbacks
 * come inside the call that causes them, as with AddComponent or SetActive, others from
 * Application::Step, which runs a frame. The fixture empties the list after the base set-up, so a
 * test starts with no events.
 */
#include "engine/core/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "tests/support/world_fixture.h"

using namespace engine;

namespace {

std::vector<std::string> g_events;

struct Probe : Behaviour {
  // Prefix of the recorded events. Documents can set it through Deserialize, which is how a test
  // tells one Probe from another.
  std::string tag = "p";
  void Awake() override { g_events.push_back(tag + ".Awake"); }
  void OnEnable() override { g_events.push_back(tag + ".OnEnable"); }
  void OnDisable() override { g_events.push_back(tag + ".OnDisable"); }
  void Start() override { g_events.push_back(tag + ".Start"); }
  void Update() override { g_events.push_back(tag + ".Update"); }
  void LateUpdate() override { g_events.push_back(tag + ".LateUpdate"); }
  void FixedUpdate() override { g_events.push_back(tag + ".FixedUpdate"); }
  // The flag becomes part of the entry: pausing records p.Pause1, resuming p.Pause0.
  void OnApplicationPause(bool p) override { g_events.push_back(tag + (p ? ".Pause1" : ".Pause0")); }
  void OnApplicationQuit() override { g_events.push_back(tag + ".Quit"); }
  void OnDestroy() override { g_events.push_back(tag + ".OnDestroy"); }
  std::string TypeName() const override { return "Probe"; }
  // A missing "tag" keeps the present value, "p" for a fresh Probe. It reads the same key that
  // Serialize writes, and the two must stay in step for a tag to survive a round trip.
  void Deserialize(const nlohmann::json& f) override { tag = f.value("tag", tag); }
  nlohmann::json Serialize() const override { return {{"tag", tag}}; }
};
ENGINE_REGISTER_COMPONENT(Probe, "Probe")

struct SelfDestroyer : Behaviour {
  int after = 0;
  void Update() override {
    GameObject::Destroy(gameObject());
    after = 1;  // `this` stays valid until the call returns
  }
};

class SceneTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    g_events.clear();
  }
};

TEST_F(SceneTest, HierarchyPathsAndSiblings) {
  auto* root = GameObject::Create("root");
  auto* a = GameObject::Create("a", root);
  auto* b = GameObject::Create("b", a);
  auto* c = GameObject::Create("c", root);
  EXPECT_EQ(GameObject::Find("root/a/b"), b);
  EXPECT_EQ(root->FindChild("a/b"), b);
  EXPECT_EQ(root->FindChild("a/x"), nullptr);
  // A path starts at a root object, so the bare name of a child finds nothing.
  EXPECT_EQ(GameObject::Find("a"), nullptr);
  // Indices count from 0 in order of creation: a is 0, c is 1. Moving c to the front swaps the
  // two.
  EXPECT_EQ(c->GetSiblingIndex(), 1);
  c->SetAsFirstSibling();
  EXPECT_EQ(root->GetChild(0), c);
  EXPECT_EQ(a->GetSiblingIndex(), 1);
  b->SetParent(c);
  EXPECT_EQ(c->childCount(), 1);
  EXPECT_EQ(a->childCount(), 0);
  root->SetParent(b);  // a cycle is refused
  EXPECT_EQ(root->parent(), nullptr);
}

TEST_F(SceneTest, WorldTransformComposesAndSurvivesReparenting) {
  auto* p = GameObject::Create("p");
  p->SetLocalPosition({10, 0, 0});
  p->SetLocalScale({2, 2, 2});
  p->SetLocalEulerAngles({0, 0, 90});
  auto* c = GameObject::Create("c", p);
  c->SetLocalPosition({1, 0, 0});
  // The parent's scale applies first, then its rotation, then its position: (1, 0, 0) doubles to
  // (2, 0, 0), turns 90 degrees about z to (0, 2, 0) and moves to (10, 2, 0).
  Vector3 w = c->position();
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  // With true the world placement is kept, so the local values are rewritten: the scale of 2 that
  // came from p becomes the object's own.
  c->SetParent(nullptr, true);
  EXPECT_NEAR(c->position().x, 10, 1e-4);
  EXPECT_NEAR(c->position().y, 2, 1e-4);
  EXPECT_NEAR(c->lossyScale().x, 2, 1e-4);
  // With false the local values are kept and the world placement changes. Local (10, 2, 0) under p
  // now lies at about (6, 20, 0) in the world.
  c->SetParent(p, false);
  EXPECT_NEAR(c->localPosition().x, 10, 1e-4);
}

TEST_F(SceneTest, HandlesDetectDestroyedObjectsAndComponents) {
  auto* root = GameObject::Create("root");
  auto* child = GameObject::Create("child", root);
  auto* probe = child->AddComponent<Probe>();
  Handle<GameObject> hc = child->handle();
  Handle<Probe> hp(probe);
  Handle<Component> hcomp(probe);
  EXPECT_EQ(hc.Get(), child);
  EXPECT_EQ(hp.Get(), probe);
  // Destroying the root takes the child and its Probe along before the call returns, so all three
  // handles read null at once, with no frame in between.
  GameObject::Destroy(root);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hp);
  EXPECT_FALSE(hcomp);
  EXPECT_EQ(g_events.back(), "p.OnDestroy");
  // A new object in a reused slot does not revive the old handle.
  auto* again = GameObject::Create("again");
  EXPECT_FALSE(hc);
  EXPECT_TRUE(again->handle());
  // A null argument has to be accepted.
  GameObject::Destroy(nullptr);
}

TEST_F(SceneTest, BehaviourLifeCycleOverFrames) {
  auto* go = GameObject::Create("go");
  go->AddComponent<Probe>();
  // The object is active, so both calls happen inside AddComponent. Start waits for the first
  // frame.
  EXPECT_EQ(g_events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  g_events.clear();
  // A fixed step lasts 0.02, so this frame holds exactly one FixedUpdate, placed between Start and
  // Update.
  Application::Get().Step(0.02f);
  EXPECT_EQ(g_events, (std::vector<std::string>{"p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate"}));
  g_events.clear();
  go->SetActive(false);
  Application::Get().Step(0.02f);
  // The frame adds nothing for an inactive object: the one entry comes from SetActive.
  EXPECT_EQ(g_events, (std::vector<std::string>{"p.OnDisable"}));
  g_events.clear();
  go->SetActive(true);
  Application::Get().SetPaused(true);
  // Awake is not repeated on reactivation, and SetPaused reports at once without a frame.
  EXPECT_EQ(g_events, (std::vector<std::string>{"p.OnEnable", "p.Pause1"}));
}

TEST_F(SceneTest, InactiveObjectAwakesWhenActivated) {
  auto* parent = GameObject::Create("parent");
  // The child is active itself but its parent is not, so Awake is held back until the parent is
  // activated too.
  parent->SetActive(false);
  auto* child = GameObject::Create("child", parent);
  child->AddComponent<Probe>();
  EXPECT_TRUE(g_events.empty());
  parent->SetActive(true);
  EXPECT_EQ(g_events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
}

TEST_F(SceneTest, DestroyInsideUpdateIsSafe) {
  auto* go = GameObject::Create("go");
  auto* d = go->AddComponent<SelfDestroyer>();
  Handle<SelfDestroyer> h(d);
  Application::Get().Step(0.016f);
  // The handle is read after the frame, by which time the object destroyed from its own Update
  // must be gone.
  EXPECT_FALSE(h);
}

TEST_F(SceneTest, FixedStepsFollowElapsedTime) {
  auto* go = GameObject::Create("go");
  go->AddComponent<Probe>();
  // A first frame without elapsed time gets Start out of the way and leaves nothing carried over
  // for the counts below.
  Application::Get().Step(0.0f);
  g_events.clear();
  Application::Get().Step(0.05f);  // two fixed steps, 0.01 carried over
  int fixed = static_cast<int>(std::count(g_events.begin(), g_events.end(), "p.FixedUpdate"));
  EXPECT_EQ(fixed, 2);
  g_events.clear();
  // The 0.01 carried over and this 0.01 add up to 0.02, so one more step falls due.
  Application::Get().Step(0.01f);
  fixed = static_cast<int>(std::count(g_events.begin(), g_events.end(), "p.FixedUpdate"));
  EXPECT_EQ(fixed, 1);
  // With scaled time stopped no fixed step falls due and deltaTime is 0, while the unscaled delta
  // still shows the 0.1 that passed.
  Time::timeScale = 0;
  g_events.clear();
  Application::Get().Step(0.1f);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "p.FixedUpdate"), 0);
  EXPECT_NEAR(Time::unscaledDeltaTime, 0.1f, 1e-6);
  EXPECT_EQ(Time::deltaTime, 0.0f);
}

TEST_F(SceneTest, DocumentsBuildScenesAndTemplatesAreDeepCopies) {
  // Three roots: one kept across loads, one with an inactive child and one naming an unregistered
  // component type. The last still passes Validate, which looks at the form of a document; the
  // unknown type shows only when the scene is built.
  auto doc = nlohmann::json::parse(R"({"objects": [
    {"name": "Keep", "dontDestroyOnLoad": true, "components": [{"type": "Probe", "fields": {"tag": "k"}}]},
    {"name": "Root", "layer": "UI", "position": [1, 2, 3], "children": [
      {"name": "Child", "active": false, "components": [{"type": "Probe", "fields": {"tag": "c"}}]}]},
    {"name": "Bad", "components": [{"type": "NoSuchType"}]}]})");
  ASSERT_EQ(SceneDocument::Validate(doc), "");
  LogCapture log;
  SceneManager::LoadScene("Scenes/A", SceneDocument{doc}, LoadSceneMode::Single);
  EXPECT_EQ(log.Count("unknown component type \"NoSuchType\""), 1);
  auto* root = GameObject::Find("Root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->layer(), 5);
  EXPECT_EQ(root->localPosition(), (Vector3{1, 2, 3}));
  auto* child = root->FindChild("Child");
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(child->activeSelf());
  EXPECT_EQ(child->GetComponent<Probe>()->tag, "c");

  GameObject* copy = Instantiate(root);
  EXPECT_NE(copy, root);
  EXPECT_EQ(copy->FindChild("Child")->GetComponent<Probe>()->tag, "c");
  // Writing to the copy and then reading the source shows that the two share no component.
  copy->FindChild("Child")->GetComponent<Probe>()->tag = "changed";
  EXPECT_EQ(child->GetComponent<Probe>()->tag, "c");

  // A single load replaces everything except kept objects; additive adds.
  auto doc2 = nlohmann::json::parse(R"({"objects": [{"name": "B"}]})");
  SceneManager::LoadScene("Scenes/B", SceneDocument{doc2}, LoadSceneMode::Single);
  EXPECT_EQ(GameObject::Find("Root"), nullptr);
  EXPECT_NE(GameObject::Find("Keep"), nullptr);
  EXPECT_NE(GameObject::Find("B"), nullptr);
  SceneManager::LoadScene("Scenes/C", SceneDocument{doc2}, LoadSceneMode::Additive);
  // An additive load leaves the active scene alone, while LoadedScenes lists both in the order
  // they were loaded.
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Scenes/B");
  EXPECT_EQ(SceneManager::LoadedScenes(), (std::vector<std::string>{"Scenes/B", "Scenes/C"}));
}

TEST_F(SceneTest, ValidateRejectsMalformedDocuments) {
  // One defect for each document: no objects, objects that are no array, a position of two
  // numbers, a component without a type, a name that is no string. The last sits in a child, so
  // the check has to descend.
  const char* bad[] = {R"({})", R"({"objects": {}})", R"({"objects": [{"position": [1, 2]}]})",
                       R"({"objects": [{"components": [{"fields": {}}]}]})",
                       R"({"objects": [{"children": [{"name": 3}]}]})"};
  for (auto* b : bad) EXPECT_NE(SceneDocument::Validate(nlohmann::json::parse(b)), "") << b;
}

TEST_F(SceneTest, LayersByName) {
  EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(Layers::NameToLayer("UI"), 5);
  // An unknown name answers -1, which cannot be mistaken for layer 0.
  EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
  EXPECT_EQ(Layers::NameToLayer(""), -1);
  Layers::Define(8, "Fight");
  EXPECT_EQ(Layers::NameToLayer("Fight"), 8);
  EXPECT_EQ(Layers::LayerToName(8), "Fight");
}

TEST_F(SceneTest, QuitReachesBehaviours) {
  GameObject::Create("q")->AddComponent<Probe>();
  g_events.clear();
  Application::Get().RunManual(3);
  // The quit callback has to follow whatever the frames recorded, so it is compared with the last
  // entry.
  EXPECT_EQ(g_events.back(), "p.Quit");
  EXPECT_TRUE(Application::Get().quitRequested());
}

}  // namespace

namespace {

// The smallest transform that extends the plain one, as a rect transform will.
struct TestRect : Transform {
  float width = 0;
  // Counts the OnReplaced calls; one swap must cause exactly one.
  int replaced = 0;
  std::string TypeName() const override { return "TestRect"; }
  void Deserialize(const nlohmann::json& f) override { width = f.value("width", width); }
  nlohmann::json Serialize() const override { return {{"width", width}}; }
  void OnReplaced(const Transform&) override { ++replaced; }
};
ENGINE_REGISTER_COMPONENT(TestRect, "TestRect")

TEST_F(SceneTest, ADerivedTransformTakesThePlaceOfThePlainOne) {
  auto* parent = GameObject::Create("parent");
  parent->SetLocalPosition({10, 0, 0});
  auto* go = GameObject::Create("go", parent);
  // Gives the object one ordinary component, so that the size of 1 checked after the swap shows
  // the transform is not in that list.
  go->AddComponent<Probe>();
  go->SetLocalPosition({1, 2, 3});
  go->SetLocalScale({2, 2, 2});
  Transform* plain = go->transform();
  // Taken before the swap. AddComponent puts a new object in place of the plain transform, so
  // plain must not be dereferenced afterwards, and the handle reads null.
  Handle<Transform> old_handle(plain);
  ASSERT_EQ(go->GetComponent<Transform>(), plain);
  EXPECT_EQ(go->GetComponent<TestRect>(), nullptr);

  auto* rect = go->AddComponent<TestRect>();
  EXPECT_EQ(go->transform(), rect);
  EXPECT_EQ(rect->replaced, 1);
  EXPECT_EQ(rect->gameObject(), go);
  EXPECT_EQ(go->GetComponent<Transform>(), rect);
  EXPECT_EQ(go->GetComponents<TestRect>(), std::vector<TestRect*>{rect});
  EXPECT_FALSE(old_handle) << "the replaced transform is gone";
  EXPECT_TRUE(Handle<TestRect>(rect));
  // Local values move over, the hierarchy still composes through it.
  EXPECT_EQ(rect->localPosition(), (Vector3{1, 2, 3}));
  // The parent at (10, 0, 0) plus the local (1, 2, 3) gives (11, 2, 3), so the replacement is
  // still linked to the parent.
  EXPECT_EQ(go->position(), (Vector3{11, 2, 3}));
  // It is not one of the ordinary components and cannot be removed alone.
  EXPECT_EQ(go->components().size(), 1u);
  LogCapture cap;
  // The request is refused with one error line, and the object keeps its transform.
  GameObject::DestroyComponent(rect);
  EXPECT_EQ(go->transform(), rect);
  EXPECT_EQ(cap.Texts(LogType::Error), std::vector<std::string>{"the transform of go cannot be destroyed"});

  // Documents carry it by type name, so copies keep it.
  rect->width = 7;
  auto* copy = Instantiate(go);
  // A plain transform on the copy would make this null, and the assertion then stops before width
  // is read.
  auto* copied = dynamic_cast<TestRect*>(copy->transform());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->width, 7);
  EXPECT_EQ(copy->localScale(), (Vector3{2, 2, 2}));
  ASSERT_NE(copy->GetComponent<Probe>(), nullptr);
  Handle<TestRect> h(copied);
  // The replacement ends with its object, although it cannot be destroyed alone.
  GameObject::Destroy(copy);
  EXPECT_FALSE(h);
}

TEST_F(SceneTest, HandleTypeIsCheckedOnceWhenMade) {
  auto* go = GameObject::Create("go");
  auto* probe = go->AddComponent<Probe>();
  auto* killer = go->AddComponent<SelfDestroyer>();
  // From an id: the handle answers only for the type it names.
  EXPECT_EQ(Handle<Probe>(probe->id()).Get(), probe);
  // This id is alive but belongs to another type, so the handle is null from the start.
  EXPECT_EQ(Handle<Probe>(killer->id()).Get(), nullptr);
  EXPECT_EQ(Handle<Behaviour>(Handle<Probe>(probe)).Get(), probe);
  EXPECT_EQ(Handle<GameObject>(go->id()).Get(), go);
  EXPECT_EQ(Handle<GameObject>(probe->id()).Get(), nullptr);
  Handle<Probe> hp(probe);
  GameObject::DestroyComponent(probe);
  EXPECT_FALSE(hp);
  // The freed slot goes to a new component: the old handle stays null.
  auto* next = go->AddComponent<Probe>();
  // Both ids share the slot index and still hp stays null, so an index alone does not identify a
  // component.
  EXPECT_EQ(next->id().index, hp.id().index);
  EXPECT_FALSE(hp);
}

}  // namespace
