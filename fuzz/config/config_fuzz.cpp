// Fuzz target: the configuration parse and every cell parser. Each input must
// end in a result or a ConfigError; anything else (a crash, another
// exception, a sanitizer report, a broken round trip) is a finding.
// The first byte picks the entry point; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "src/config/config_mgr.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void ParseText(std::string_view text) {
  ConfigMgr::Reset();
  try {
    ConfigMgr::Parse_Unpacked(text);
    Check(ConfigMgr::AudioConfig() != nullptr && ConfigMgr::SpineBoneDisplayOverlayConfigMap() != nullptr);
  } catch (const ConfigError& e) {
    // The tables before the failing section are set, the rest are not.
    Check(e.Section() >= 0 && e.Section() <= 12);
    Check(ConfigMgr::AudioConfig() == nullptr);
  }
}

template <class F>
void Cell(F&& parse) {
  try {
    parse();
  } catch (const ConfigError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  using U = ConfigUtility;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 8) {
    case 0:
      ParseText(text);
      break;
    case 1:
      try {
        ParseText(U::DecodeBase64(text));
      } catch (const ConfigFormatError&) {
      }
      break;
    case 2:
      Cell([&] { U::ParseInt(text); });
      Cell([&] { U::ParseFloat(text); });
      Cell([&] { U::ParseBool(text); });
      break;
    case 3:
      Cell([&] { U::ParseIntList(text); });
      Cell([&] { U::ParseFloatList(text); });
      Cell([&] { U::ParseStringList(text); });
      break;
    case 4:
      Cell([&] { U::ParseIntList2(text); });
      Cell([&] { U::ParseFloatList2(text); });
      Cell([&] { U::ParseStringList2(text); });
      break;
    case 5:
      Cell([&] { U::ParseIntList3(text); });
      Cell([&] { U::ParseFloatList3(text); });
      Cell([&] { U::ParseStringList3(text); });
      break;
    case 6: {
      // UTF-8 repair is idempotent and survives the Base64 round trip.
      std::string fixed = U::DecodeUtf8(std::string(text));
      Check(U::IsValidUtf8(fixed));
      Check(U::DecodeUtf8(fixed) == fixed);
      Check(U::DecodeBase64(U::EncodeBase64(fixed)) == fixed);
      for (auto e : {U::Encoding::Unicode, U::Encoding::BigEndianUnicode}) {
        Check(U::DecodeBase64(e, U::EncodeBase64(e, fixed)) == fixed);
      }
      break;
    }
    case 7:
      for (int e = 0; e <= 4; ++e) {
        try {
          U::DecodeBase64(static_cast<U::Encoding>(e), text);
        } catch (const ConfigFormatError&) {
        }
      }
      break;
  }
  return 0;
}
