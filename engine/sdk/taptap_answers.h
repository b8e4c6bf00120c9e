// Shared machinery of the TapTap and purchasing stand-ins: answers queued
// per call or read from a section of the device profile, calls held until
// a test releases them, and delivery on the main thread that logs a
// throwing client call-back instead of letting it out.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::sdk::detail {

class AnswerBook {
 public:
  using Resolver = std::function<void(const nlohmann::json&)>;

  explicit AnswerBook(std::string section) : section_(std::move(section)) {}
  /// The next answer for `method`: a queued one, else the profile's entry
  /// for this call; none means the default.
  std::optional<nlohmann::json> Next(const std::string& method);
  void Queue(const std::string& method, nlohmann::json answer);
  /// Keeps a held call of `method` open.
  void Hold(const std::string& method, Resolver resolver);
  /// Hands `answer` to the oldest held call of `method` on the main thread.
  bool Release(const std::string& method, nlohmann::json answer);
  void Reset();

 private:
  std::string section_;
  std::mutex mu_;
  std::map<std::string, std::deque<nlohmann::json>> queued_;
  std::map<std::string, size_t> used_;
  std::map<std::string, std::deque<Resolver>> held_;
  std::string profile_seen_;
};

/// Runs `fn` on the main thread at the next frame; an exception it throws
/// is logged as the failure of `what`.
void Deliver(std::string what, std::function<void()> fn);

/// Whether `answer` is the text "hold".
inline bool IsHold(const nlohmann::json& answer) {
  return answer.is_string() && answer.get<std::string>() == "hold";
}
/// The "error" text of an answer, if it is one.
std::optional<std::string> ErrorOf(const nlohmann::json& answer);

/// The calls of one method among `calls`, in order.
template <class Call>
std::vector<Call> CallsOf(const std::vector<Call>& calls, const std::string& method) {
  std::vector<Call> out;
  for (const Call& c : calls)
    if (c.method == method) out.push_back(c);
  return out;
}

}  // namespace engine::sdk::detail
