// Document names of the mesh renderer and the material asset kind.
#include "engine/assets/asset.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

using engine::MeshRenderer;

ENGINE_REGISTER_COMPONENT(MeshRenderer, "MeshRenderer")

ENGINE_REGISTER_ASSET_LOADER(Material, engine::Material::kTypeName, "Object",
                             [](const engine::AssetLoadParams& p) -> std::shared_ptr<engine::Asset> {
                               return engine::Material::Parse(*p.data);
                             })
