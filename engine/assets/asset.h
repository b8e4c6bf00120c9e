// Loaded asset objects and the registry of asset loaders by type name.
//
// Every asset is an engine::Asset (a RefObject, so it can travel to the
// script as an object). The manifest names each asset's type; the registry
// turns the bytes of an asset into its object. Types form a small hierarchy
// by name ("Object" is the root) so that a load asking for a base type finds
// assets of derived types. Later modules register their own JSON kinds
// (sprite atlases, animation clips, materials, skeleton data, UI package
// descriptions) with ENGINE_REGISTER_ASSET_LOADER or AssetRegistry::Register.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace engine {

/// Base of every loaded asset.
class Asset : public RefObject {
 public:
  static constexpr const char* kTypeName = "Object";
  /// Registered type name of this object ("TextAsset", "Texture2D", ...).
  virtual const char* TypeName() const { return kTypeName; }
  /// Location inside its package ("Config/Config_Unpacked.txt").
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  std::string ToString() const override { return name_ + " (" + TypeName() + ")"; }

 private:
  std::string name_;
};

/// Text and bytes ("*.txt", "*.bytes", "*.json", anything without a kind of its own).
class TextAsset : public Asset {
 public:
  static constexpr const char* kTypeName = "TextAsset";
  explicit TextAsset(std::string data) : data_(std::move(data)) {}
  const char* TypeName() const override { return kTypeName; }
  /// The contents as UTF-8 text (a leading byte-order mark is left out).
  std::string_view text() const;
  /// The raw contents.
  const std::string& bytes() const { return data_; }
  /// The raw contents as a shared byte array (copied on each call).
  ByteArray GetBytes() const { return MakeBytes(Bytes(data_.begin(), data_.end())); }

 private:
  std::string data_;
};

/// A PNG image; the size comes from its header.
class Texture2D : public Asset {
 public:
  static constexpr const char* kTypeName = "Texture2D";
  Texture2D(int width, int height, std::shared_ptr<const std::string> data)
      : width_(width), height_(height), data_(std::move(data)) {}
  const char* TypeName() const override { return kTypeName; }
  int width() const { return width_; }
  int height() const { return height_; }
  /// The encoded file.
  const std::string& data() const { return *data_; }

 private:
  int width_, height_;
  std::shared_ptr<const std::string> data_;
};

/// A WAV or Ogg Vorbis sound; channels, rate and the exact length come from
/// its headers (nothing is decoded).
class AudioClip : public Asset {
 public:
  static constexpr const char* kTypeName = "AudioClip";
  AudioClip(int channels, int frequency, int64_t samples, std::shared_ptr<const std::string> data)
      : channels_(channels), frequency_(frequency), samples_(samples), data_(std::move(data)) {}
  const char* TypeName() const override { return kTypeName; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  /// Sample frames per channel.
  int64_t samples() const { return samples_; }
  /// Length in seconds.
  float length() const {
    return frequency_ > 0 ? static_cast<float>(static_cast<double>(samples_) / frequency_) : 0.f;
  }
  const std::string& data() const { return *data_; }

 private:
  int channels_, frequency_;
  int64_t samples_;
  std::shared_ptr<const std::string> data_;
};

/// An object template ("*.prefab"): a scene document with one root object.
class GameObjectTemplate : public Asset {
 public:
  static constexpr const char* kTypeName = "Prefab";
  explicit GameObjectTemplate(SceneDocument doc) : doc_(std::move(doc)) {}
  const char* TypeName() const override { return kTypeName; }
  const SceneDocument& document() const { return doc_; }

 private:
  SceneDocument doc_;
};

/// A scene document ("*.scene"; its location has no extension).
class SceneAsset : public Asset {
 public:
  static constexpr const char* kTypeName = "Scene";
  explicit SceneAsset(SceneDocument doc) : doc_(std::move(doc)) {}
  const char* TypeName() const override { return kTypeName; }
  const SceneDocument& document() const { return doc_; }

 private:
  SceneDocument doc_;
};

/// Base for the JSON asset kinds: the parsed document. Derived kinds may
/// keep their own parsed form beside it.
class JsonAsset : public Asset {
 public:
  static constexpr const char* kTypeName = "JsonAsset";
  JsonAsset(std::string type, nlohmann::json json) : type_(std::move(type)), json_(std::move(json)) {}
  const char* TypeName() const override { return type_.c_str(); }
  const nlohmann::json& json() const { return json_; }

 private:
  std::string type_;
  nlohmann::json json_;
};

/// Raised when the template to copy is missing (it did not load).
class InstantiateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A deep copy of a template's root object; raises InstantiateError for null.
GameObject* InstantiateAsset(const std::shared_ptr<GameObjectTemplate>& tpl, GameObject* parent = nullptr);

/* LOADERS */

/// What a loader is given: the asset's location, its type name and bytes.
struct AssetLoadParams {
  const std::string& location;
  const std::string& type;
  std::shared_ptr<const std::string> data;
};

/// A loader answers the object, or raises (any std::exception) with the reason.
using AssetLoader = std::function<std::shared_ptr<Asset>(const AssetLoadParams&)>;

class AssetRegistry {
 public:
  /// Registers the loader of a type name; `parent` is its base type name
  /// ("Object" for most). A later registration replaces an earlier one.
  static void Register(std::string type, std::string parent, AssetLoader loader);
  static bool Has(std::string_view type);
  /// True when `type` is `requested` or derives from it ("Object" matches all).
  static bool IsA(std::string_view type, std::string_view requested);
  /// Builds the object; raises std::runtime_error for an unknown type or a
  /// loader's failure.
  static std::shared_ptr<Asset> Load(const AssetLoadParams& p);
};

/// Registers a JSON asset kind: the loader parses the bytes and hands the
/// document to `make(type, json)`.
void RegisterJsonAssetKind(
    std::string type,
    std::function<std::shared_ptr<Asset>(const std::string&, nlohmann::json)> make = nullptr);

#define ENGINE_REGISTER_ASSET_LOADER(Id, Type, Parent, Fn) \
  namespace {                                              \
  const bool kAssetLoader_##Id = [] {                      \
    ::engine::AssetRegistry::Register(Type, Parent, Fn);   \
    return true;                                           \
  }();                                                     \
  }

/* MEDIA HEADERS */

struct PngInfo {
  int width = 0, height = 0;
};
/// Reads the size from a PNG's signature and IHDR chunk; false when it is not one.
bool ReadPngInfo(std::string_view data, PngInfo& out);

struct WavInfo {
  int channels = 0, frequency = 0, bits = 0;
  int64_t samples = 0;
};
/// Reads a RIFF/WAVE header (fmt and data chunks); false when it is not one.
bool ReadWavInfo(std::string_view data, WavInfo& out);
/// Reads an Ogg Vorbis file: every page whole and checked, the stream ended,
/// the sample count exact. False with the reason when it is not one (Ogg
/// Opus included).
bool ReadOggVorbisInfo(std::string_view data, WavInfo& out, std::string* reason = nullptr);
/// A WAV or an Ogg Vorbis file, told by its first bytes; false with the reason.
bool ReadAudioClipInfo(std::string_view data, WavInfo& out, std::string* reason = nullptr);

}  // namespace engine
