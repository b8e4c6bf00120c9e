/*
 * Loads the texture for the loader's URL through AssetMgr in a spawned coroutine that holds the
 * loader only weakly, then reports success or failure to it.
 */
#include "src/content/assets/quvin_loader.h"

#include "src/content/assets/asset_mgr.h"

void QuvinLoader::LoadExternal() {
  auto self = std::static_pointer_cast<QuvinLoader>(weak_from_this().lock());
  if (!self) {
    // Not owned by a shared_ptr: nobody could be told later.
    OnExternalLoadFailed();
    return;
  }
  engine::Spawn(LoadExternalAsync(self, url()));
}

engine::Task<void> QuvinLoader::LoadExternalAsync(std::weak_ptr<QuvinLoader> weak, std::string url) {
  auto texture = co_await AssetMgr::Inst()->LoadAssetAsync<engine::Texture2D>(url);
  auto self = weak.lock();
  // url is the coroutine's own copy: when the loader moves from A to B during the load, A's late
  // texture is dropped here.
  if (!self || self->isDisposed() || self->url() != url) co_return;
  if (texture) {
    self->OnExternalLoadSuccess(std::make_shared<engine::ui::NTexture>(texture));
  } else {
    self->OnExternalLoadFailed();
  }
}

void QuvinLoader::FreeExternal(std::shared_ptr<engine::ui::NTexture> texture) { (void)texture; }
