// UI packages: the components of a screen, described in our own JSON
// (".uipkg.json", typed "UIPackage" by tools/packer/pack.py), added from
// the built-in resources or through a resource-loader delegate, and built
// into objects by package and item name or by item URL.
//
// How a game class plugs in: UIObjectFactory::SetPackageItemExtension(
// UIPackage::GetItemURL("GameStart", "R5VView"), [] { return
// std::make_shared<MyView>(); }) before the item is built; MyView derives
// from GComponent (GButton for a button item) and overrides
// ConstructFromXML, which runs with the children already built.
//
// The description format (all keys but "id", "name", "items" optional):
//
//   {"id": "gs7k2p",                  package id: the URLs' first part
//    "name": "GameStart",             package name
//    "items": [                       the package's items
//      {"id": "r5v0", "name": "R5VView", "type": "component",
//       "width": 750, "height": 1650,
//       "children": [ CHILD, ... ],   in display order
//       "controllers": [{"name": "c1", "pages": ["up", "down"], "selected": 0}],
//                                     a page is a name or {"name": ..., "id": ...}
//       "transitions": [{"name": "t0", "duration": 1.5}],
//       "sound": "ui://...",          button items: the click sound's URL
//       "volume": 1.0},               button items: its volume scale
//      {"id": "snd0", "name": "click", "type": "sound", "file": "snd0.wav"},
//      {"id": "img0", "name": "bg", "type": "image", "width": 4, "height": 4}]}
//
//   Item types: "component", "button", "progressbar" (buildable), "sound",
//   "image" (resources).
//
//   CHILD: {"name": "BtnY", "type": TYPE, "x": 0, "y": 0, "width": 100,
//           "height": 40, "visible": true, "alpha": 1,
//           "src": "itemId",          component-like children: the item to
//                                     build (of this package; "ui://..." for
//                                     another one), else built inline from
//                                     the child's own "children",
//                                     "controllers", "transitions"
//           "text": "...",            text, richtext: the text
//           "format": {"size": 24, "font": "", "color": [r,g,b,a], "align":
//                      "left"|"center"|"right", "bold": false, ...,
//                      "multiLineForceAlignEnabled": true,
//                      "multiLineForceAlign": "center"},
//           "title": "OK",            button: its title
//           "sound": "ui://...",      button: the click sound (else the item's)
//           "min": 0, "max": 100, "value": 0,   progressbar
//           "titleType": "percent"|"valueAndMax"|"value"|"max",
//           "members": ["a", "b"],    group: its members, children named so
//           "url": "...",             loader, image: the content's URL
//           "relations": [{"target": "" (the parent) | sibling name,
//                          "type": "width"|"height"|"size"}]}
//   TYPE: "component", "button", "progressbar", "text", "richtext",
//   "image", "graph", "loader", "group".
//
// Sounds: a sound item's file is asked of the package's resource loader as
// name = package name + "_" + the file's base name, extension = the file's
// extension (with its dot), type "AudioClip", when a button first needs it
// (a clip that is not there yet is asked for again at the next click). The
// description itself is asked for as name = asset path + "_fui",
// extension ".uipkg.json", type "TextAsset"; from the built-in resources it
// is the file asset path + "_fui.uipkg.json".
//
// Bad input: a missing or malformed description is logged with the
// reason and the package is not added (null); a child of an unknown type or
// a "src" that names no item is logged and left out; nesting past a bound
// (component in component, JSON depth) is refused. Nothing here throws.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset.h"
#include "engine/ui/gloader.h"

namespace engine::ui {

class UIPackage;

enum class PackageItemType : int {
  Component = 0,
  Button = 1,
  ProgressBar = 2,
  Sound = 3,
  Image = 4,
  Misc = 5
};

/// One item of a package: its description and, for a sound, the clip once
/// the resource loader has given it.
class PackageItem : public RefObject {
 public:
  std::weak_ptr<UIPackage> owner;
  std::string id;
  std::string name;
  PackageItemType type = PackageItemType::Misc;
  std::string file;  // sound and image items: the file in the package's folder
  float width = 0, height = 0;
  nlohmann::json desc;  // the item's whole description
  std::shared_ptr<engine::AudioClip> audioClip;
  /// "ui://" + package id + item id.
  std::string url() const;
  std::shared_ptr<UIPackage> package() const { return owner.lock(); }
};

class UIPackage : public RefObject {
 public:
  /* THE REGISTRY OF ADDED PACKAGES */

  /// Adds the package from the built-in resources (the file assetPath +
  /// "_fui.uipkg.json"); answers the package already added under that
  /// name or id, or null after a logged failure.
  static std::shared_ptr<UIPackage> AddPackage(const std::string& assetPath);
  /// Adds the package whose description `loadFunc` gives; the package keeps
  /// the delegate for its sounds.
  static std::shared_ptr<UIPackage> AddPackage(const std::string& assetPath, LoadResource loadFunc);
  /// Adds a package from its description text (tests, tools).
  static std::shared_ptr<UIPackage> AddPackageFromText(const std::string& text, const std::string& assetPath,
                                                       LoadResource loadFunc = nullptr);
  static std::shared_ptr<UIPackage> GetById(const std::string& id);
  static std::shared_ptr<UIPackage> GetByName(const std::string& name);
  /// Removes the package of that name or id (its built objects stay).
  static void RemovePackage(const std::string& nameOrId);
  static void RemoveAllPackages();
  static std::vector<std::shared_ptr<UIPackage>> GetPackages();

  /* OBJECTS AND URLS */

  /// Builds the item `resName` of the package `pkgName`; null after a
  /// logged failure (no such package or item, not a buildable item).
  static std::shared_ptr<GObject> CreateObject(const std::string& pkgName, const std::string& resName);
  static std::shared_ptr<GObject> CreateObjectFromURL(const std::string& url);
  /// "ui://" + package id + item id, or "" when either is unknown.
  static std::string GetItemURL(const std::string& pkgName, const std::string& resName);
  /// The item of "ui://" + package id + item id (or "ui://" + package name
  /// + "/" + item name), or null.
  static std::shared_ptr<PackageItem> GetItemByURL(const std::string& url);
  /// The id form of a URL given by name; the URL itself otherwise.
  static std::string NormalizeURL(const std::string& url);

  /* ONE PACKAGE */

  const std::string& id() const { return id_; }
  const std::string& name() const { return name_; }
  const std::string& assetPath() const { return asset_path_; }
  std::shared_ptr<PackageItem> GetItem(const std::string& itemId) const;
  std::shared_ptr<PackageItem> GetItemByName(const std::string& resName) const;
  const std::vector<std::shared_ptr<PackageItem>>& items() const { return items_; }
  /// Builds an item of this package; null after a logged failure.
  std::shared_ptr<GObject> CreateObject(const std::string& resName);
  /// The clip of a sound item through the resource loader, kept once
  /// given; null (and asked again next time) while it is not there.
  std::shared_ptr<engine::AudioClip> GetSound(const std::shared_ptr<PackageItem>& item);
  const LoadResource& resourceLoader() const { return load_func_; }

 private:
  static std::shared_ptr<UIPackage> Parse(const std::string& text, const std::string& assetPath,
                                          LoadResource loadFunc, std::string& error);
  std::string id_, name_, asset_path_;
  LoadResource load_func_;
  std::vector<std::shared_ptr<PackageItem>> items_;
};

/// Builds the object of `item`: the registered class (or the toolkit's),
/// its children, controllers, transitions and groups, then ConstructFromXML.
/// Null after a logged failure.
std::shared_ptr<GObject> BuildPackageItem(const std::shared_ptr<PackageItem>& item);

/// The asset kind "UIPackage": the description's bytes, readable as a text
/// asset (a package description may be loaded as one).
class UIPackageAsset : public engine::TextAsset {
 public:
  static constexpr const char* kTypeName = "UIPackage";
  using TextAsset::TextAsset;
  const char* TypeName() const override { return kTypeName; }
};

}  // namespace engine::ui
