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
#include "engine/ui/controls.h"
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

/// A texture as the toolkit shows it: an image, or any other texture object
/// (a render texture) of a given size. Its release policy says what the
/// toolkit may do with the wrapped object when the texture is disposed;
/// with None it only lets go of it, the owner destroys it.
class NTexture : public RefObject {
 public:
  explicit NTexture(std::shared_ptr<engine::Texture2D> texture)
      : texture_(texture),
        native_(std::move(texture)),
        width_(texture_ ? texture_->width() : 0),
        height_(texture_ ? texture_->height() : 0) {}
  NTexture(std::shared_ptr<engine::Asset> native, int width, int height)
      : native_(std::move(native)), width_(width), height_(height) {}
  int width() const { return width_; }
  int height() const { return height_; }
  /// The image, or null for another kind of texture.
  const std::shared_ptr<engine::Texture2D>& nativeTexture() const { return texture_; }
  /// The wrapped texture object of any kind (null once disposed).
  const std::shared_ptr<engine::Asset>& nativeObject() const { return native_; }
  DestroyMethod destroyMethod() const { return destroy_method_; }
  void SetDestroyMethod(DestroyMethod m) { destroy_method_ = m; }
  /// Lets go of the wrapped object; later calls do nothing.
  void Dispose() {
    disposed_ = true;
    texture_.reset();
    native_.reset();
  }
  bool disposed() const { return disposed_; }

 private:
  std::shared_ptr<engine::Texture2D> texture_;
  std::shared_ptr<engine::Asset> native_;
  int width_, height_;
  DestroyMethod destroy_method_ = DestroyMethod::Destroy;
  bool disposed_ = false;
};

/// How a loader fits its content to its size.
enum class FillType : int {
  None = 0,
  Scale = 1,
  ScaleMatchHeight = 2,
  ScaleMatchWidth = 3,
  ScaleFree = 4,
  ScaleNoBorder = 5
};

class GLoader : public GObject {
 public:
  enum class State { Empty, Loading, Loaded, Failed };

  const std::string& url() const { return url_; }
  /// Sets the URL: frees the current content, then loads the new one.
  void SetUrl(std::string url);
  std::shared_ptr<NTexture> texture() const { return texture_; }
  /// Shows `texture` itself: the URL is cleared (its content freed first);
  /// null empties the loader. Nothing changes once disposed.
  void SetTexture(std::shared_ptr<NTexture> texture);
  FillType fill() const { return fill_; }
  void SetFill(FillType f) { fill_ = f; }
  AlignType align() const { return align_; }
  void SetAlign(AlignType a) { align_ = a; }
  VertAlignType verticalAlign() const { return vertical_align_; }
  void SetVerticalAlign(VertAlignType a) { vertical_align_ = a; }
  /// The package item a "ui://" URL names (Loaded), or null.
  const std::shared_ptr<PackageItem>& contentItem() const { return item_; }
  State state() const { return state_; }

  /// Reports external content for the current URL (success).
  void OnExternalLoadSuccess(std::shared_ptr<NTexture> texture);
  /// Reports that the external content of the current URL cannot be had.
  void OnExternalLoadFailed();
  /// Reads "url", "fill", "align" and "vAlign" (numbers) besides the common keys.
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
  FillType fill_ = FillType::None;
  AlignType align_ = AlignType::Left;
  VertAlignType vertical_align_ = VertAlignType::Top;
  // A texture given through SetTexture, not external content of the URL.
  bool own_texture_ = false;
};

}  // namespace engine::ui
