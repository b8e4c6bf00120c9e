// Script bindings of the text format, text fields, buttons and graphs.
// A text format crosses by reference: the script edits the field's own
// format, then sets the text again to apply it.
#include "engine/js/bindings.h"
#include "engine/ui/controls.h"
#include "engine/ui/gowrapper.h"

namespace ui = engine::ui;

namespace engine::js {
// Gradient stops cross as plain {r, g, b, a} objects of 0..255.
ENGINE_JS_VALUE_FIELDS(ui::Color32, f("r", v.r); f("g", v.g); f("b", v.b); f("a", v.a))
}  // namespace engine::js

ENGINE_JS_CLASS(ui::TextFormat, "TextFormat") {
  c.Base<engine::RefObject>();
  c.Constructor<>();
  c.Property("size", &ui::TextFormat::size);
  c.Property("font", &ui::TextFormat::font);
  c.Property("color", &ui::TextFormat::color);
  c.Property("lineSpacing", &ui::TextFormat::lineSpacing);
  c.Property("letterSpacing", &ui::TextFormat::letterSpacing);
  c.Property("bold", &ui::TextFormat::bold);
  c.Property("italic", &ui::TextFormat::italic);
  c.Property("underline", &ui::TextFormat::underline);
  c.Property("align", &ui::TextFormat::align);
  c.Property("multiStops", &ui::TextFormat::multiStops);
  c.Property("CWP_Enabled", &ui::TextFormat::CWP_Enabled);
  c.Property("CWP_MinLetterSpacing", &ui::TextFormat::CWP_MinLetterSpacing);
  c.Property("CWP_StretchEnabled", &ui::TextFormat::CWP_StretchEnabled);
  c.Property("multiLineForceAlignEnabled", &ui::TextFormat::multiLineForceAlignEnabled);
  c.Property("multiLineForceAlign", &ui::TextFormat::multiLineForceAlign);
}

ENGINE_JS_CLASS(ui::GTextField, "GTextField") {
  c.Base<ui::GObject>();
  c.Constructor<>();
  c.Property(
      "text", [](ui::GTextField& t) { return t.text(); },
      [](ui::GTextField& t, std::string s) { t.SetText(s); });
  c.Property("textFormat", &ui::GTextField::textFormat, &ui::GTextField::SetTextFormat);
}

ENGINE_JS_CLASS(ui::GButton, "GButton") {
  c.Base<ui::GComponent>();
  c.Constructor<>();
  c.Property(
      "title", [](ui::GButton& b) { return b.title(); },
      [](ui::GButton& b, std::string t) { b.SetTitle(t); });
  c.Method("FireClick", &ui::GButton::FireClick, engine::js::Defaults(true));
}

ENGINE_JS_CLASS(ui::GGraph, "GGraph") {
  c.Base<ui::GObject>();
  c.Constructor<>();
  c.Method("SetNativeObject", &ui::GGraph::SetNativeObject);
}
