// The asset kinds and the component of frame animations.
#include "engine/anim/anim.h"

using engine::Animator;

// Static initialisers here register the loaders that turn the bytes of clips and controllers into
// objects. The AnimationClip entry replaces the plain JSON loader of that name, since the registry
// adds its built-in kinds before it takes a registration.
ENGINE_REGISTER_ASSET_LOADER(AnimationClip, engine::AnimationClip::kTypeName, "Object",
                             [](const engine::AssetLoadParams& p) -> std::shared_ptr<engine::Asset> {
                               return engine::AnimationClip::Parse(*p.data,
                                                                   engine::AnimationClip::StemOf(p.location));
                             })
ENGINE_REGISTER_ASSET_LOADER(AnimatorController, engine::AnimatorController::kTypeName, "Object",
                             [](const engine::AssetLoadParams& p) -> std::shared_ptr<engine::Asset> {
                               return engine::AnimatorController::Parse(*p.data);
                             })
ENGINE_REGISTER_COMPONENT(Animator, "Animator")
