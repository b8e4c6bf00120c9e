// Shaders by name and materials: a shader, number properties, a colour and
// keywords. Material assets are JSON:
//   {"shader": "Skeleton/UI", "properties": {"_Cutoff": 0.1}, "keywords": ["_A"]}
// Nothing is drawn; a material is what a renderer would be drawn with.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/assets/asset.h"
#include "engine/core/mathf.h"

namespace engine {

class Shader : public RefObject {
 public:
  explicit Shader(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  std::string ToString() const override { return name_ + " (Shader)"; }

  /// The shader published under that name, or null. The engine's own are
  /// there from the start ("Skeleton/World", "Skeleton/UI", "UI/Default",
  /// "Sprites/Default").
  static std::shared_ptr<Shader> Find(std::string_view name);
  /// Publishes a shader under its name (a known name answers the one there).
  static std::shared_ptr<Shader> Register(std::string name);

 private:
  std::string name_;
};

class Material : public Asset {
 public:
  static constexpr const char* kTypeName = "Material";
  explicit Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {}
  /// A copy: shader, properties, colour and keywords.
  Material(const Material& other) = default;
  const char* TypeName() const override { return kTypeName; }

  /// Parses a material asset; raises std::runtime_error for a bad file. A
  /// shader name nobody published gives a shader of that name all the same.
  static std::shared_ptr<Material> Parse(const std::string& bytes);

  const std::shared_ptr<Shader>& shader() const { return shader_; }
  void SetShader(std::shared_ptr<Shader> s) { shader_ = std::move(s); }

  bool HasProperty(const std::string& name) const { return floats_.count(name) > 0; }
  /// The number property, 0 when absent.
  float GetFloat(const std::string& name) const;
  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  int GetInt(const std::string& name) const;
  void SetInt(const std::string& name, int v) { floats_[name] = static_cast<float>(v); }
  const std::map<std::string, float>& properties() const { return floats_; }
  /// Takes every property (and the colour) of `other`; keeps the shader.
  void CopyPropertiesFromMaterial(const Material& other);

  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }

  void EnableKeyword(const std::string& k) { keywords_.insert(k); }
  void DisableKeyword(const std::string& k) { keywords_.erase(k); }
  bool IsKeywordEnabled(const std::string& k) const { return keywords_.count(k) > 0; }
  const std::set<std::string>& keywords() const { return keywords_; }

 private:
  std::shared_ptr<Shader> shader_;
  std::map<std::string, float> floats_;
  std::set<std::string> keywords_;
  Color color_{1, 1, 1, 1};
};

}  // namespace engine
