/*
 * Switches a loader between package items, external content and a caller's texture. Both setters
 * empty the loader through ClearContent before taking new content, and external loads settle the
 * state through the two report methods.
 */
#include "engine/ui/gloader.h"

#include "engine/ui/uipackage.h"

namespace engine::ui {

void GLoader::SetUrl(std::string url) {
  // Setting the current URL again does nothing, even after a failed load; to retry, set another
  // value such as "" first.
  if (url == url_ || isDisposed()) return;
  // Runs before url_ changes, so a FreeExternal override still sees the old URL.
  ClearContent();
  url_ = std::move(url);
  if (url_.empty()) return;
  // Set before LoadExternal, which may report at once, as the base does; set afterwards it would
  // overwrite the result.
  state_ = State::Loading;
  // Items of UI packages are served by the package module; everything else
  // is external content.
  if (url_.rfind("ui://", 0) == 0) {
    item_ = UIPackage::GetItemByURL(url_);
    state_ = item_ ? State::Loaded : State::Failed;
    return;
  }
  LoadExternal();
}

void GLoader::SetTexture(std::shared_ptr<NTexture> texture) {
  if (isDisposed() || (own_texture_ && texture == texture_)) return;
  ClearContent();
  url_.clear();
  if (!texture) return;
  texture_ = std::move(texture);
  own_texture_ = true;
  state_ = State::Loaded;
}

void GLoader::OnExternalLoadSuccess(std::shared_ptr<NTexture> texture) {
  if (isDisposed()) return;
  texture_ = std::move(texture);
  // A null texture reported as a success still ends as Failed.
  state_ = texture_ ? State::Loaded : State::Failed;
}

void GLoader::OnExternalLoadFailed() {
  if (isDisposed()) return;
  texture_.reset();
  state_ = State::Failed;
}

void GLoader::LoadExternal() { OnExternalLoadFailed(); }

void GLoader::FreeExternal(std::shared_ptr<NTexture> texture) { (void)texture; }

void GLoader::ClearContent() {
  // A texture given by the caller is the caller's to release.
  if (texture_ && !own_texture_) FreeExternal(std::move(texture_));
  own_texture_ = false;
  texture_.reset();
  item_.reset();
  state_ = State::Empty;
}

void GLoader::OnDispose() {
  ClearContent();
  url_.clear();
}

void GLoader::SetupFromDescription(const nlohmann::json& desc) {
  GObject::SetupFromDescription(desc);
  if (auto it = desc.find("url"); desc.is_object() && it != desc.end() && it->is_string())
    SetUrl(it->get<std::string>());
  if (!desc.is_object()) return;
  if (auto it = desc.find("fill"); it != desc.end() && it->is_number_integer()) {
    int v = it->get<int>();
    // A number out of range keeps the current fill: 4 gives ScaleFree, 6 changes nothing.
    if (v >= 0 && v <= 5) fill_ = static_cast<FillType>(v);
  }
  if (auto it = desc.find("align"); it != desc.end() && it->is_number_integer()) {
    int v = it->get<int>();
    if (v >= 0 && v <= 2) align_ = static_cast<AlignType>(v);
  }
  if (auto it = desc.find("vAlign"); it != desc.end() && it->is_number_integer()) {
    int v = it->get<int>();
    if (v >= 0 && v <= 2) vertical_align_ = static_cast<VertAlignType>(v);
  }
}

}  // namespace engine::ui
