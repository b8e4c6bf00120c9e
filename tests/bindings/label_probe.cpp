// Test-only reads of a drop item's name label, for script cases: its text
// and, per mesh vertex (rebuilt first when dirty), the colour bytes and the
// y position. Link this file into a script test runner that has the
// holders' bindings.
#include <string>
#include <vector>

#include "engine/js/bindings.h"
#include "src/holders/drop_item_holder.h"

namespace label_probe {

class LabelProbe {
 public:
  static engine::Text* Label(const std::shared_ptr<GOHolder::DropItemHolder>& h) {
    return h && !h->GameObjectInvalid() ? h->textName() : nullptr;
  }
  static std::string Text(const std::shared_ptr<GOHolder::DropItemHolder>& h) {
    engine::Text* t = Label(h);
    return t ? t->text() : std::string();
  }
  /// Colour bytes of each vertex as {r, g, b, a} (0..255).
  static std::vector<engine::Color> Colors(const std::shared_ptr<GOHolder::DropItemHolder>& h) {
    std::vector<engine::Color> out;
    if (engine::Text* t = Label(h))
      for (const engine::UIVertex& v : t->vertices())
        out.push_back({static_cast<float>(v.color.r), static_cast<float>(v.color.g),
                       static_cast<float>(v.color.b), static_cast<float>(v.color.a)});
    return out;
  }
  static std::vector<float> Ys(const std::shared_ptr<GOHolder::DropItemHolder>& h) {
    std::vector<float> out;
    if (engine::Text* t = Label(h))
      for (const engine::UIVertex& v : t->vertices()) out.push_back(v.position.y);
    return out;
  }
};

}  // namespace label_probe

using label_probe::LabelProbe;

ENGINE_JS_CLASS(LabelProbe, "LabelProbe") {
  c.StaticMethod("Text", &LabelProbe::Text);
  c.StaticMethod("Colors", &LabelProbe::Colors);
  c.StaticMethod("Ys", &LabelProbe::Ys);
}
