#include "engine/ui/gloader.h"

#include "engine/ui/uipackage.h"

namespace engine::ui {

void GLoader::SetUrl(std::string url) {
  if (url == url_ || isDisposed()) return;
  ClearContent();
  url_ = std::move(url);
  if (url_.empty()) return;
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

void GLoader::OnExternalLoadSuccess(std::shared_ptr<NTexture> texture) {
  if (isDisposed()) return;
  texture_ = std::move(texture);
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
  if (texture_) FreeExternal(std::move(texture_));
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
}

}  // namespace engine::ui
