// What the Boot_R5V script cases need besides the bindings: a behaviour
// made from scene fields on the spot, and its removal.
#include "engine/core/scene.h"
#include "engine/js/bindings.h"
#include "src/boot/boot_r5v.h"

namespace bindings_test {
class BootR5VProbe {};
}  // namespace bindings_test

using bindings_test::BootR5VProbe;

ENGINE_JS_CLASS(BootR5VProbe, "BootR5VProbe") {
  c.StaticMethod("Make", [](const std::string& fields) {
    auto* go = engine::GameObject::Create("Boot_R5V");
    return static_cast<Boot_R5V*>(go->AddComponentByName("Boot_R5V", nlohmann::json::parse(fields)));
  });
  c.StaticMethod("Destroy", [](Boot_R5V* b) {
    if (b) engine::GameObject::Destroy(b->gameObject());
  });
}
