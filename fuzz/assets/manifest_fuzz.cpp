// Fuzz target: the version file and manifest parsers, as a content server
// feeds them. Each input must end in a value or an error status; anything
// else (a crash, an escaping exception, a sanitizer report, a parsed value
// that breaks the checks) is a finding. The first byte picks the parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets/manifest.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void Manifest(std::string_view text) {
  auto m = engine::PackageManifest::TryParse(text);
  if (!m.ok()) return;
  Check(engine::IsSafeFileName(m->version));
  uint64_t total = 0;
  for (const auto& b : m->bundles) {
    Check(engine::IsSafeFileName(b.name) && b.sha256.size() == 64);
    Check(b.size <= (uint64_t{1} << 40) - total);
    total += b.size;
    Check(m->FindBundle(b.name) == &b);
  }
  for (const auto& a : m->assets) {
    Check(engine::IsSafeLocation(a.location) && engine::IsSafeLocation(a.path));
    Check(a.bundle.empty() || m->FindBundle(a.bundle) != nullptr);
    Check(m->FindAsset(a.location) == &a);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    Manifest(text);
  } else {
    auto v = engine::ParsePackageVersion(text);
    if (v.ok()) Check(!v->empty() && engine::IsSafeFileName(*v));
  }
  return 0;
}
