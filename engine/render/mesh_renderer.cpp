/*
 * Loads a renderer's material, colour and sorting from JSON, and keeps two materials: shared_,
 * which is assigned, and own_, a copy that material() makes on first use and returns until
 * SetSharedMaterial drops it.
 */
#include "engine/render/mesh_renderer.h"

#include <cmath>

namespace engine {

void MeshRenderer::Deserialize(const nlohmann::json& fields) {
  fields_ = fields;
  if (auto it = fields.find("material"); it != fields.end() && it->is_object()) {
    try {
      shared_ = Material::Parse(it->dump());
    } catch (const std::exception&) {
      // A material that fails to parse leaves none, and loading goes on; a valid colour below then
      // starts from the default one.
      shared_.reset();
    }
  }
  if (auto it = fields.find("color"); it != fields.end() && it->is_array() && it->size() == 4) {
    Color c;
    float* v[] = {&c.r, &c.g, &c.b, &c.a};
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
      if (!(*it)[i].is_number() || !std::isfinite((*it)[i].get<double>())) ok = false;
      if (ok) *v[i] = (*it)[i].get<float>();
    }
    if (ok) {
      if (!shared_) shared_ = std::make_shared<Material>(Shader::Find("Sprites/Default"));
      shared_->SetColor(c);
    }
  }
  if (auto it = fields.find("sortingLayerID"); it != fields.end() && it->is_number_integer())
    sortingLayerID = it->get<int>();
  if (auto it = fields.find("sortingOrder"); it != fields.end() && it->is_number_integer())
    sortingOrder = it->get<int>();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  shared_ = std::move(m);
  // Without this, material() would keep returning a copy of the previous material.
  own_.reset();
}

const std::shared_ptr<Material>& MeshRenderer::material() {
  // The copy has its own properties, colour and keywords, so changing those leaves shared_ alone;
  // the Shader object stays common to both.
  if (!own_)
    own_ = shared_ ? std::make_shared<Material>(*shared_)
                   : std::make_shared<Material>(Shader::Find("Sprites/Default"));
  return own_;
}

}  // namespace engine
