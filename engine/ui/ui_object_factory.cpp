/*
 * Chooses the C++ class for a package item or a described child. One loader creator and a map of
 * component creators by URL hold the game's classes, and these are asked before the toolkit's own.
 * Both setters call EnsureModule first, so the toolkit's reset is registered before any game
 * creator is stored.
 */
#include "engine/ui/ui_object_factory.h"

#include <map>

#include "engine/ui/controls.h"
#include "engine/ui/gloader.h"
#include "engine/ui/ui_private.h"
#include "engine/ui/uipackage.h"

namespace engine::ui {

namespace {
UIObjectFactory::LoaderCreator& Creator() {
  static UIObjectFactory::LoaderCreator c;
  return c;
}
std::map<std::string, UIObjectFactory::GComponentCreator>& Extensions() {
  static std::map<std::string, UIObjectFactory::GComponentCreator> e;
  return e;
}
}  // namespace

void UIObjectFactory::SetLoaderExtension(LoaderCreator creator) {
  detail::EnsureModule();
  Creator() = std::move(creator);
}

std::shared_ptr<GLoader> UIObjectFactory::NewLoader() {
  // A creator that returns null is no error: the plain GLoader is made instead.
  if (Creator())
    if (auto l = Creator()()) return l;
  return std::make_shared<GLoader>();
}

void UIObjectFactory::SetPackageItemExtension(const std::string& url, GComponentCreator creator) {
  detail::EnsureModule();
  if (creator)
    Extensions()[url] = std::move(creator);
  else
    Extensions().erase(url);
}

bool UIObjectFactory::HasPackageItemExtension(const std::string& url) {
  // The second lookup turns a name URL into its id form, so a class registered by id is also found
  // by name once the package is added.
  return Extensions().count(url) != 0 || Extensions().count(UIPackage::NormalizeURL(url)) != 0;
}

std::shared_ptr<GObject> UIObjectFactory::NewObject(const std::shared_ptr<PackageItem>& item) {
  if (!item) return nullptr;
  std::vector<std::string> keys{item->url()};
  if (auto pkg = item->package()) keys.push_back("ui://" + pkg->name() + "/" + item->name);
  for (auto& k : keys)
    if (auto it = Extensions().find(k); it != Extensions().end())
      if (auto obj = it->second()) return obj;
  switch (item->type) {
    case PackageItemType::Component:
      return std::make_shared<GComponent>();
    case PackageItemType::Button:
      return std::make_shared<GButton>();
    case PackageItemType::ProgressBar:
      return std::make_shared<GProgressBar>();
    case PackageItemType::Image:
      return std::make_shared<GImage>();
    default:
      // Sound and Misc items have no object class, so callers must expect null.
      return nullptr;
  }
}

std::shared_ptr<GObject> UIObjectFactory::NewObject(const std::string& type) {
  if (type == "component") return std::make_shared<GComponent>();
  if (type == "button") return std::make_shared<GButton>();
  if (type == "progressbar") return std::make_shared<GProgressBar>();
  if (type == "text") return std::make_shared<GTextField>();
  if (type == "richtext") return std::make_shared<GRichTextField>();
  if (type == "image") return std::make_shared<GImage>();
  if (type == "graph") return std::make_shared<GGraph>();
  if (type == "loader") return NewLoader();
  if (type == "group") return std::make_shared<GGroup>();
  return nullptr;
}

void UIObjectFactory::Clear() {
  Creator() = nullptr;
  Extensions().clear();
}

}  // namespace engine::ui
