// Document names of the components scenes are made of.
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/layout_group.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"

using engine::Camera;
using engine::Canvas;
using engine::CanvasScaler;
using engine::HorizontalLayoutGroup;
using engine::Image;
using engine::RectTransform;
using engine::SpriteRenderer;
using engine::VerticalLayoutGroup;

// The string is what documents call the component, so changing one stops documents with the old
// name from matching. The using declarations above let the macro take unqualified class names. Of
// the layout groups, the two concrete classes are registered and their base LayoutGroup is not.
ENGINE_REGISTER_COMPONENT(Camera, "Camera")
ENGINE_REGISTER_COMPONENT(Canvas, "Canvas")
ENGINE_REGISTER_COMPONENT(CanvasScaler, "CanvasScaler")
ENGINE_REGISTER_COMPONENT(RectTransform, "RectTransform")
ENGINE_REGISTER_COMPONENT(Image, "Image")
ENGINE_REGISTER_COMPONENT(SpriteRenderer, "SpriteRenderer")
ENGINE_REGISTER_COMPONENT(HorizontalLayoutGroup, "HorizontalLayoutGroup")
ENGINE_REGISTER_COMPONENT(VerticalLayoutGroup, "VerticalLayoutGroup")
