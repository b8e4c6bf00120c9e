// The package registry (by id and by name), the description parser and the
// builder. A package's description is checked whole when it is added (its
// id, name and items); children are checked as they are built, where a bad
// one is logged and left out. Building follows "src" links between items;
// a bound on that depth stops a package whose items contain each other.
#include "engine/ui/uipackage.h"

#include <algorithm>

#include "engine/assets/builtin.h"
#include "engine/core/json_nesting.h"
#include "engine/core/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui_object_factory.h"
#include "engine/ui/ui_private.h"

namespace engine::ui {

namespace {

// The outermost item is at depth 0 and both linked items and inline components add one, so depth
// 32 is still built and 33 is left out.
constexpr int kMaxBuildDepth = 32;
// Objects one build may make: items that hold themselves twice would
// otherwise double at every level below the depth bound.
constexpr int kMaxBuildObjects = 20000;
// These four belong to the outermost running build. BuildPackageItem sets them up when no other
// build is running, and nested builds share what is left.
int g_build_budget = 0;
int g_builds_running = 0;
bool g_budget_logged = false;
bool g_depth_logged = false;

// Logged once a build: a hostile package would log once per object.
void LogTooDeep(const std::string& what) {
  if (!g_depth_logged)
    engine::LogError("UI package: " + what + " nested too deep; the deeper ones are left out");
  g_depth_logged = true;
}

// Takes one object from the running build's budget. It is charged before the child is looked up,
// so a child later left out as bad counts too.
bool TakeFromBudget() {
  if (g_build_budget > 0) {
    --g_build_budget;
    return true;
  }
  if (!g_budget_logged)
    engine::LogError("UI package: more than 20000 objects in one build; the rest is left out");
  g_budget_logged = true;
  return false;
}
// For the asset path "Main" the built-in description is "Main_fui.uipkg.json"; a resource loader
// gets "Main_fui" and ".uipkg.json" as separate arguments.
constexpr const char* kDescriptionSuffix = "_fui";
constexpr const char* kDescriptionExtension = ".uipkg.json";

// Kept in the order of adding, which the lookups rely on: the first match is returned.
std::vector<std::shared_ptr<UIPackage>>& Packages() {
  static std::vector<std::shared_ptr<UIPackage>> p;
  return p;
}

// A missing key and a value of another type both read as "", so callers test only for emptiness.
std::string Str(const nlohmann::json& d, const char* key) {
  auto it = d.find(key);
  return it != d.end() && it->is_string() ? it->get<std::string>() : "";
}

// Reads 0 for a missing or non-numeric value; a number too large for a float is clamped rather
// than refused.
float Num(const nlohmann::json& d, const char* key) {
  auto it = d.find(key);
  return it != d.end() && it->is_number() ? detail::ToFloat(it->get<double>()) : 0.f;
}

// An unknown type does not fail the package: the item becomes Misc, can still be looked up, but is
// refused when something tries to build it.
PackageItemType ItemType(const std::string& t) {
  if (t == "component") return PackageItemType::Component;
  if (t == "button") return PackageItemType::Button;
  if (t == "progressbar") return PackageItemType::ProgressBar;
  if (t == "sound") return PackageItemType::Sound;
  if (t == "image") return PackageItemType::Image;
  return PackageItemType::Misc;
}

// Must agree with the cases of UIObjectFactory::NewObject for items: a new buildable type has to
// be added in both places.
bool Buildable(PackageItemType t) {
  return t == PackageItemType::Component || t == PackageItemType::Button ||
         t == PackageItemType::ProgressBar || t == PackageItemType::Image;
}

// Matches the key against ids and names alike, so a package can be found by either one.
std::shared_ptr<UIPackage> Existing(const std::string& key) {
  for (auto& p : Packages())
    if (p->id() == key || p->name() == key) return p;
  return nullptr;
}

// Declared ahead because BuildItem and BuildContent call each other, one level deeper for each
// "src" link.
std::shared_ptr<GObject> BuildItem(const std::shared_ptr<PackageItem>& item, int depth);

// Children, controllers, transitions, groups and relations of one
// component from `desc` (an item's or an inline child's description).
void BuildContent(GComponent& com, const nlohmann::json& desc, const std::shared_ptr<UIPackage>& pkg,
                  int depth) {
  if (auto it = desc.find("controllers"); it != desc.end() && it->is_array()) {
    for (auto& c : *it) {
      if (!c.is_object()) continue;
      auto ctl = std::make_shared<Controller>();
      ctl->name = Str(c, "name");
      if (auto pages = c.find("pages"); pages != c.end() && pages->is_array())
        for (auto& p : *pages) {
          if (p.is_string())
            ctl->AddPage(p.get<std::string>());
          else if (p.is_object())
            ctl->AddPage(Str(p, "name"), Str(p, "id"));
        }
      // The pages must be in place before this, as the index is checked against their count: with
      // three pages 2 is selected and 3 is ignored. The comparison is made in 64 bits, so a huge
      // number is not cut down to a valid index first.
      if (auto s = c.find("selected"); s != c.end() && s->is_number_integer() && ctl->pageCount() > 0) {
        auto v = s->get<int64_t>();
        if (v >= 0 && v < ctl->pageCount()) ctl->SetSelectedIndex(static_cast<int>(v));
      }
      com.AddController(ctl);
    }
  }
  if (auto it = desc.find("children"); it != desc.end() && it->is_array()) {
    for (auto& c : *it) {
      if (!c.is_object()) continue;
      // An empty budget ends this child list only; the groups, relations and transitions of what
      // was made are still set up.
      if (!TakeFromBudget()) break;
      std::string type = Str(c, "type");
      std::string src = Str(c, "src");
      std::shared_ptr<GObject> child;
      // A non-empty "src" decides alone what is built; "type" matters only without it.
      if (!src.empty()) {
        std::shared_ptr<PackageItem> item =
            src.rfind("ui://", 0) == 0 ? UIPackage::GetItemByURL(src) : (pkg ? pkg->GetItem(src) : nullptr);
        if (!item || !Buildable(item->type)) {
          engine::LogError("UI package " + (pkg ? pkg->name() : std::string()) + ": child \"" +
                           Str(c, "name") + "\" names no buildable item \"" + src + "\"");
          continue;
        }
        // The linked item is finished here, its ConstructFromXML hook included, before this
        // child's own description is applied to it below.
        child = BuildItem(item, depth + 1);
      } else {
        child = UIObjectFactory::NewObject(type);
        if (!child) {
          engine::LogError("UI package " + (pkg ? pkg->name() : std::string()) + ": child \"" +
                           Str(c, "name") + "\" has an unknown type \"" + type + "\"");
          continue;
        }
        // An inline component carries its own children in the same description, and bare "src" ids
        // in them still refer to this package.
        if (auto* sub = dynamic_cast<GComponent*>(child.get())) {
          if (depth + 1 > kMaxBuildDepth) {
            LogTooDeep("components");
            continue;
          }
          BuildContent(*sub, c, pkg, depth + 1);
        }
      }
      // BuildItem has already logged why it returned null, so the child is dropped without a
      // further message.
      if (!child) continue;
      child->SetupFromDescription(c);
      com.AddChild(child);
    }
    // Groups and relations name siblings, so they come once all are there.
    for (auto& c : *it) {
      // Looked up by name and not by position, because children left out above make the positions
      // in the description and in the component differ.
      if (!c.is_object()) continue;
      auto child = com.GetChild(Str(c, "name"));
      if (!child) continue;
      if (auto members = c.find("members"); members != c.end() && members->is_array())
        if (auto group = std::dynamic_pointer_cast<GGroup>(child))
          for (auto& m : *members)
            if (m.is_string())
              if (auto member = com.GetChild(m.get<std::string>())) group->AddMember(member);
      if (auto rels = c.find("relations"); rels != c.end() && rels->is_array())
        for (auto& r : *rels) {
          if (!r.is_object()) continue;
          std::string target = Str(r, "target"), type = Str(r, "type");
          // An absent or empty target means the component itself, so a child can follow its
          // parent's size. A name that matches no child drops just this relation.
          std::shared_ptr<GObject> t = target.empty()
                                           ? std::static_pointer_cast<GObject>(com.shared_from_this())
                                           : com.GetChild(target);
          if (!t) continue;
          if (type == "width") child->AddRelation(t, RelationType::Width);
          if (type == "height") child->AddRelation(t, RelationType::Height);
          if (type == "size") child->AddRelation(t, RelationType::Size);
        }
    }
  }
  if (auto it = desc.find("transitions"); it != desc.end() && it->is_array()) {
    for (auto& t : *it) {
      if (!t.is_object()) continue;
      auto tr = std::make_shared<Transition>();
      tr->name = Str(t, "name");
      float d = Num(t, "duration");
      tr->duration = std::isfinite(d) && d > 0 ? d : 0;
      com.AddTransition(tr);
    }
  }
}

// Makes one item's object in a fixed order: class, item link, name and size, then content, the
// item's own settings and finally the hook. Returns null when the item is nested too deep or no
// object can be made.
std::shared_ptr<GObject> BuildItem(const std::shared_ptr<PackageItem>& item, int depth) {
  if (depth > kMaxBuildDepth) {
    LogTooDeep("items at \"" + item->name + "\"");
    return nullptr;
  }
  auto obj = UIObjectFactory::NewObject(item);
  if (!obj) {
    engine::LogError("UI package: item \"" + item->name + "\" cannot be built");
    return nullptr;
  }
  obj->SetPackageItem(item);
  obj->name = item->name;
  // Set before the content, so relations to this component are made while it already has its
  // design size.
  obj->SetSize(item->width, item->height);
  auto com = std::dynamic_pointer_cast<GComponent>(obj);
  // Uses the item's own package, not the caller's, so bare "src" ids resolve correctly for an item
  // linked from another package.
  if (com) BuildContent(*com, item->desc, item->package(), depth);
  obj->SetupFromDescription(item->desc);
  // Comes last because game code in the hook may look up children, controllers and transitions,
  // which all have to exist by then.
  if (com) com->ConstructFromXML(item->desc);
  return obj;
}

}  // namespace

std::string PackageItem::url() const {
  auto pkg = package();
  return pkg ? "ui://" + pkg->id() + id : "";
}

/* REGISTRY */

std::shared_ptr<UIPackage> UIPackage::AddPackage(const std::string& assetPath) {
  // The path itself is tried as an id or name first, so a repeated call with such a path returns
  // the known package without loading anything.
  if (auto p = Existing(assetPath)) return p;
  auto text = engine::BuiltinResources::LoadText(assetPath + kDescriptionSuffix + kDescriptionExtension);
  if (!text) {
    engine::LogError("UI package " + assetPath + ": no built-in description " + assetPath +
                     kDescriptionSuffix + kDescriptionExtension);
    return nullptr;
  }
  return AddPackageFromText(*text, assetPath);
}

std::shared_ptr<UIPackage> UIPackage::AddPackage(const std::string& assetPath, LoadResource loadFunc) {
  if (auto p = Existing(assetPath)) return p;
  if (!loadFunc) return AddPackage(assetPath);
  std::shared_ptr<engine::Asset> asset;
  // The loader is the game's code and may throw; a standard exception is logged and turned into
  // null, and nothing is registered.
  try {
    DestroyMethod dm = DestroyMethod::None;
    asset = loadFunc(assetPath + kDescriptionSuffix, kDescriptionExtension, "TextAsset", dm);
  } catch (const std::exception& e) {
    engine::LogError("UI package " + assetPath + ": the resource loader failed: " + e.what());
    return nullptr;
  }
  std::string text;
  if (auto t = std::dynamic_pointer_cast<engine::TextAsset>(asset)) {
    text = std::string(t->text());
  } else if (auto j = std::dynamic_pointer_cast<engine::JsonAsset>(asset)) {
    // Written back to text so that both asset kinds pass through the same nesting check and
    // parser.
    text = j->json().dump();
  } else {
    engine::LogError("UI package " + assetPath + ": no description from the resource loader");
    return nullptr;
  }
  // The package keeps the loader, since GetSound needs it later to fetch clips.
  return AddPackageFromText(text, assetPath, std::move(loadFunc));
}

std::shared_ptr<UIPackage> UIPackage::AddPackageFromText(const std::string& text,
                                                         const std::string& assetPath,
                                                         LoadResource loadFunc) {
  detail::EnsureModule();
  std::string error;
  auto pkg = Parse(text, assetPath, std::move(loadFunc), error);
  if (!pkg) {
    engine::LogError("UI package " + assetPath + ": " + error);
    return nullptr;
  }
  // The real id and name are known only after parsing and may differ from the path, as with path
  // "ui/Main" and name "Main". A package already registered under either wins, and the one just
  // parsed is dropped.
  if (auto p = Existing(pkg->id())) return p;
  if (auto p = Existing(pkg->name())) return p;
  Packages().push_back(pkg);
  return pkg;
}

std::shared_ptr<UIPackage> UIPackage::Parse(const std::string& text, const std::string& assetPath,
                                            LoadResource loadFunc, std::string& error) {
  // Runs before the parser, so text that is nested too deeply is refused without being parsed.
  if (error = engine::JsonNestingError(text); !error.empty()) return nullptr;
  // The last argument turns exceptions off; malformed text gives a discarded value, which the next
  // line tests.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "the description is not a JSON object";
    return nullptr;
  }
  auto pkg = std::make_shared<UIPackage>();
  pkg->id_ = Str(j, "id");
  pkg->name_ = Str(j, "name");
  pkg->asset_path_ = assetPath;
  pkg->load_func_ = std::move(loadFunc);
  if (pkg->id_.empty() || pkg->name_.empty()) {
    error = "the description lacks its id or name";
    return nullptr;
  }
  if (pkg->id_.find('/') != std::string::npos || pkg->name_.find('/') != std::string::npos) {
    error = "a package id or name may not hold \"/\"";
    return nullptr;
  }
  auto items = j.find("items");
  if (items == j.end() || !items->is_array()) {
    error = "the description has no items";
    return nullptr;
  }
  // One bad item refuses the whole package. Nothing has to be undone, as the package is registered
  // only after Parse succeeds.
  for (auto& d : *items) {
    if (!d.is_object() || Str(d, "id").empty()) {
      error = "an item lacks its id";
      return nullptr;
    }
    auto item = std::make_shared<PackageItem>();
    item->owner = pkg;
    item->id = Str(d, "id");
    item->name = Str(d, "name");
    item->type = ItemType(Str(d, "type"));
    item->file = Str(d, "file");
    item->width = detail::SafeSize(Num(d, "width"));
    item->height = detail::SafeSize(Num(d, "height"));
    // Each item keeps its own copy of the description, which is read again for every object built
    // from it.
    item->desc = d;
    // Checked before the item is appended, so it cannot match itself. Names may repeat, in which
    // case GetItemByName returns the first.
    if (pkg->GetItem(item->id)) {
      error = "two items have the id " + item->id;
      return nullptr;
    }
    pkg->items_.push_back(std::move(item));
  }
  return pkg;
}

std::shared_ptr<UIPackage> UIPackage::GetById(const std::string& id) {
  for (auto& p : Packages())
    if (p->id() == id) return p;
  return nullptr;
}

std::shared_ptr<UIPackage> UIPackage::GetByName(const std::string& pkg_name) {
  for (auto& p : Packages())
    if (p->name() == pkg_name) return p;
  return nullptr;
}

// Drops the registry's reference only: a package held elsewhere lives on but is no longer found by
// id, name or URL.
void UIPackage::RemovePackage(const std::string& nameOrId) {
  auto& v = Packages();
  v.erase(std::remove_if(v.begin(), v.end(),
                         [&](const auto& p) { return p->id() == nameOrId || p->name() == nameOrId; }),
          v.end());
}

void UIPackage::RemoveAllPackages() { Packages().clear(); }

// Returns a copy of the list, so a caller can add or remove packages while going through it.
std::vector<std::shared_ptr<UIPackage>> UIPackage::GetPackages() { return Packages(); }

/* OBJECTS AND URLS */

std::shared_ptr<GObject> UIPackage::CreateObject(const std::string& pkgName, const std::string& resName) {
  auto pkg = GetByName(pkgName);
  if (!pkg) {
    engine::LogError("UI package " + pkgName + " is not added");
    return nullptr;
  }
  return pkg->CreateObject(resName);
}

std::shared_ptr<GObject> UIPackage::CreateObjectFromURL(const std::string& url) {
  auto item = GetItemByURL(url);
  if (!item) {
    engine::LogError("UI package: no item " + url);
    return nullptr;
  }
  return BuildPackageItem(item);
}

std::string UIPackage::GetItemURL(const std::string& pkgName, const std::string& resName) {
  auto pkg = GetByName(pkgName);
  if (!pkg) return "";
  auto item = pkg->GetItemByName(resName);
  return item ? item->url() : "";
}

std::shared_ptr<PackageItem> UIPackage::GetItemByURL(const std::string& url) {
  if (url.rfind("ui://", 0) != 0) return nullptr;
  std::string rest = url.substr(5);
  if (auto slash = rest.find('/'); slash != std::string::npos) {
    auto pkg = GetByName(rest.substr(0, slash));
    return pkg ? pkg->GetItemByName(rest.substr(slash + 1)) : nullptr;
  }
  // Package id and item id are joined; the longest package id that leaves
  // a known item wins.
  std::shared_ptr<PackageItem> best;
  size_t best_len = 0;
  for (auto& p : Packages()) {
    const std::string& id = p->id();
    if (id.size() < rest.size() && rest.compare(0, id.size(), id) == 0 && id.size() > best_len)
      if (auto item = p->GetItem(rest.substr(id.size()))) {
        best = item;
        best_len = id.size();
      }
  }
  return best;
}

std::string UIPackage::NormalizeURL(const std::string& url) {
  if (url.rfind("ui://", 0) != 0 || url.find('/', 5) == std::string::npos) return url;
  auto item = GetItemByURL(url);
  return item ? item->url() : url;
}

/* ONE PACKAGE */

std::shared_ptr<PackageItem> UIPackage::GetItem(const std::string& itemId) const {
  for (auto& i : items_)
    if (i->id == itemId) return i;
  return nullptr;
}

std::shared_ptr<PackageItem> UIPackage::GetItemByName(const std::string& resName) const {
  for (auto& i : items_)
    if (i->name == resName) return i;
  return nullptr;
}

std::shared_ptr<GObject> UIPackage::CreateObject(const std::string& resName) {
  auto item = GetItemByName(resName);
  if (!item) {
    engine::LogError("UI package " + name_ + ": no item " + resName);
    return nullptr;
  }
  return BuildPackageItem(item);
}

std::shared_ptr<engine::AudioClip> UIPackage::GetSound(const std::shared_ptr<PackageItem>& item) {
  if (!item || item->type != PackageItemType::Sound) return nullptr;
  // A loaded clip is kept on the item, so the loader is not asked again; after a failure the clip
  // stays null and the next call retries.
  if (item->audioClip) return item->audioClip;
  if (!load_func_) return nullptr;
  std::string file = item->file.empty() ? item->id : item->file;
  // Splits at the last dot, which stays with the extension: in package "Main", "click.v2.ogg" is
  // requested as "Main_click.v2" with ".ogg". Without a dot the extension is empty.
  size_t dot = file.rfind('.');
  std::string base = dot == std::string::npos ? file : file.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : file.substr(dot);
  try {
    DestroyMethod dm = DestroyMethod::None;
    item->audioClip =
        std::dynamic_pointer_cast<engine::AudioClip>(load_func_(name_ + "_" + base, ext, "AudioClip", dm));
  } catch (const std::exception& e) {
    engine::LogError("UI package " + name_ + ": the resource loader failed for " + base + ext + ": " +
                     e.what());
  }
  return item->audioClip;
}

// The entry for every outside request to build an item; it checks the type and sets up the shared
// limits before BuildItem starts at depth 0.
std::shared_ptr<GObject> BuildPackageItem(const std::shared_ptr<PackageItem>& item) {
  if (!item) return nullptr;
  if (!Buildable(item->type)) {
    engine::LogError("UI package: item \"" + item->name + "\" is not a component");
    return nullptr;
  }
  // The budget is one build's, hooks that build other items included.
  if (g_builds_running++ == 0) {
    // Refilled by the outermost build alone. A ConstructFromXML hook that creates another item
    // gets here with the count above zero and draws on the remaining budget.
    g_build_budget = kMaxBuildObjects;
    g_budget_logged = false;
    g_depth_logged = false;
  }
  auto obj = BuildItem(item, 0);
  --g_builds_running;
  return obj;
}

}  // namespace engine::ui
