// How sprite masks affect a renderer (the engine's numbering), shared by
// sprite renderers and world skeleton renderers.
#pragma once

namespace engine {

enum class SpriteMaskInteraction : int { None = 0, VisibleInsideMask = 1, VisibleOutsideMask = 2 };

}  // namespace engine
