/*
 * Reads canvas and scaler settings from JSON and works out the scale factor for the current
 * screen. Each Deserialize keeps the raw fields and replaces a member only when its entry has the
 * expected type, so other entries leave the value as it was. scaleFactor caches nothing and
 * follows a resize at the next call.
 */
#include "engine/render/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/screen.h"
#include "engine/render/camera.h"

namespace engine {

void Canvas::Deserialize(const nlohmann::json& fields) {
  fields_ = fields;
  if (auto it = fields.find("renderMode"); it != fields.end() && it->is_number_integer()) {
    int m = it->get<int>();
    // A number outside 0..2 names no RenderMode, so the current mode stays.
    if (m >= 0 && m <= 2) renderMode = static_cast<RenderMode>(m);
  }
  if (auto it = fields.find("sortingOrder"); it != fields.end() && it->is_number_integer())
    sortingOrder = it->get<int>();
  if (auto it = fields.find("worldCamera"); it != fields.end() && it->is_string())
    worldCameraPath = it->get<std::string>();
}

void CanvasScaler::Deserialize(const nlohmann::json& fields) {
  fields_ = fields;
  if (auto it = fields.find("uiScaleMode"); it != fields.end() && it->is_number_integer())
    uiScaleMode = it->get<int>() == 1 ? ScaleMode::ScaleWithScreenSize : ScaleMode::ConstantPixelSize;
  if (auto it = fields.find("referenceResolution");
      it != fields.end() && it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number())
    referenceResolution = {(*it)[0].get<float>(), (*it)[1].get<float>()};
  if (auto it = fields.find("matchWidthOrHeight"); it != fields.end() && it->is_number())
    matchWidthOrHeight = it->get<float>();
}

float CanvasScaler::scaleFactor() const {
  if (uiScaleMode != ScaleMode::ScaleWithScreenSize) return 1;
  double rw = referenceResolution.x, rh = referenceResolution.y;
  if (!(rw > 0) || !(rh > 0) || !std::isfinite(rw) || !std::isfinite(rh)) return 1;
  // std::clamp would pass NaN through, so a non-finite match counts as 0, the width.
  double m =
      std::isfinite(matchWidthOrHeight) ? std::clamp(static_cast<double>(matchWidthOrHeight), 0.0, 1.0) : 0.0;
  // A 1600x600 screen against 800x600 gives lw = 1 and lh = 0; a match of 0.5 yields 2^0.5, about
  // 1.41.
  double lw = std::log2(Screen::width() / rw), lh = std::log2(Screen::height() / rh);
  return static_cast<float>(std::pow(2.0, lw + (lh - lw) * m));
}

}  // namespace engine
