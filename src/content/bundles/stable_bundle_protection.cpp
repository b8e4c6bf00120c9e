/*
 * Loads the key profile from the built-in resources into one process-wide state and opens bundles
 * with its key. Initialize parses and checks the profile before it stores the key and profile;
 * GetResourceChannel calls it, but Open, GetLoadCrc and the accessors take the state as it stands,
 * so Initialize has to run before them. The decryption service passes a path to Open, then judges
 * by the type of the returned stream whether the file was protected, which settles both the cache
 * refusal and the CRC.
 */
#include "src/content/bundles/stable_bundle_protection.h"

#include <nlohmann/json.hpp>

#include "engine/assets/builtin.h"
#include "engine/core/crypto.h"
#include "engine/core/errors.h"
#include "engine/core/json_nesting.h"
#include "src/content/bundles/bundle_compatibility.h"
#include "src/content/bundles/stable_bundle_codec.h"
#include "src/content/bundles/stable_bundle_read_stream.h"
#include "src/shell/game_settings.h"

namespace {

// Member by member: a wrong type spoils the whole profile.
bool TakeString(const nlohmann::json& j, const char* name, std::optional<std::string>& out) {
  // Absent and null both succeed and leave out unset; any other non-string type fails.
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// Unlike TakeString, null fails here, as it is not a boolean.
bool TakeBool(const nlohmann::json& j, const char* name, bool& out) {
  auto it = j.find(name);
  if (it == j.end()) return true;
  if (!it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

struct State {
  bool initialized = false;
  std::vector<uint8_t> key;
  std::optional<BundleProtectionProfile> profile;
};

// Allocated once and not deleted, so code running during static destruction can still reach it.
State& S() {
  static State* s = new State;
  return *s;
}

// clear() alone would leave the key bytes in the vector's buffer, so the wipe must come first.
void WipeKey(std::vector<uint8_t>& key) {
  if (!key.empty()) engine::crypto::SecureWipe(key.data(), key.size());
  key.clear();
}

// Runs make before returning, on the calling thread, so lambdas may capture the caller's arguments
// by reference. An exception ends up in the task instead of leaving the call.
template <class T>
engine::Task<T> Answer(auto&& make) {
  engine::TaskSource<T> src;
  try {
    src.SetResult(make());
  } catch (...) {
    src.SetException(std::current_exception());
  }
  return src.task();
}

}  // namespace

/* BundleProtectionProfile */

std::optional<BundleProtectionProfile> BundleProtectionProfile::Parse(const std::string& text) {
  if (!engine::JsonNestingError(text).empty()) return std::nullopt;
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
  // turns into none.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  BundleProtectionProfile p;
  if (auto it = j.find("format"); it != j.end()) {
    // Refuses 1.0 as well, since it parses as a float. Other integers such as 2 pass here and are
    // refused by GetKey.
    if (!it->is_number_integer()) return std::nullopt;
    p.format = it->get<int64_t>();
  }
  if (!TakeBool(j, "enabled", p.enabled) || !TakeBool(j, "verifyEngineCrc", p.verifyEngineCrc) ||
      !TakeString(j, "projectId", p.projectId) || !TakeString(j, "createdUtc", p.createdUtc) ||
      !TakeString(j, "applicationId", p.applicationId) || !TakeString(j, "keyId", p.keyId) ||
      !TakeString(j, "keyBase64", p.keyBase64) || !TakeString(j, "resourceChannel", p.resourceChannel))
    return std::nullopt;
  return p;
}

std::vector<uint8_t> BundleProtectionProfile::GetKey() const {
  if (format != 1) throw engine::InvalidDataError(FormatError);
  std::string decoded;
  if (engine::crypto::Base64Decode(keyBase64.value_or(""), &decoded) != engine::crypto::Base64Result::kOk) {
    engine::crypto::SecureWipe(decoded);
    throw engine::CryptographicError(CorruptError);
  }
  std::vector<uint8_t> key(decoded.begin(), decoded.end());
  engine::crypto::SecureWipe(decoded);
  try {
    // KeyId raises on a wrong key length; Hex yields 32 lower-case digits for the 16-byte id, so
    // an upper-case keyId does not match. Either failure passes through the catch, which wipes the
    // key.
    if (StableBundleCodec::Hex(StableBundleCodec::KeyId(key)) != keyId.value_or(""))
      throw engine::CryptographicError(CorruptError);
  } catch (...) {
    WipeKey(key);
    throw;
  }
  return key;
}

/* StableBundleProtection */

void StableBundleProtection::Initialize() {
  State& s = S();
  if (s.initialized) return;
  std::optional<std::string> text = engine::BuiltinResources::LoadText(ResourceName);
  if (text) {
    std::optional<BundleProtectionProfile> p = BundleProtectionProfile::Parse(*text);
    // The text contains the Base64 key, so it is wiped before the parse result is looked at, and
    // thus also when parsing failed.
    engine::crypto::SecureWipe(*text);
    if (!p) throw engine::InvalidDataError(BundleProtectionProfile::InvalidError);
    // GetKey may raise, so it runs before the state is touched; a later Initialize then tries
    // again. The enabled flag plays no part: a disabled profile still loads its key.
    std::vector<uint8_t> key = p->GetKey();
    WipeKey(s.key);
    s.key = std::move(key);
    s.profile = std::move(p);
  }
  // Also set when the resource is missing, so it is not looked up again until Reset.
  s.initialized = true;
}

std::string StableBundleProtection::GetResourceChannel() {
  Initialize();
  const auto& p = S().profile;
  if (!p || !p->enabled) return "";
  // The channel must be the 10-character prefix followed by the 32-digit keyId, 42 characters in
  // all.
  if (!p->keyId || !p->resourceChannel || *p->resourceChannel != ChannelPrefix + *p->keyId)
    throw engine::InvalidDataError(ChannelError);
  return *p->resourceChannel;
}

std::unique_ptr<engine::Stream> StableBundleProtection::Open(const std::string& path) {
  return BundleCompatibility::Open(std::make_unique<engine::FileStream>(path), S().key);
}

uint32_t StableBundleProtection::GetLoadCrc(const engine::Stream& stream, uint32_t requestedCrc) {
  if (!dynamic_cast<const StableBundleReadStream*>(&stream)) return requestedCrc;
  const auto& p = S().profile;
  // With a requested CRC of 1234, a protected stream gets 1234 if verifyEngineCrc is set and 0
  // otherwise.
  return p && p->verifyEngineCrc ? requestedCrc : 0;
}

void StableBundleProtection::Reset() {
  State& s = S();
  WipeKey(s.key);
  s.profile.reset();
  s.initialized = false;
}

bool StableBundleProtection::initialized() { return S().initialized; }
const std::optional<BundleProtectionProfile>& StableBundleProtection::profile() { return S().profile; }
// A view into the shared state: empty until a profile is loaded, and not to be used after Reset.
std::span<const uint8_t> StableBundleProtection::key() { return S().key; }

/* Services */

engine::DecryptResult StableBundleDecryptionServices::LoadAssetBundle(const engine::DecryptFileInfo& info) {
  engine::DecryptResult r;
  r.managedStream = StableBundleProtection::Open(info.fileLoadPath);
  // Applies to download cache files only, and only when the build setting is on; its default is
  // off.
  if (info.isInDownloadCache && BuildConfig::GetBool(RequireProtectedSetting, false) &&
      !dynamic_cast<const StableBundleReadStream*>(r.managedStream.get())) {
    r.managedStream->Dispose();
    throw engine::InvalidDataError(UnprotectedCacheError);
  }
  r.loadCRC = StableBundleProtection::GetLoadCrc(*r.managedStream, info.fileLoadCRC);
  r.managedReadBufferSize = GetManagedReadBufferSize();
  return r;
}

engine::Task<std::shared_ptr<engine::DecryptResult>> StableBundleDecryptionServices::LoadAssetBundleAsync(
    const engine::DecryptFileInfo& info) {
  return Answer<std::shared_ptr<engine::DecryptResult>>(
      [&] { return std::make_shared<engine::DecryptResult>(LoadAssetBundle(info)); });
}

engine::DecryptResult MyFileOffsetDecryption::LoadAssetBundle(const engine::DecryptFileInfo& info) {
  engine::DecryptResult r;
  r.loadCRC = info.fileLoadCRC;
  // managedStream stays unset; the offset alone tells the package where to start reading.
  r.fileOffset = GetFileOffset();
  return r;
}

engine::Task<std::shared_ptr<engine::DecryptResult>> MyFileOffsetDecryption::LoadAssetBundleAsync(
    const engine::DecryptFileInfo& info) {
  return Answer<std::shared_ptr<engine::DecryptResult>>(
      [&] { return std::make_shared<engine::DecryptResult>(LoadAssetBundle(info)); });
}
