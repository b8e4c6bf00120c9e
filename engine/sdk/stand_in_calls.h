// The record the ad bridge and channel SDK stand-ins keep: the calls made,
// answers queued per method, and the device profile's answers taken one
// per call and then the last. Not locked: both are used from the main
// thread only; how each delivers its call-backs stays its own.
#pragma once

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::sdk::detail {

template <class Call>
class StandInCalls {
 public:
  void Add(Call call) { calls_.push_back(std::move(call)); }
  const std::vector<Call>& All() const { return calls_; }
  int Count(const std::string& method) const {
    int n = 0;
    for (const Call& c : calls_) n += c.method == method;
    return n;
  }
  void Queue(const std::string& method, nlohmann::json answer) {
    queued_[method].push_back(std::move(answer));
  }
  /// The queued answer of `method`, else its entry in the profile's answers
  /// (`answers()` is read only then; a list gives one per call, then the
  /// last), else null.
  template <class Answers>
  nlohmann::json Answer(const std::string& method, Answers&& answers) {
    auto q = queued_.find(method);
    if (q != queued_.end() && !q->second.empty()) {
      nlohmann::json a = std::move(q->second.front());
      q->second.pop_front();
      return a;
    }
    nlohmann::json section = answers();
    if (!section.is_object()) return nullptr;
    auto it = section.find(method);
    if (it == section.end()) return nullptr;
    if (!it->is_array()) return *it;
    if (it->empty()) return nullptr;
    size_t n = profileUses_[method]++;
    return (*it)[std::min(n, it->size() - 1)];
  }
  void Clear() {
    calls_.clear();
    queued_.clear();
    profileUses_.clear();
  }

 private:
  std::vector<Call> calls_;
  std::map<std::string, std::deque<nlohmann::json>> queued_;
  std::map<std::string, size_t> profileUses_;
};

}  // namespace engine::sdk::detail
