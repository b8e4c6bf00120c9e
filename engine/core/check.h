// The first two error tiers. (The third, expected failures, is Status.)
//
// Programmer bugs: CHECK(cond) logs "CHECK failed: <file>:<line>: <cond>"
// (plus an optional message) to the engine log at the assert level, which
// reaches standard error at once, then aborts. DCHECK is the same in debug
// builds and compiles to nothing with NDEBUG (its condition is not run).
//
// Bad data from tables, scripts or the network: the ERR_FAIL_* helpers log
// their message at error level (WARN_FAIL_* at warning level) and return
// from the calling function, with a safe value for the _V forms. They are
// the opposite of an assert: the condition names the bad case, and the
// program goes on. The message is logged as given, so a caller keeps its
// exact log text.
#pragma once

#include <string_view>

#include "engine/core/log.h"

namespace engine::detail {
[[noreturn]] void CheckFailed(const char* file, int line, const char* condition, std::string_view message);
}  // namespace engine::detail

#define CHECK(cond) ((cond) ? (void)0 : ::engine::detail::CheckFailed(__FILE__, __LINE__, #cond, {}))
#define CHECK_MSG(cond, msg) \
  ((cond) ? (void)0 : ::engine::detail::CheckFailed(__FILE__, __LINE__, #cond, (msg)))

#ifdef NDEBUG
#define DCHECK(cond) ((void)sizeof(!(cond)))
#else
#define DCHECK(cond) CHECK(cond)
#endif

/// Logs `msg` at error level and returns (void functions) when `cond` holds.
#define ERR_FAIL_COND(cond, msg) \
  do {                           \
    if (cond) {                  \
      ::engine::LogError(msg);   \
      return;                    \
    }                            \
  } while (0)

/// Logs `msg` at error level and returns `retval` when `cond` holds.
#define ERR_FAIL_COND_V(cond, retval, msg) \
  do {                                     \
    if (cond) {                            \
      ::engine::LogError(msg);             \
      return retval;                       \
    }                                      \
  } while (0)

/// Logs `msg` at warning level and returns `retval` when `cond` holds.
#define WARN_FAIL_COND_V(cond, retval, msg) \
  do {                                      \
    if (cond) {                             \
      ::engine::LogWarning(msg);            \
      return retval;                        \
    }                                       \
  } while (0)
