// The project's bundle key and the decryption services built on it. The key
// comes from the key profile "KqztBundleProtectionProfile", a JSON text among
// the application's built-in resources; the program holds no key of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/package.h"
#include "engine/assets/stream.h"

/// The key profile's members; members absent from the text keep these defaults.
struct BundleProtectionProfile {
  static constexpr const char* InvalidError = "Bundle 密钥配置无效。";
  static constexpr const char* FormatError = "不支持的 Bundle 密钥配置版本。";
  static constexpr const char* CorruptError = "Bundle 密钥配置损坏，请从备份恢复原文件。";

  int64_t format = 1;
  bool enabled = false;
  bool verifyEngineCrc = false;
  std::optional<std::string> projectId;
  std::optional<std::string> createdUtc;
  std::optional<std::string> applicationId;
  std::optional<std::string> keyId;
  std::optional<std::string> keyBase64;
  std::optional<std::string> resourceChannel;

  /// Parses one JSON object; none for anything else (bad JSON, a member of
  /// the wrong type, nesting past the bound).
  static std::optional<BundleProtectionProfile> Parse(const std::string& text);
  /// The 32-byte key, checked against keyId. Raises InvalidDataError for a
  /// format other than 1, CryptographicError for a key that does not decode,
  /// has the wrong length or does not match keyId.
  std::vector<uint8_t> GetKey() const;
};

class StableBundleProtection {
 public:
  static constexpr const char* ResourceName = "KqztBundleProtectionProfile";
  static constexpr const char* ChannelError = "Bundle 资源通道与密钥不一致。";
  static constexpr const char* ChannelPrefix = "bundle-v1-";

  /// Loads the profile once (until Reset); a missing profile means no key.
  /// An error leaves it uninitialised and is raised.
  static void Initialize();
  /// "" without a profile or when it is not enabled; else its checked channel.
  static std::string GetResourceChannel();
  /// Opens the file and answers the stream of its plain bundle.
  static std::unique_ptr<engine::Stream> Open(const std::string& path);
  /// The CRC the engine checks for `stream`: 0 for a protected stream unless
  /// the profile asks for the check.
  static uint32_t GetLoadCrc(const engine::Stream& stream, uint32_t requestedCrc);
  /// Forgets the profile and wipes the key.
  static void Reset();

  static bool initialized();
  static const std::optional<BundleProtectionProfile>& profile();
  static std::span<const uint8_t> key();
};

/// Opens bundles through StableBundleProtection for the package.
class StableBundleDecryptionServices : public engine::IDecryptionServices {
 public:
  static constexpr const char* UnprotectedCacheError = "下载缓存中的 Bundle 未受保护，拒绝加载。";
  /// Build setting: refuse unprotected files from the download cache.
  static constexpr const char* RequireProtectedSetting = "RequireProtectedCacheBundles";

  engine::DecryptResult LoadAssetBundle(const engine::DecryptFileInfo& info) override;
  engine::Task<std::shared_ptr<engine::DecryptResult>> LoadAssetBundleAsync(
      const engine::DecryptFileInfo& info) override;
  virtual uint32_t GetManagedReadBufferSize() const { return 32768; }
};

/// The service the offline and host play modes install.
class MyFileStreamDecryption : public StableBundleDecryptionServices {};

/// A service that opens no stream: the package reads the file itself past
/// its first 32 bytes.
class MyFileOffsetDecryption : public engine::IDecryptionServices {
 public:
  engine::DecryptResult LoadAssetBundle(const engine::DecryptFileInfo& info) override;
  engine::Task<std::shared_ptr<engine::DecryptResult>> LoadAssetBundleAsync(
      const engine::DecryptFileInfo& info) override;
  virtual uint64_t GetFileOffset() const { return 32; }
};
