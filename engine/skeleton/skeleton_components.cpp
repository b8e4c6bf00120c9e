// Document names of the skeleton renderers and the data asset kind.
#include "engine/assets/asset.h"
#include "engine/skeleton/skeleton.h"

using engine::SkeletonAnimation;
using engine::SkeletonGraphic;

ENGINE_REGISTER_COMPONENT(SkeletonAnimation, "SkeletonAnimation")
ENGINE_REGISTER_COMPONENT(SkeletonGraphic, "SkeletonGraphic")

ENGINE_REGISTER_ASSET_LOADER(SkeletonData, engine::SkeletonDataAsset::kTypeName, "Object",
                             [](const engine::AssetLoadParams& p) -> std::shared_ptr<engine::Asset> {
                               // The loader reads p.data without a null check, so it must be
                               // called with the data present. Whatever Parse returns, null
                               // included, is passed on as the loaded asset.
                               return engine::SkeletonDataAsset::Parse(*p.data);
                             })
