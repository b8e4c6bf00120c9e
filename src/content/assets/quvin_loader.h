// The game's loader component: external URLs are texture locations of the
// content package, loaded through AssetMgr. Textures stay loaded, so
// freeing external content does nothing.
#pragma once

#include <memory>
#include <string>

#include "engine/tasks/task.h"
#include "engine/ui/gloader.h"

class QuvinLoader : public engine::ui::GLoader {
 protected:
  /// Starts the texture load for url(); nothing waits for it. The result is
  /// reported only to a loader that still exists, is not disposed and still
  /// shows the URL it asked for.
  void LoadExternal() override;
  void FreeExternal(std::shared_ptr<engine::ui::NTexture> texture) override;

 private:
  static engine::Task<void> LoadExternalAsync(std::weak_ptr<QuvinLoader> self, std::string url);
};
