// Script bindings of ConfigUtility: the cell parsers and Base64 of whole
// texts. The generic GetLinkedConfigs stays native. A list parser's empty
// cell answers the script null (not an empty array); a script null cell is
// the empty cell.
#include "engine/js/bindings.h"
#include "src/config/config_utility.h"

#include <stdexcept>
#include <string>

namespace {

/// A list result that may be absent: null on the script side.
template <class L>
struct NullableList {
  std::optional<L> list;
};

template <class L>
NullableList<L> Nullable(std::optional<L> l) {
  return {std::move(l)};
}

/// Script numbers outside the enumeration name no encoding: refuse them
/// rather than read the text in some other one.
ConfigUtility::Encoding Checked(ConfigUtility::Encoding e) {
  auto v = static_cast<int32_t>(e);
  if (v < 0 || v > static_cast<int32_t>(ConfigUtility::Encoding::Latin1))
    throw std::invalid_argument("ConfigUtility: unknown encoding " + std::to_string(v));
  return e;
}

}  // namespace

namespace engine::js {
template <class L>
struct Conv<NullableList<L>> {
  static constexpr int kMask = kNone | kArray;
  static bool Match(CallCtx& c, v8::Local<v8::Value> v) { return Conv<L>::Match(c, v); }
  static NullableList<L> From(CallCtx& c, v8::Local<v8::Value> v) {
    if (v->IsNullOrUndefined()) return {};
    return {Conv<L>::From(c, v)};
  }
  static v8::Local<v8::Value> To(CallCtx& c, const NullableList<L>& v) {
    if (!v.list) return v8::Null(c.isolate);
    return Conv<L>::To(c, *v.list);
  }
};
}  // namespace engine::js

ENGINE_JS_CLASS(ConfigUtility, "ConfigUtility") {
  using U = ConfigUtility;
  using Text = const std::string&;
  c.StaticMethod("ParseInt", [](Text cell) { return U::ParseInt(cell); });
  c.StaticMethod("ParseFloat", [](Text cell) { return U::ParseFloat(cell); });
  c.StaticMethod("ParseBool", [](Text cell) { return U::ParseBool(cell); });
  c.StaticMethod("ParseIntList", [](Text cell) { return Nullable(U::ParseIntList(cell)); });
  c.StaticMethod("ParseFloatList", [](Text cell) { return Nullable(U::ParseFloatList(cell)); });
  c.StaticMethod("ParseStringList", [](Text cell) { return Nullable(U::ParseStringList(cell)); });
  c.StaticMethod("ParseIntList2", [](Text cell) { return Nullable(U::ParseIntList2(cell)); });
  c.StaticMethod("ParseFloatList2", [](Text cell) { return Nullable(U::ParseFloatList2(cell)); });
  c.StaticMethod("ParseStringList2", [](Text cell) { return Nullable(U::ParseStringList2(cell)); });
  c.StaticMethod("ParseIntList3", [](Text cell) { return Nullable(U::ParseIntList3(cell)); });
  c.StaticMethod("ParseFloatList3", [](Text cell) { return Nullable(U::ParseFloatList3(cell)); });
  c.StaticMethod("ParseStringList3", [](Text cell) { return Nullable(U::ParseStringList3(cell)); });
  // The encoding travels as its ConfigUtility::Encoding number; the forms
  // without it read UTF-8. A null text raises the argument error.
  using OptText = const std::optional<std::string>&;
  c.StaticMethod("EncodeBase64",
                 [](U::Encoding encoding, OptText text) { return U::EncodeBase64(Checked(encoding), text); });
  c.StaticMethod("EncodeBase64", [](OptText text) { return U::EncodeBase64(text); });
  c.StaticMethod("DecodeBase64",
                 [](U::Encoding encoding, OptText text) { return U::DecodeBase64(Checked(encoding), text); });
  c.StaticMethod("DecodeBase64", [](OptText text) { return U::DecodeBase64(text); });
}
