// Script bindings of the map-file records.
//
// Lists cross as arrays and the per-content-type tables as plain objects
// keyed by the EditorCellType number ({"1": 12}), as in the map file; both
// are copies of the container (the records inside stay shared), so the script
// changes a list or table by assigning the whole property. A null list or
// table stays null both ways.
#include <charconv>
#include <stdexcept>
#include <string>

#include "engine/js/bindings.h"
#include "src/battle/map/map_config.h"

namespace js = engine::js;
using namespace GameConfig;

namespace {

/// A field value that crosses by the rules of Cross<T> below.
template <class T>
struct Crossing {
  // The wrapper gives list and table fields a Conv of their own, so the engine's conversion of a
  // bare shared_ptr stays as it is.
  T v;
};

// The general case hands over to the engine's Conv and ends the recursion: CellIndexRanges passes
// through the list form twice, then reaches int32_t here.
template <class T>
struct Cross {
  static bool Match(js::CallCtx& c, v8::Local<v8::Value> v) { return js::Conv<T>::Match(c, v); }
  static T From(js::CallCtx& c, v8::Local<v8::Value> v) { return js::Conv<T>::From(c, v); }
  static v8::Local<v8::Value> To(js::CallCtx& c, const T& v) { return js::Conv<T>::To(c, v); }
};

template <class E>
struct Cross<ListRef<E>> {
  // Looks at the container only; From checks the elements, where an error can name the index.
  static bool Match(js::CallCtx&, v8::Local<v8::Value> v) { return v->IsNullOrUndefined() || v->IsArray(); }
  // Builds a new vector and throws on the first bad element, before the setter runs, so a record
  // does not get a half-converted list.
  static ListRef<E> From(js::CallCtx& c, v8::Local<v8::Value> v) {
    if (v->IsNullOrUndefined()) return nullptr;
    if (!v->IsArray()) throw std::invalid_argument("an array or null is expected");
    auto a = v.As<v8::Array>();
    auto out = NewList<E>();
    uint32_t n = a->Length();
    out->reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      v8::Local<v8::Value> e;
      // A failed read counts as undefined and then faces the same type check as other values.
      if (!a->Get(c.Ctx(), i).ToLocal(&e)) e = v8::Undefined(c.isolate);
      if (!Cross<E>::Match(c, e))
        throw std::invalid_argument("list element " + std::to_string(i) + " has the wrong type");
      out->push_back(Cross<E>::From(c, e));
    }
    return out;
  }
  // Fills a new array by copying; a null inner list, such as a null range, becomes a null element.
  static v8::Local<v8::Value> To(js::CallCtx& c, const ListRef<E>& v) {
    if (!v) return v8::Null(c.isolate);
    auto a = v8::Array::New(c.isolate, static_cast<int>(v->size()));
    for (size_t i = 0; i < v->size(); ++i)
      (void)a->Set(c.Ctx(), static_cast<uint32_t>(i), Cross<E>::To(c, (*v)[i])).IsJust();
    return a;
  }
};

template <class V>
struct Cross<Ref<OrderedDict<EditorCellType, V>>> {
  using Dict = OrderedDict<EditorCellType, V>;
  // Arrays are refused because their index names "0", "1" would pass for cell type keys.
  static bool Match(js::CallCtx&, v8::Local<v8::Value> v) {
    return v->IsNullOrUndefined() || (v->IsObject() && !v->IsArray() && !v->IsFunction());
  }
  static Ref<Dict> From(js::CallCtx& c, v8::Local<v8::Value> v) {
    if (v->IsNullOrUndefined()) return nullptr;
    if (!Match(c, v)) throw std::invalid_argument("an object keyed by cell type or null is expected");
    auto o = v.As<v8::Object>();
    auto out = std::make_shared<Dict>();
    v8::Local<v8::Array> keys;
    // JavaScript lists integer-like keys first in ascending order, so {"3": 1, "1": 2} fills the
    // table as 1, 3 and not as written.
    if (!o->GetOwnPropertyNames(c.Ctx()).ToLocal(&keys)) return out;
    for (uint32_t i = 0; i < keys->Length(); ++i) {
      v8::Local<v8::Value> k, e;
      if (!keys->Get(c.Ctx(), i).ToLocal(&k) || !o->Get(c.Ctx(), k).ToLocal(&e)) continue;
      std::string name = js::ToUtf8(c.isolate, k);
      int32_t type = 0;
      // The end test demands that the whole name is a number: "12a" stops early and is rejected,
      // "-3" is accepted, and "+3" is not, since from_chars takes no plus sign.
      auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), type);
      if (ec != std::errc() || end != name.data() + name.size())
        throw std::invalid_argument("cell type key is not a number: " + name);
      if (!js::Conv<V>::Match(c, e))
        throw std::invalid_argument("value of cell type " + name + " has the wrong type");
      // "1" and "01" name the same type; the one read later replaces the value and keeps the first
      // one's place.
      out->Set(static_cast<EditorCellType>(type), js::Conv<V>::From(c, e));
    }
    return out;
  }
  static v8::Local<v8::Value> To(js::CallCtx& c, const Ref<Dict>& v) {
    if (!v) return v8::Null(c.isolate);
    auto o = v8::Object::New(c.isolate);
    // Keys by their decimal text, so a negative cell type reads back as
    // itself rather than as a large index.
    for (const auto& [k, e] : *v) {
      std::string key = std::to_string(static_cast<int32_t>(k));
      v8::Local<v8::String> name;
      if (!v8::String::NewFromUtf8(c.isolate, key.c_str()).ToLocal(&name)) continue;
      (void)o->Set(c.Ctx(), name, js::Conv<V>::To(c, e)).IsJust();
    }
    return o;
  }
};

/// Binds a field whose value crosses by Cross<T>.
template <class R, class T>
void Field(js::Class<R>& c, const char* name, T R::*pm) {
  // The getter copies only the pointer; the container is copied when Cross turns it into a script
  // value. The setter swaps in the new pointer, so others holding the old container keep it
  // unchanged.
  c.Property(
      name, [pm](R& r) { return Crossing<T>{r.*pm}; }, [pm](R& r, Crossing<T> v) { r.*pm = std::move(v.v); });
}

}  // namespace

namespace engine::js {
// This must stand before the class bindings, whose Field calls instantiate it, and in engine::js,
// where the primary template lives.
template <class T>
struct Conv<Crossing<T>> {
  // One mask serves both lists and tables, so the finer choice falls to Match, which refuses an
  // array for a table.
  static constexpr int kMask = kNone | kNativeObject | kScriptObject | kArray;
  static bool Match(CallCtx& c, v8::Local<v8::Value> v) { return Cross<T>::Match(c, v); }
  static Crossing<T> From(CallCtx& c, v8::Local<v8::Value> v) { return {Cross<T>::From(c, v)}; }
  static v8::Local<v8::Value> To(CallCtx& c, const Crossing<T>& v) { return Cross<T>::To(c, v.v); }
};
}  // namespace engine::js

// Not a type of the script table: the values of CellConfig.ContentOffset.
ENGINE_JS_CLASS(CellOffset, "CellOffset") {
  c.Constructor<>();
  c.Property("Offset", &CellOffset::Offset);
  c.Property("Scale", &CellOffset::Scale);
  c.Method("Clone", &CellOffset::Clone);
}

ENGINE_JS_CLASS(TriggerConfig, "TriggerConfig") {
  c.Constructor<>();
  c.Property("ID", &TriggerConfig::ID);
  c.Property("Owner", &TriggerConfig::Owner);
  c.Property("Enabled", &TriggerConfig::Enabled);
}

ENGINE_JS_CLASS(PortalConfig, "PortalConfig") {
  c.Constructor<>();
  c.Property("Type", &PortalConfig::Type);
  c.Property("MoveCellIndex", &PortalConfig::MoveCellIndex);
  c.Property("MoveLevelID", &PortalConfig::MoveLevelID);
}

ENGINE_JS_CLASS(BubbleConfig, "BubbleConfig") {
  c.Constructor<>();
  c.Property("Owner", &BubbleConfig::Owner);
  c.Property("ID", &BubbleConfig::ID);
}

ENGINE_JS_CLASS(CellConfig, "CellConfig") {
  c.Constructor<>();
  Field(c, "CellIndexs", &CellConfig::CellIndexs);
  Field(c, "CellIndexRanges", &CellConfig::CellIndexRanges);
  Field(c, "Content", &CellConfig::Content);
  Field(c, "ContentFlip", &CellConfig::ContentFlip);
  Field(c, "ContentOffset", &CellConfig::ContentOffset);
  Field(c, "TriggerList", &CellConfig::TriggerList);
  // Portal and Bubble are single records and not containers, so they need no Crossing.
  c.Property("Portal", &CellConfig::Portal);
  c.Property("Bubble", &CellConfig::Bubble);
  c.Property("PassType", &CellConfig::PassType);
  // Throws when a script has set one of the three tables to null, which the fields above allow.
  c.Method("Clone", &CellConfig::Clone);
  // A null record is unequal.
  c.Method("DataEqual",
           [](CellConfig& self, std::shared_ptr<CellConfig> another) { return self.DataEqual(another); });
}

ENGINE_JS_CLASS(MapConfig, "MapConfig") {
  c.Constructor<>();
  c.Property("Name", &MapConfig::Name);
  c.Property("Origin", &MapConfig::Origin);
  c.Property("Angle", &MapConfig::Angle);
  c.Property("RotationEuler", &MapConfig::RotationEuler);
  c.Property("CellSize", &MapConfig::CellSize);
  c.Property("SizeX", &MapConfig::SizeX);
  c.Property("SizeY", &MapConfig::SizeY);
  // Reading builds a new array, but its elements are the same shared triggers, so an edit to one
  // reaches the map without reassigning the list.
  Field(c, "GlobalTriggerList", &MapConfig::GlobalTriggerList);
  Field(c, "CellList", &MapConfig::CellList);
}
