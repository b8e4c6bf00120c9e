// Native members that hand the script results it cannot hold (script tests).
#include <string>

#include "engine/core/delegate.h"
#include "engine/js/bindings.h"
#include "engine/tasks/task.h"

namespace js = engine::js;

namespace {

struct HostileProbe {};

std::string Text(double bytes) { return std::string(static_cast<size_t>(bytes), 'a'); }

engine::Task<std::string> TextLater(double bytes) { co_return Text(bytes); }

}  // namespace

ENGINE_JS_CLASS(HostileProbe, "HostileProbe") {
  // Lets a script ask for one character past V8's limit: Text(MaxStringLength + 1) can exist as a
  // std::string but has no JS string to become.
  c.Constant("MaxStringLength", static_cast<double>(v8::String::kMaxLength));
  c.StaticMethod("Text", &Text);
  c.StaticMethod("TextLater", &TextLater);
  c.StaticMethod("CallWithText", [](engine::Delegate<void(const std::string&)> fn, double bytes) {
    // An empty delegate returns before the text is built.
    if (fn) fn(Text(bytes));
  });
}
