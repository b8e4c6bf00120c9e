// Script bindings of QuvinLoader: the constructor only (its overrides are
// the UI toolkit's to call). Created as a shared object, as the toolkit's
// loader factory does, so its pending loads can check it still exists.
#include "engine/js/bindings.h"
#include "src/content/assets/quvin_loader.h"

ENGINE_JS_CLASS(QuvinLoader, "QuvinLoader") {
  c.Base<engine::RefObject>();
  c.Constructor<>();
}
