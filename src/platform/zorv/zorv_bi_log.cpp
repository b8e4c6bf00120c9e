/*
 * Builds, signs and converts to and from JSON the records of two BI events, activation and load.
 * Schema fixes each kind's field names and types; ReadCache checks cached text against it and
 * WriteRecords turns records back into text. For an outgoing message, SigningKey supplies the key,
 * Sign hashes it with the event name and timestamp, and Envelope sets the signature beside the
 * records. Sign and Envelope must be given the same event and timestamp, or the signature does not
 * match the envelope that carries it.
 */
#include "src/platform/zorv/zorv_bi_log.h"

#include <chrono>
#include <ctime>

#include "engine/core/crypto.h"
#include "engine/core/log.h"
#include "src/platform/zorv/zorv_json.h"
#include "src/shell/game_settings.h"

namespace zorv_bi {

// When set, it replaces the system clock in UnixMilliseconds and so in UnixSeconds too; left
// empty, real time is used.
std::function<int64_t()> g_unix_ms_for_tests;

// ReadCache fills each record by walking this list, so a field that is not listed here does not
// survive a reload. The lists are built once and live until the program ends, which makes the
// returned reference lasting.
const std::vector<Field>& Schema(Kind kind) {
  using K = FieldKind;
  // ZorvActiveBiLogData
  static const std::vector<Field> active = {
      {"log_time", K::Int64},    {"log_ymd", K::Int32},    {"log_ym", K::Int32},
      {"hour", K::Int32},        {"minute", K::Int32},     {"event_time", K::Int64},
      {"ip", K::Text},           {"udid", K::Text},        {"mac", K::Text},
      {"imei", K::Text},         {"idfa", K::Text},        {"group_id", K::Int32},
      {"platform_tag", K::Text}, {"channel_id", K::Int32}, {"sub_channel_id", K::Int32},
      {"is_emulator", K::Int32}, {"app_channel", K::Text}, {"app_version", K::Text},
      {"udid_random", K::Text}};
  // ZorvR5VBiLogData
  static const std::vector<Field> load = {{"log_time", K::Int64},
                                          {"log_ymd", K::Int32},
                                          {"log_ym", K::Int32},
                                          {"hour", K::Int32},
                                          {"minute", K::Int32},
                                          {"event_time", K::Int64},
                                          {"ip", K::Text},
                                          {"udid", K::Text},
                                          {"channel_id", K::Int32},
                                          {"sub_channel_id", K::Int32},
                                          {"app_channel", K::Text},
                                          {"timezone_offset", K::Int32},
                                          {"server", K::Int32},
                                          {"role_id", K::Text},
                                          {"role_name", K::Text},
                                          {"role_level", K::Int32},
                                          {"role_power", K::Int64},
                                          {"total_pay", K::Int64},
                                          {"account_id", K::Text},
                                          {"start_or_end", K::Int64},
                                          {"size_total", K::Int64},
                                          {"version_start", K::Text},
                                          {"version_end", K::Text},
                                          {"time", K::Int64},
                                          {"size_downloaded", K::Int64}};
  // Any kind other than Activation gets the load list. CacheKey and EventName choose the same way,
  // so a new kind needs a branch in all three.
  return kind == Kind::Activation ? active : load;
}

const char* CacheKey(Kind kind) {
  return kind == Kind::Activation ? "ZorvActiveBiEventCacheKey" : "ZorvR5VBiEventCacheKey";
}
const char* EventName(Kind kind) { return kind == Kind::Activation ? "Activation" : "Load"; }

// Reads all or nothing: a single bad record gives an empty list and an error that names its index
// and field. An empty result therefore means an empty cache only if error is empty too.
std::vector<Record> ReadCache(std::string_view text, Kind kind, std::string& error) {
  error.clear();
  std::string where;
  auto j = zorv_json::Parse(text, where);
  if (!j) {
    error = "BI cache " + std::string(CacheKey(kind)) + ": " + where;
    return {};
  }
  std::vector<Record> out;
  if (j->is_null()) return out;  // a null list is an empty one
  if (!j->is_array()) {
    error = "BI cache " + std::string(CacheKey(kind)) + ": not a JSON array";
    return {};
  }
  const auto& schema = Schema(kind);
  for (size_t i = 0; i < j->size(); ++i) {
    const auto& e = (*j)[i];
    auto bad = [&](const std::string& why) {
      error = "BI cache " + std::string(CacheKey(kind)) + ": record " + std::to_string(i) + " " + why;
    };
    if (!e.is_object()) {
      bad("is not an object");
      return {};
    }
    Record r;
    // The schema drives the loop, not the JSON. Unknown members are dropped, and missing or null
    // ones get a default, so a cache written before a field was added still loads.
    for (const Field& f : schema) {
      auto it = e.find(f.name);
      bool present = it != e.end() && !it->is_null();
      switch (f.kind) {
        case FieldKind::Int32: {
          // An absent number is given 0 explicitly, since an empty optional stands for a value
          // that does not convert and rejects the whole cache.
          auto v = present ? zorv_json::ToInt32(*it) : std::optional<int32_t>(0);
          if (!v) {
            bad(std::string("field ") + f.name + " is not a 32-bit integer");
            return {};
          }
          r.fields[f.name] = *v;
          break;
        }
        case FieldKind::Int64: {
          auto v = present ? zorv_json::ToInt64(*it) : std::optional<int64_t>(0);
          if (!v) {
            bad(std::string("field ") + f.name + " is not a 64-bit integer");
            return {};
          }
          r.fields[f.name] = *v;
          break;
        }
        case FieldKind::Text:
          if (present && !it->is_string()) {
            bad(std::string("field ") + f.name + " is not a text");
            return {};
          }
          // An absent text stays JSON null and is thereby kept apart from a text that is present
          // but empty.
          r.fields[f.name] =
              present ? nlohmann::ordered_json(it->get<std::string>()) : nlohmann::ordered_json();
          break;
      }
    }
    out.push_back(std::move(r));
  }
  return out;
}

// Writes the fields as they stand, without checking them against the schema; no records give an
// empty JSON array.
std::string WriteRecords(const std::vector<Record>& records) {
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  for (const auto& r : records) a.push_back(r.fields);
  return zorv_json::Dump(a);
}

std::string MD5Code(std::string_view text) { return engine::crypto::HexEncode(engine::crypto::Md5(text)); }

// The parts are joined without separators, so their order and the decimal form of the timestamp
// are part of the signature. Event "Load" at 1700000000 hashes "Loadqmvtor1700000000" followed by
// the key.
std::string Sign(std::string_view event, int64_t timestamp, std::string_view key) {
  std::string text;
  text.append(event).append("qmvtor").append(std::to_string(timestamp)).append(key);
  std::string sig = MD5Code(text);
  // The joined text contains the key, so it is wiped, but only after the hash has been taken from
  // it.
  engine::crypto::SecureWipe(text);
  return sig;
}

// Accepts exactly 32 characters from 0x21 to 0x7E, so a space or a non-ASCII byte fails. On
// failure it sets error and returns an empty string; on success error keeps its former content, so
// callers should test the key.
std::string SigningKey(std::string& error) {
  std::string key = BuildConfig::GetString("ZorvBiSignKey", "");
  bool ok = key.size() == 32;
  for (unsigned char c : key) ok = ok && c > 0x20 && c < 0x7F;
  if (!ok) {
    error = "the BI signing key (build setting ZorvBiSignKey) must be 32 printable ASCII characters";
    engine::crypto::SecureWipe(key);
    return "";
  }
  return key;
}

int64_t UnixMilliseconds() {
  if (g_unix_ms_for_tests) return g_unix_ms_for_tests();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t UnixSeconds() {
  int64_t ms = UnixMilliseconds();
  // Rounds down on both sides of the epoch, where plain division would round towards zero: 1999 ms
  // gives 1, -1 ms gives -1 and -1001 ms gives -2.
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

// Converts to the local time zone and packs the date into decimal numbers: 5 March 2024, 14:07
// gives 20240305, 202403, 14 and 7. A time that cannot be converted gives four zeros.
LocalTime Local(int64_t unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return LocalTime{0, 0, 0, 0};
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
  int32_t year = tm.tm_year + 1900, month = tm.tm_mon + 1;
  return LocalTime{year * 10000 + month * 100 + tm.tm_mday, year * 100 + month, tm.tm_hour, tm.tm_min};
}

// Inserts the signature as given, without checking it. With no records, data is still an array,
// just an empty one.
nlohmann::ordered_json Envelope(Kind kind, int64_t timestamp, const std::string& signature,
                                const std::vector<Record>& records) {
  nlohmann::ordered_json env = nlohmann::ordered_json::object();
  env["event"] = EventName(kind);
  env["game_tag"] = "qmvtor";
  env["timestamp"] = timestamp;
  env["signature"] = signature;
  nlohmann::ordered_json data = nlohmann::ordered_json::array();
  for (const auto& r : records) data.push_back(r.fields);
  env["data"] = std::move(data);
  return env;
}

}  // namespace zorv_bi
