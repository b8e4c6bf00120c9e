// The registry is a function-local table filled with the built-in kinds on
// first use, so registrations from other libraries' static initialisers may
// come in any order. Main thread only after start-up.
#include "engine/assets/asset.h"
#include "engine/core/json_nesting.h"

#include <cstring>
#include <map>
#include <mutex>

namespace engine {

// Turns an asset's bytes into its object through a table of loaders keyed by type name, and reads
// picture and sound sizes from file headers. Load finds the loader, runs it and names the result
// after its location; IsA follows the parent names in the same table, which a mutex guards.
// Loaders report bad input by throwing, while the header readers answer false and leave the
// throwing to the loader that called them. InstantiateAsset later copies a loaded template into
// live objects.
std::string_view TextAsset::text() const {
  std::string_view v(data_);
  // Only the view is narrowed, so bytes() still includes the mark. The casts are needed because
  // char may be signed, and 0xEF would then compare as a negative number.
  if (v.size() >= 3 && static_cast<uint8_t>(v[0]) == 0xEF && static_cast<uint8_t>(v[1]) == 0xBB &&
      static_cast<uint8_t>(v[2]) == 0xBF)
    v.remove_prefix(3);
  return v;
}

GameObject* InstantiateAsset(const std::shared_ptr<GameObjectTemplate>& tpl, GameObject* parent) {
  if (!tpl) throw InstantiateError("the template to instantiate is null");
  GameObject* go = InstantiateTemplate(tpl->document(), parent);
  // The registry's loader admits only documents with exactly one root, but a template can also be
  // constructed straight from a SceneDocument, so a null result is still checked.
  if (!go) throw InstantiateError("the template has no root object: " + tpl->name());
  return go;
}

/* MEDIA HEADERS */

namespace {

// Each byte is widened before its shift, because a promoted int is signed and could not hold a top
// byte of 0x80 or more shifted by 24. Bytes 00 00 01 00 give 256.
uint32_t BE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint32_t LE32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t LE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool ReadPngInfo(std::string_view data, PngInfo& out) {
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 33 bytes cover the signature (8) and a whole IHDR chunk: length 4, type 4, body 13, checksum
  // 4. The reads below end at offset 23; the checksum is not compared.
  if (data.size() < 33) return false;
  auto* p = reinterpret_cast<const uint8_t*>(data.data());
  if (std::memcmp(p, kSig, 8) != 0) return false;
  if (BE32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
  uint32_t w = BE32(p + 16), h = BE32(p + 20);
  // The format caps both at 2^31-1; zero is invalid.
  if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return false;
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  return true;
}

bool ReadWavInfo(std::string_view data, WavInfo& out) {
  auto* p = reinterpret_cast<const uint8_t*>(data.data());
  if (data.size() < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return false;
  size_t pos = 12;
  bool have_fmt = false;
  int block_align = 0;
  // pos never passes data.size(), so the unsigned subtraction cannot wrap; the test of next below
  // keeps it that way.
  while (data.size() - pos >= 8) {
    uint32_t size = LE32(p + pos + 4);
    const uint8_t* body = p + pos + 8;
    size_t avail = data.size() - pos - 8;
    if (std::memcmp(p + pos, "fmt ", 4) == 0) {
      // Both the declared size and the bytes really present must cover the 16 bytes read from the
      // body.
      if (size < 16 || avail < 16) return false;
      out.channels = LE16(body + 2);
      uint32_t rate = LE32(body + 4);
      block_align = LE16(body + 12);
      out.bits = LE16(body + 14);
      // A zero block_align would divide by zero in the data chunk, and the rate must fit the int
      // it is stored in.
      if (out.channels == 0 || rate == 0 || rate > 0x7fffffffu || block_align == 0) return false;
      out.frequency = static_cast<int>(rate);
      have_fmt = true;
    } else if (std::memcmp(p + pos, "data", 4) == 0) {
      if (!have_fmt) return false;
      // A streamed file may carry a data size beyond the end: count what is there.
      uint64_t n = std::min<uint64_t>(size, avail);
      // With 16-bit stereo a block is 4 bytes, so 176402 bytes give 44100 sample frames and the
      // incomplete last one is dropped.
      out.samples = static_cast<int64_t>(n / static_cast<uint64_t>(block_align));
      return true;
    }
    // Chunks are padded to an even length: one of size 5 at position 12 puts the next at 12 + 8 +
    // 5 + 1 = 26. The sum is 64-bit so that a size near 2^32 cannot wrap where size_t is 32-bit.
    uint64_t next = uint64_t(pos) + 8 + size + (size & 1);
    if (next > data.size()) return false;
    pos = static_cast<size_t>(next);
  }
  // No data chunk was found. The format fields of out may already be set, so callers should read
  // it only after true.
  return false;
}

/* REGISTRY */

namespace {

struct TypeEntry {
  std::string parent;
  AssetLoader loader;
};

struct Registry {
  std::mutex mu;
  // std::less<> lets find take a string_view without building a std::string.
  std::map<std::string, TypeEntry, std::less<>> types;
};

SceneDocument ParseDocument(const AssetLoadParams& p) {
  // Nesting is checked on the raw text before the parser sees it. The parser runs with exceptions
  // off and marks bad input as discarded, so the errors raised here are worded in this function.
  if (std::string error = engine::JsonNestingError(*p.data); !error.empty())
    throw std::runtime_error("invalid JSON document: " + error);
  nlohmann::json j = nlohmann::json::parse(*p.data, nullptr, false);
  if (j.is_discarded()) throw std::runtime_error("invalid JSON document");
  std::string err = SceneDocument::Validate(j);
  if (!err.empty()) throw std::runtime_error("invalid scene document: " + err);
  return SceneDocument{std::move(j)};
}

void AddBuiltins(Registry& r) {
  // The empty parent ends the walk in IsA, and the null loader makes Load refuse "Object" as a
  // type to build.
  r.types["Object"] = {"", nullptr};
  r.types[TextAsset::kTypeName] = {"Object", [](const AssetLoadParams& p) -> std::shared_ptr<Asset> {
                                     return std::make_shared<TextAsset>(*p.data);
                                   }};
  r.types[Texture2D::kTypeName] = {"Object", [](const AssetLoadParams& p) -> std::shared_ptr<Asset> {
                                     PngInfo info;
                                     if (!ReadPngInfo(*p.data, info))
                                       throw std::runtime_error("not a PNG image");
                                     // The texture shares the encoded bytes with the load
                                     // parameters; TextAsset above copies them instead.
                                     return std::make_shared<Texture2D>(info.width, info.height, p.data);
                                   }};
  r.types[AudioClip::kTypeName] = {"Object", [](const AssetLoadParams& p) -> std::shared_ptr<Asset> {
                                     WavInfo info;
                                     std::string reason;
                                     if (!ReadAudioClipInfo(*p.data, info, &reason))
                                       throw std::runtime_error(reason);
                                     return std::make_shared<AudioClip>(info.channels, info.frequency,
                                                                        info.samples, p.data);
                                   }};
  r.types[GameObjectTemplate::kTypeName] = {
      "Object", [](const AssetLoadParams& p) -> std::shared_ptr<Asset> {
        SceneDocument doc = ParseDocument(p);
        if (doc.json["objects"].size() != 1)
          throw std::runtime_error("a template needs exactly one root object");
        return std::make_shared<GameObjectTemplate>(std::move(doc));
      }};
  r.types[SceneAsset::kTypeName] = {"Object", [](const AssetLoadParams& p) -> std::shared_ptr<Asset> {
                                      return std::make_shared<SceneAsset>(ParseDocument(p));
                                    }};
  auto json_loader = [](const AssetLoadParams& p) -> std::shared_ptr<Asset> {
    if (std::string error = engine::JsonNestingError(*p.data); !error.empty())
      throw std::runtime_error("invalid JSON: " + error);
    nlohmann::json j = nlohmann::json::parse(*p.data, nullptr, false);
    if (j.is_discarded()) throw std::runtime_error("invalid JSON");
    // Keeping p.type lets one class serve several kinds: a "Material" loaded here answers
    // "Material" from TypeName().
    return std::make_shared<JsonAsset>(p.type, std::move(j));
  };
  r.types[JsonAsset::kTypeName] = {"Object", json_loader};
  // Kinds whose modules come later load as plain JSON until they register.
  for (const char* t : {"SpriteAtlas", "AnimationClip", "Material", "SkeletonData", "UIPackage"})
    r.types[t] = {"Object", json_loader};
}

Registry& R() {
  // The table is allocated once and never deleted, so it stays usable while other static objects
  // are destroyed. AddBuiltins needs no lock because nobody else can reach the table until the
  // initialiser returns.
  static Registry* r = [] {
    auto* reg = new Registry;
    AddBuiltins(*reg);
    return reg;
  }();
  return *r;
}

}  // namespace

void AssetRegistry::Register(std::string type, std::string parent, AssetLoader loader) {
  auto& r = R();
  std::lock_guard<std::mutex> lock(r.mu);
  // An empty parent becomes "Object", which leaves the built-in root as the only entry without
  // one.
  r.types[std::move(type)] = {parent.empty() ? std::string("Object") : std::move(parent), std::move(loader)};
}

bool AssetRegistry::Has(std::string_view type) {
  auto& r = R();
  std::lock_guard<std::mutex> lock(r.mu);
  return r.types.find(type) != r.types.end();
}

bool AssetRegistry::IsA(std::string_view type, std::string_view requested) {
  // These cases are settled without the table, so even an unregistered type matches itself and
  // "Object".
  if (requested.empty() || requested == "Object" || type == requested) return true;
  auto& r = R();
  std::lock_guard<std::mutex> lock(r.mu);
  std::string_view t = type;
  // The limit ends the walk if registrations form a cycle of parents. For "Prefab" asked as
  // "TextAsset", the first step reaches "Object", whose parent is empty, and the answer is false.
  for (int depth = 0; depth < 32; ++depth) {
    auto it = r.types.find(t);
    if (it == r.types.end() || it->second.parent.empty()) return false;
    t = it->second.parent;
    if (t == requested) return true;
  }
  return false;
}

std::shared_ptr<Asset> AssetRegistry::Load(const AssetLoadParams& p) {
  AssetLoader loader;
  {
    auto& r = R();
    std::lock_guard<std::mutex> lock(r.mu);
    auto it = r.types.find(p.type);
    if (it == r.types.end() || !it->second.loader)
      throw std::runtime_error("no loader for asset type " + p.type);
    // The loader is copied and then run after the lock is released: std::mutex is not recursive,
    // so a loader that used the registry under it would lock it twice.
    loader = it->second.loader;
  }
  auto obj = loader(p);
  if (!obj) throw std::runtime_error("the loader of " + p.type + " answered nothing");
  obj->SetName(p.location);
  return obj;
}

void RegisterJsonAssetKind(std::string type,
                           std::function<std::shared_ptr<Asset>(const std::string&, nlohmann::json)> make) {
  AssetRegistry::Register(type, "Object", [make](const AssetLoadParams& p) -> std::shared_ptr<Asset> {
    if (std::string error = engine::JsonNestingError(*p.data); !error.empty())
      throw std::runtime_error("invalid JSON: " + error);
    nlohmann::json j = nlohmann::json::parse(*p.data, nullptr, false);
    if (j.is_discarded()) throw std::runtime_error("invalid JSON");
    // Without a make function the kind still loads, as a JsonAsset holding the document.
    if (make) return make(p.type, std::move(j));
    return std::make_shared<JsonAsset>(p.type, std::move(j));
  });
}

}  // namespace engine
