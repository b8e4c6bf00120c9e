// Document names of the camera and canvas components.
#include "engine/render/camera.h"
#include "engine/render/canvas.h"

using engine::Camera;
using engine::Canvas;
using engine::CanvasScaler;

ENGINE_REGISTER_COMPONENT(Camera, "Camera")
ENGINE_REGISTER_COMPONENT(Canvas, "Canvas")
ENGINE_REGISTER_COMPONENT(CanvasScaler, "CanvasScaler")
