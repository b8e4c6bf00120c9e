/*
 * Keeps one process-wide table of shaders by name and builds materials from JSON text.
 * Material::Parse looks its shader up through Shader::Find, then fills in properties and keywords;
 * a malformed part throws, so the caller never receives a half-filled material.
 */
#include "engine/render/material.h"

#include <cmath>
#include <mutex>
#include <unordered_map>

#include "engine/core/json_nesting.h"
#include "engine/core/mathf.h"

namespace engine {

namespace {
struct ShaderRegistry {
  std::unordered_map<std::string, std::shared_ptr<Shader>> byName;
  ShaderRegistry() {
    for (const char* n : {"Skeleton/World", "Skeleton/UI", "UI/Default", "Sprites/Default"})
      byName[n] = std::make_shared<Shader>(n);
  }
};
ShaderRegistry& Shaders() {
  // Allocated on first use and never deleted, so the table still exists while other static objects
  // are being destroyed.
  static ShaderRegistry* r = new ShaderRegistry;
  return *r;
}
}  // namespace

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  auto& r = Shaders();
  auto it = r.byName.find(std::string(name));
  return it == r.byName.end() ? nullptr : it->second;
}

std::shared_ptr<Shader> Shader::Register(std::string name) {
  // Indexing adds an empty slot for a new name, filled below. The map holds its own copy of the
  // key, so name can then be moved from.
  auto& slot = Shaders().byName[name];
  if (!slot) slot = std::make_shared<Shader>(std::move(name));
  return slot;
}

std::shared_ptr<Material> Material::Parse(const std::string& bytes) {
  // Nesting is checked on the raw text, before the parser sees it.
  if (std::string e = JsonNestingError(bytes); !e.empty()) throw std::runtime_error("invalid JSON: " + e);
  // With exceptions off, bad syntax comes back as a discarded value, which the next line turns
  // into a runtime_error.
  nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw std::runtime_error("a material is a JSON object");
  auto it = j.find("shader");
  if (it == j.end() || !it->is_string()) throw std::runtime_error("a material names its shader");
  std::string name = it->get<std::string>();
  auto shader = Shader::Find(name);
  // A shader made here is not entered in the table, so two materials naming the same unpublished
  // shader hold separate Shader objects.
  auto m = std::make_shared<Material>(shader ? shader : std::make_shared<Shader>(name));
  if (auto p = j.find("properties"); p != j.end()) {
    if (!p->is_object()) throw std::runtime_error("material properties are an object");
    for (const auto& [k, v] : p->items()) {
      // The bound sits below the largest float, about 3.4e38, so the narrowing to float cannot
      // overflow.
      if (!v.is_number() || !std::isfinite(v.get<double>()) || std::fabs(v.get<double>()) > 3.0e38)
        throw std::runtime_error("material property " + k + " is not a number");
      m->floats_[k] = v.get<float>();
    }
  }
  if (auto k = j.find("keywords"); k != j.end()) {
    if (!k->is_array()) throw std::runtime_error("material keywords are a list");
    for (const auto& v : *k) {
      if (!v.is_string()) throw std::runtime_error("a material keyword is a string");
      m->keywords_.insert(v.get<std::string>());
    }
  }
  return m;
}

float Material::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.f : it->second;
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int Material::GetInt(const std::string& name) const { return SaturatingToInt32(std::round(GetFloat(name))); }

void Material::CopyPropertiesFromMaterial(const Material& other) {
  floats_ = other.floats_;
  keywords_ = other.keywords_;
  color_ = other.color_;
}

}  // namespace engine
