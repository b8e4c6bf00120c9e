// The asset kind of UI package descriptions: kept as bytes and readable as
// a text asset, so the asset manager's text loads and the toolkit's
// resource loader both take them. (The description is parsed when the
// package is added.)
#include "engine/ui/uipackage.h"

ENGINE_REGISTER_ASSET_LOADER(UIPackage, engine::ui::UIPackageAsset::kTypeName, engine::TextAsset::kTypeName,
                             [](const engine::AssetLoadParams& p) -> std::shared_ptr<engine::Asset> {
                               return std::make_shared<engine::ui::UIPackageAsset>(*p.data);
                             })
