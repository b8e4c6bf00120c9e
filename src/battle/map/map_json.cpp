// Reader of the map records over an nlohmann ordered_json document (ordered,
// so the per-type tables keep the file's order). The reader walks only the
// members it knows, so its recursion depth is fixed by the record shapes, not
// by the input. Numbers are range-checked before any narrowing: a value
// outside int32 or float fails the read instead of wrapping.
#include "src/battle/map/map_json.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace GameConfig {
namespace {

using Json = nlohmann::ordered_json;

// Folds ASCII letters only, independent of locale, so a member "sizex" fills SizeX; other bytes
// must match exactly.
bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Turns the parsed document into records by recursive descent. Record methods start from a
// default-built record and overwrite the members they find, so an absent member keeps its default
// while an explicit null list or record becomes a null pointer. Names match without regard to
// case, unknown members are skipped, and the first error throws.
class Reader {
 public:
  /* PATH of the value being read, for error messages */

  class Scope {
   public:
    // Extends the path for the lifetime of one value and cuts it back at the end, so nesting gives
    // "CellList[3].Content.1". Scopes must therefore end in reverse order of creation, which block
    // scoping ensures.
    Scope(Reader& r, std::string_view member) : r_(r), mark_(r.path_.size()) {
      if (!r.path_.empty()) r.path_ += '.';
      r.path_ += member;
    }
    Scope(Reader& r, size_t index) : r_(r), mark_(r.path_.size()) {
      r.path_ += '[';
      r.path_ += std::to_string(index);
      r.path_ += ']';
    }
    ~Scope() { r_.path_.resize(mark_); }

   private:
    Reader& r_;
    size_t mark_;
  };

  // The message is complete before the throw, since unwinding runs the Scope destructors and
  // shortens the path. A typical text is "map file: CellList[3].PassType: expected an integer, got
  // string".
  [[noreturn]] void Fail(std::string_view what) const {
    std::string msg = "map file: ";
    msg += path_.empty() ? std::string("(root)") : path_;
    msg += ": ";
    msg += what;
    throw MapFormatError(msg);
  }

  [[noreturn]] void Expected(const char* kind, const Json& v) const {
    Fail(std::string("expected ") + kind + ", got " + v.type_name());
  }

  /* VALUES */

  int32_t Int(const Json& v) const {
    // The unsigned test must come first, because is_number_integer is also true for unsigned
    // values: 18446744073709551615 read as int64_t would become -1 and pass the range test.
    if (v.is_number_unsigned()) {
      auto u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        Fail("integer " + std::to_string(u) + " outside the 32-bit range");
      return static_cast<int32_t>(u);
    }
    if (v.is_number_integer()) {
      auto i = v.get<int64_t>();
      if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
        Fail("integer " + std::to_string(i) + " outside the 32-bit range");
      return static_cast<int32_t>(i);
    }
    // Floating-point numbers end up here as well, so 3.0 is refused for an integer field.
    Expected("an integer", v);
  }

  float Float(const Json& v) const {
    if (!v.is_number()) Expected("a number", v);
    double d = v.get<double>();
    // The negated comparison also catches NaN, for which <= is false. The test is made on the
    // double, as converting 1e39 to float first would be undefined.
    if (!(std::fabs(d) <= static_cast<double>(FLT_MAX))) Fail("number outside the float range");
    return static_cast<float>(d);
  }

  bool Bool(const Json& v) const {
    if (v.is_boolean()) return v.get<bool>();
    // Zero is false and other integers true; a large unsigned value may wrap in the conversion but
    // cannot become zero.
    if (v.is_number_integer()) return v.get<int64_t>() != 0;
    Expected("a boolean", v);
  }

  std::optional<std::string> String(const Json& v) const {
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) Expected("a string", v);
    return v.get<std::string>();
  }

  // Null is an error here, as a vector is held by value. A component left out is 0 whatever the
  // field's default: {"x": 2} as Scale gives (2, 0).
  engine::Vector2 Vector(const Json& v) {
    if (!v.is_object()) Expected("a vector object", v);
    engine::Vector2 out{0.0f, 0.0f};
    for (const auto& [key, value] : v.items()) {
      Scope s(*this, key);
      if (IEquals(key, "x"))
        out.x = Float(value);
      else if (IEquals(key, "y"))
        out.y = Float(value);
    }
    return out;
  }

  template <typename T, typename F>
  ListRef<T> List(const Json& v, F&& item) {
    // This covers the list itself. Whether a null element is accepted is up to item: Trigger and
    // Cell turn it into a null pointer, Int fails.
    if (v.is_null()) return nullptr;
    if (!v.is_array()) Expected("an array", v);
    auto out = NewList<T>();
    out->reserve(v.size());
    size_t i = 0;
    for (const auto& e : v) {
      Scope s(*this, i++);
      out->push_back(item(e));
    }
    return out;
  }

  EditorCellType CellTypeKey(const std::string& key) const {
    int32_t n = 0;
    const char* first = key.data();
    const char* last = key.data() + key.size();
    // from_chars takes a minus but no plus, so one plus is skipped by hand.
    if (first != last && *first == '+') ++first;
    // Both the error code and the end pointer matter: "3000000000" fails by range, "12x" by
    // leftover text, and a lone "+" by leaving nothing to read. The number is not compared with
    // the known cell types.
    auto r = std::from_chars(first, last, n);
    if (first == last || r.ec != std::errc() || r.ptr != last)
      Fail("table key \"" + key + "\" is not a 32-bit decimal integer");
    return static_cast<EditorCellType>(n);
  }

  template <typename V, typename F>
  Ref<OrderedDict<EditorCellType, V>> Dict(const Json& v, F&& item) {
    if (v.is_null()) return nullptr;
    if (!v.is_object()) Expected("an object", v);
    auto out = std::make_shared<OrderedDict<EditorCellType, V>>();
    for (const auto& [key, value] : v.items()) {
      Scope s(*this, key);
      // A type named twice, as by "1" and "+1", keeps its first place with the last value.
      out->Set(CellTypeKey(key), item(value));
    }
    return out;
  }

  /* RECORDS */

  Ref<TriggerConfig> Trigger(const Json& v) {
    if (v.is_null()) return nullptr;
    if (!v.is_object()) Expected("an object", v);
    auto out = std::make_shared<TriggerConfig>();
    for (const auto& [key, value] : v.items()) {
      Scope s(*this, key);
      if (IEquals(key, "ID"))
        out->ID = Int(value);
      else if (IEquals(key, "Owner"))
        out->Owner = Int(value);
      else if (IEquals(key, "Enabled"))
        out->Enabled = Bool(value);
    }
    return out;
  }

  Ref<PortalConfig> Portal(const Json& v) {
    if (v.is_null()) return nullptr;
    if (!v.is_object()) Expected("an object", v);
    auto out = std::make_shared<PortalConfig>();
    for (const auto& [key, value] : v.items()) {
      Scope s(*this, key);
      if (IEquals(key, "Type"))
        out->Type = Int(value);
      else if (IEquals(key, "MoveCellIndex"))
        out->MoveCellIndex = Int(value);
      else if (IEquals(key, "MoveLevelID"))
        out->MoveLevelID = Int(value);
    }
    return out;
  }

  Ref<BubbleConfig> Bubble(const Json& v) {
    if (v.is_null()) return nullptr;
    if (!v.is_object()) Expected("an object", v);
    auto out = std::make_shared<BubbleConfig>();
    for (const auto& [key, value] : v.items()) {
      Scope s(*this, key);
      if (IEquals(key, "Owner"))
        out->Owner = Int(value);
      else if (IEquals(key, "ID"))
        out->ID = Int(value);
    }
    return out;
  }

  Ref<CellOffset> Offset(const Json& v) {
    if (v.is_null()) return nullptr;
    if (!v.is_object()) Expected("an object", v);
    // Members left out keep (0.5, 0.5) for Offset and (1, 1) for Scale.
    auto out = std::make_shared<CellOffset>();
    for (const auto& [key, value] : v.items()) {
      Scope s(*this, key);
      if (IEquals(key, "Offset"))
        out->Offset = Vector(value);
      else if (IEquals(key, "Scale"))
        out->Scale = Vector(value);
    }
    return out;
  }

  TriggerConfigList Triggers(const Json& v) {
    return List<Ref<TriggerConfig>>(v, [this](const Json& e) { return Trigger(e); });
  }

  Ref<CellConfig> Cell(const Json& v) {
    if (v.is_null()) return nullptr;
    if (!v.is_object()) Expected("an object", v);
    auto out = std::make_shared<CellConfig>();
    for (const auto& [key, value] : v.items()) {
      Scope s(*this, key);
      if (IEquals(key, "CellIndexs")) {
        out->CellIndexs = List<int32_t>(value, [this](const Json& e) { return Int(e); });
      } else if (IEquals(key, "CellIndexRanges")) {
        // A range may itself be null, but the numbers inside it may not.
        out->CellIndexRanges = List<ListRef<int32_t>>(value, [this](const Json& e) {
          return List<int32_t>(e, [this](const Json& n) { return Int(n); });
        });
      } else if (IEquals(key, "Content")) {
        out->Content = Dict<int32_t>(value, [this](const Json& e) { return Int(e); });
      } else if (IEquals(key, "ContentFlip")) {
        out->ContentFlip = Dict<bool>(value, [this](const Json& e) { return Bool(e); });
      } else if (IEquals(key, "ContentOffset")) {
        out->ContentOffset = Dict<Ref<CellOffset>>(value, [this](const Json& e) { return Offset(e); });
      } else if (IEquals(key, "TriggerList")) {
        out->TriggerList = Triggers(value);
      } else if (IEquals(key, "Portal")) {
        out->Portal = Portal(value);
      } else if (IEquals(key, "Bubble")) {
        out->Bubble = Bubble(value);
      } else if (IEquals(key, "PassType")) {
        // Any 32-bit number is kept, named in the enum or not; the enum's fixed int32_t type makes
        // such a cast well defined.
        out->PassType = static_cast<EditorCellPassType>(Int(value));
      }
    }
    return out;
  }

  Ref<MapConfig> Map(const Json& v) {
    // Reached for a null entry of a map collection; MapConfigFromJson turns a null document away
    // earlier.
    if (v.is_null()) return nullptr;
    if (!v.is_object()) Expected("an object", v);
    auto out = std::make_shared<MapConfig>();
    for (const auto& [key, value] : v.items()) {
      Scope s(*this, key);
      if (IEquals(key, "Name"))
        out->Name = String(value);
      else if (IEquals(key, "Origin"))
        out->Origin = Vector(value);
      else if (IEquals(key, "Angle"))
        out->Angle = Float(value);
      else if (IEquals(key, "RotationEuler"))
        out->RotationEuler = Float(value);
      else if (IEquals(key, "CellSize"))
        out->CellSize = Float(value);
      else if (IEquals(key, "SizeX"))
        out->SizeX = Int(value);
      else if (IEquals(key, "SizeY"))
        out->SizeY = Int(value);
      else if (IEquals(key, "GlobalTriggerList"))
        out->GlobalTriggerList = Triggers(value);
      else if (IEquals(key, "CellList"))
        out->CellList = List<Ref<CellConfig>>(value, [this](const Json& e) { return Cell(e); });
    }
    return out;
  }

 private:
  std::string path_;
};

// Builds the document without the ordered map's key search, which is linear
// per member (quadratic for a hostile object with many members). Members are
// kept in file order, duplicates included; the reader assigns them in order,
// so the last of two equal members wins as with a map. An open object
// gathers its members in a list of movable pairs and hands them over once,
// at its end: the map's own pairs have a const key, so a growing map would
// copy (deeply) every member already in it.
class DomBuilder {
 public:
  explicit DomBuilder(Json& root) : root_(root) {}

  bool null() { return Put(Json(nullptr)); }
  bool boolean(bool v) { return Put(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return Put(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return Put(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string&) { return Put(Json(v)); }
  bool string(std::string& v) { return Put(Json(std::move(v))); }
  bool binary(Json::binary_t& v) { return Put(Json::binary(std::move(v))); }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  // Elements already went straight into the array, so closing it only leaves the frame.
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool end_object() {
    Frame& f = stack_.back();
    // The placed object is still empty here. Seen as its base vector, it takes members by plain
    // append, with no key search; reserving the exact count keeps the const-keyed pairs from being
    // copied by growth.
    auto& members =
        static_cast<std::vector<std::pair<const std::string, Json>>&>(f.value->get_ref<Json::object_t&>());
    members.reserve(f.members.size());
    for (auto& [k, v] : f.members) members.emplace_back(std::move(k), std::move(v));
    stack_.pop_back();
    return true;
  }
  bool key(std::string& k) {
    // Held until the member's value is placed; Open uses it up before an inner object reports
    // keys, so nesting needs just this one slot.
    key_ = std::move(k);
    return true;
  }
  // Throwing here ends the parse at once, so Parse need not look at the result of sax_parse; the
  // library's text gives the position.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    throw MapFormatError(std::string("map file: not valid JSON: ") + e.what());
  }

 private:
  struct Frame {
    // Points into the parent's array or member list, or at the root. That storage does not grow
    // while this frame is open, as new values go to the innermost frame, and a growing stack moves
    // the frames' lists without moving their elements.
    Json* value;
    std::vector<std::pair<std::string, Json>> members;  // objects only
  };

  bool Open(Json v) {
    Json* at = Place(std::move(v));
    stack_.push_back(Frame{at, {}});
    return true;
  }
  bool Put(Json v) {
    Place(std::move(v));
    return true;
  }
  // Places a value in the open container (or as the root); answers where.
  Json* Place(Json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& top = stack_.back();
    if (top.value->is_array()) {
      top.value->push_back(std::move(v));
      return &top.value->back();
    }
    top.members.emplace_back(std::move(key_), std::move(v));
    return &top.members.back().second;
  }

  Json& root_;
  std::vector<Frame> stack_;
  std::string key_;
};

Json Parse(std::string_view text) {
  // Drops a UTF-8 byte order mark by narrowing the view; the caller's text is not changed.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
    text.remove_prefix(3);
  Json doc;
  DomBuilder builder(doc);
  try {
    Json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const Json::exception& e) {
    throw MapFormatError(std::string("map file: not valid JSON: ") + e.what());
  }
  return doc;
}

}  // namespace

Ref<MapConfig> MapConfigFromJson(const nlohmann::ordered_json& doc) {
  Reader reader;
  // Map would answer null for a null document; refusing it here means the result is not null.
  if (!doc.is_object()) reader.Expected("a map object", doc);
  return reader.Map(doc);
}

// The records own copies of their strings, so neither the text nor the document has to outlive the
// call.
Ref<MapConfig> ReadMapConfig(std::string_view text) { return MapConfigFromJson(Parse(text)); }

Ref<MapCollectionConfig> ReadMapCollectionConfig(std::string_view text) {
  Json doc = Parse(text);
  Reader reader;
  if (!doc.is_object()) reader.Expected("a map collection object", doc);
  auto out = std::make_shared<MapCollectionConfig>();
  for (const auto& [key, value] : doc.items()) {
    // Other members are ignored. If this one appears more than once, the last replaces the earlier
    // ones.
    if (!IEquals(key, "MapCollection")) continue;
    Reader::Scope s(reader, key);
    if (value.is_null()) {
      out->MapCollection = nullptr;
      continue;
    }
    if (!value.is_object()) reader.Expected("an object", value);
    auto maps = std::make_shared<OrderedDict<std::string, Ref<MapConfig>>>();
    for (const auto& [name, map] : value.items()) {
      Reader::Scope m(reader, name);
      // A null map is stored as a null entry under its name, and a repeated name keeps its first
      // place with the last map.
      maps->Set(name, reader.Map(map));
    }
    out->MapCollection = maps;
  }
  return out;
}

}  // namespace GameConfig
