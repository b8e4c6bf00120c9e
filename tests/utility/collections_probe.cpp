// Native members that take the script-made collections back (script tests
// only): each answers what it received as text.
#include <string>

#include "engine/core/collections.h"
#include "engine/js/bindings.h"

namespace {

struct CollectionsProbe {};

template <class M>
std::string Describe(const M& m) {
  std::string out;
  for (const auto& [k, v] : m) {
    if (!out.empty()) out += ",";
    if constexpr (std::is_same_v<typename M::mapped_type, std::string>)
      out += std::to_string(k) + "=" + v;
    else
      out += std::to_string(k) + "=" + std::to_string(v);
  }
  return out;
}

}  // namespace

ENGINE_JS_CLASS(CollectionsProbe, "CollectionsProbe") {
  c.StaticMethod("IntInt", [](const engine::DictIntInt& m) { return Describe(m); });
  c.StaticMethod("IntBool", [](const engine::DictIntBool& m) { return Describe(m); });
  c.StaticMethod("IntString", [](const engine::DictIntString& m) { return Describe(m); });
  c.StaticMethod("ListListInt", [](const engine::ListListInt& l) {
    std::string out;
    for (const auto& row : l) {
      out += "[";
      for (int v : row) out += std::to_string(v) + ";";
      out += "]";
    }
    return out;
  });
  c.StaticMethod("Back", [](const engine::DictIntInt& m) { return m; });
}
