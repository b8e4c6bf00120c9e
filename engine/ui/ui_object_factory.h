// Where the toolkit makes its objects. The game installs its loader class
// (SetLoaderExtension) and its component classes by item URL
// (SetPackageItemExtension): when a package item of that URL is built,
// the toolkit makes the object with the creator, builds its children,
// controllers and transitions from the description, and then calls its
// ConstructFromXML hook.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine::ui {

class GObject;
class GComponent;
class GLoader;
class PackageItem;

class UIObjectFactory {
 public:
  using LoaderCreator = std::function<std::shared_ptr<GLoader>()>;
  using GComponentCreator = std::function<std::shared_ptr<GComponent>()>;

  static void SetLoaderExtension(LoaderCreator creator);
  /// A loader of the installed class (GLoader without one).
  static std::shared_ptr<GLoader> NewLoader();

  /// Registers the class built for the item of `url` ("ui://" + package id
  /// + item id, or "ui://" + package name + "/" + item name, which is
  /// resolved when the package is known). A later registration replaces an
  /// earlier one; an empty creator removes it.
  static void SetPackageItemExtension(const std::string& url, GComponentCreator creator);
  /// Whether a class is registered for the item (tests).
  static bool HasPackageItemExtension(const std::string& url);
  /// Makes the object for `item`, of the registered class or of the
  /// toolkit's own class for the item's type; nothing is built yet.
  static std::shared_ptr<GObject> NewObject(const std::shared_ptr<PackageItem>& item);
  /// Makes the toolkit's object for a child type of a description
  /// ("component", "button", "text", ...); null for an unknown type.
  static std::shared_ptr<GObject> NewObject(const std::string& type);
  /// Forgets every extension (tests; Application::Reset does it).
  static void Clear();
};

}  // namespace engine::ui
