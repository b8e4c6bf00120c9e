// Script bindings of the scene object, as far as the script needs it to
// hold the audio sources' hook: held by handle, so a destroyed object
// reads as null.
#include "engine/core/scene.h"
#include "engine/js/bindings.h"

using engine::GameObject;

ENGINE_JS_CLASS(GameObject, "GameObject") {
  c.Property(
      "name", [](GameObject& go) { return go.name(); },
      [](GameObject& go, std::string n) { go.SetName(std::move(n)); });
  c.Property("activeSelf", &GameObject::activeSelf);
  c.Property("activeInHierarchy", &GameObject::activeInHierarchy);
  c.Method("SetActive", &GameObject::SetActive);
}
