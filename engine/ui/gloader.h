// The loader component: shows the content named by its URL. A "ui://" URL
// names an item of a UI package (the package module serves those); any
// other URL is external content, which the loader asks its own
// LoadExternal for. A subclass (the game's loader) overrides LoadExternal
// and FreeExternal and reports back with OnExternalLoadSuccess/Failed, and
// is installed with UIObjectFactory::SetLoaderExtension; the packages then
// build their loaders of that class.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/assets/asset.h"
#include "engine/core/delegate.h"
#include "engine/ui/gobject.h"
#include "engine/ui/ui_object_factory.h"

namespace engine::ui {

/// How the toolkit releases an object a resource loader gave it.
enum class DestroyMethod : int { Destroy = 0, Unload = 1, None = 2, ReleaseTexture = 3, Custom = 4 };

/// The resource-loader delegate form: (name, extension with its dot,
/// requested type name, out release policy) -> the object or null.
using LoadResource =
    engine::Delegate<std::shared_ptr<engine::Asset>(const std::string& name, const std::string& extension,
                                                    const std::string& type, DestroyMethod& destroyMethod)>;

/// A texture as the toolkit shows it.
class NTexture : public RefObject {
 public:
  explicit NTexture(std::shared_ptr<engine::Texture2D> texture) : texture_(std::move(texture)) {}
  int width() const { return texture_ ? texture_->width() : 0; }
  int height() const { return texture_ ? texture_->height() : 0; }
  const std::shared_ptr<engine::Texture2D>& nativeTexture() const { return texture_; }

 private:
  std::shared_ptr<engine::Texture2D> texture_;
};

class GLoader : public GObject {
 public:
  enum class State { Empty, Loading, Loaded, Failed };

  const std::string& url() const { return url_; }
  /// Sets the URL: frees the current content, then loads the new one.
  void SetUrl(std::string url);
  std::shared_ptr<NTexture> texture() const { return texture_; }
  /// The package item a "ui://" URL names (Loaded), or null.
  const std::shared_ptr<PackageItem>& contentItem() const { return item_; }
  State state() const { return state_; }

  /// Reports external content for the current URL (success).
  void OnExternalLoadSuccess(std::shared_ptr<NTexture> texture);
  /// Reports that the external content of the current URL cannot be had.
  void OnExternalLoadFailed();
  /// Reads "url" besides the common keys.
  void SetupFromDescription(const nlohmann::json& desc) override;

 protected:
  /// Loads external content for url(); the base has none and fails.
  virtual void LoadExternal();
  /// Lets go of external content shown before; the base does nothing.
  virtual void FreeExternal(std::shared_ptr<NTexture> texture);
  void OnDispose() override;

 private:
  void ClearContent();
  std::string url_;
  std::shared_ptr<NTexture> texture_;
  std::shared_ptr<PackageItem> item_;
  State state_ = State::Empty;
};

}  // namespace engine::ui
