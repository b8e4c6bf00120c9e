// The "SpriteAtlas" asset kind.
#include "engine/render/sprite_atlas.h"

// Parse raises on a bad description, and the lambda lets that exception through to whoever runs
// the loader.
ENGINE_REGISTER_ASSET_LOADER(SpriteAtlas, engine::SpriteAtlas::kTypeName, "Object",
                             [](const engine::AssetLoadParams& p) -> std::shared_ptr<engine::Asset> {
                               return engine::SpriteAtlas::Parse(*p.data);
                             })
