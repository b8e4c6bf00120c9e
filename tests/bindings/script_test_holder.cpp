// A concrete holder for the script tests of the holder base: its scene
// object is made on the spot (a root "Body" with a child "Head") instead of
// coming from a content package, and it counts its live instances so the
// script can see that dropping its last reference frees the holder.
#include "engine/core/scene.h"
#include "engine/js/bindings.h"
#include "src/content/pools/game_object_pool.h"
#include "src/holders/abstract_game_object_holder.h"
#include "src/shell/updatable_mgr.h"

namespace bindings_test {

int g_live = 0;

class ScriptTestHolder : public GOHolder::AbstractGameObjectHolder, public Updatable::IUpdatable {
 public:
  static constexpr const char* GameObjectPath = "Prefabs/A_Common/ScriptTest.prefab";
  ScriptTestHolder() { ++g_live; }
  ~ScriptTestHolder() override { --g_live; }
  const char* TemplatePath() const override { return GameObjectPath; }
  void ParsePropertys() override {
    ++parsed;
    head = FindTransform("Head") != nullptr;
  }
  void Start() override { ++started; }
  void Update(float) override {
    if (GameObjectInvalid()) Updatable::UpdatableMgr::Inst()->TryOff(this);
  }
  int parsed = 0, started = 0;
  bool head = false;
};

engine::Task<std::shared_ptr<ScriptTestHolder>> Create() {
  auto h = std::make_shared<ScriptTestHolder>();
  engine::GameObject* go = engine::GameObject::Create("Body");
  engine::GameObject::Create("Head", go);
  h->Init(go);
  co_return h;
}

}  // namespace bindings_test

using bindings_test::g_live;
using bindings_test::ScriptTestHolder;

ENGINE_JS_CLASS(ScriptTestHolder, "ScriptTestHolder") {
  using H = ScriptTestHolder;
  c.Base<GOHolder::AbstractGameObjectHolder>();
  c.StaticMethod("Create", &bindings_test::Create);
  c.Method("Recycle", [](H& h, bool removeFromParent) { h.Recycle(removeFromParent); });
  c.Method("TickOn", [](H& h) { return Updatable::UpdatableMgr::Inst()->TryOn(&h); });
  c.Property("parsed", [](H& h) { return h.parsed; });
  c.Property("started", [](H& h) { return h.started; });
  c.Property("head", [](H& h) { return h.head; });
  c.StaticProperty("Live", [] { return g_live; });
  c.StaticProperty("Parked", [] {
    return static_cast<int>(GameObjectPool::Instance()->ParkedCount(ScriptTestHolder::GameObjectPath));
  });
  c.StaticProperty("Updates",
                   [] { return static_cast<int>(Updatable::UpdatableMgr::Inst()->UpdateCount()); });
  c.StaticMethod("CollectGarbage", [] {
    if (auto* env = engine::js::JsEnv::From(v8::Isolate::GetCurrent())) env->RequestGC();
  });
}
