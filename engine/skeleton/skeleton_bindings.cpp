// The skeleton renderers cross to the script as opaque components (held by
// handle), so one holder's renderer can be handed to another.
#include "engine/js/bindings.h"
#include "engine/skeleton/skeleton.h"

using engine::SkeletonAnimation;
using engine::SkeletonGraphic;

ENGINE_JS_CLASS(SkeletonGraphic, "SkeletonGraphic") {}
ENGINE_JS_CLASS(SkeletonAnimation, "SkeletonAnimation") {}
