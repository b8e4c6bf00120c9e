// The publisher's BI reports: the envelope, its two record kinds, the
// signature, the preference caches and the one-after-another order of the
// reports of a kind.
//
// Records keep their fields in the report's order; every integer read from
// a cache must be integral and in range, and a cache that is not a JSON
// array of records is logged and read as empty (it would otherwise fail
// every later report of its kind). Times are 64-bit throughout.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/tasks/task.h"

namespace zorv_bi {

enum class FieldKind { Int32, Int64, Text };
struct Field {
  const char* name;
  FieldKind kind;
};

/// A record of one kind: its fields in order, as JSON.
struct Record {
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
};

enum class Kind { Activation, Load };

const std::vector<Field>& Schema(Kind kind);
/// "ZorvActiveBiEventCacheKey" or "ZorvR5VBiEventCacheKey".
const char* CacheKey(Kind kind);
/// "Activation" or "Load".
const char* EventName(Kind kind);

/// Reads a cache text into records; "" or an error (the list is then empty).
std::vector<Record> ReadCache(std::string_view text, Kind kind, std::string& error);
/// Compact JSON of records (invalid UTF-8 replaced).
std::string WriteRecords(const std::vector<Record>& records);

/// Lower-case hexadecimal MD5 of the UTF-8 bytes of `text`.
std::string MD5Code(std::string_view text);
/// MD5Code(event + game tag + timestamp + key).
std::string Sign(std::string_view event, int64_t timestamp, std::string_view key);
/// The signing key of the build, or "" (and `error`) when it is not 32
/// printable ASCII characters.
std::string SigningKey(std::string& error);

/// Unix time in milliseconds; tests replace it (null: the system clock).
extern std::function<int64_t()> g_unix_ms_for_tests;
int64_t UnixSeconds();
int64_t UnixMilliseconds();
struct LocalTime {
  int32_t ymd, ym, hour, minute;
};
/// The local calendar time of a Unix time in seconds.
LocalTime Local(int64_t unix_seconds);

/// Runs `job` after every earlier job of its kind has ended. Main thread.
void Enqueue(Kind kind, std::function<engine::Task<void>()> job);
/// Jobs of a kind not yet ended (tests).
size_t Pending(Kind kind);

/// The envelope around records (the last one the new record).
nlohmann::ordered_json Envelope(Kind kind, int64_t timestamp, const std::string& signature,
                                const std::vector<Record>& records);

}  // namespace zorv_bi
