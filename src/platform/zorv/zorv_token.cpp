#include "src/platform/zorv/zorv_token.h"

#include "src/platform/zorv/zorv_json.h"

ZorvToken::ZorvToken(int32_t userId_, Text sdkUserId_, Text userName_, Text sdkUserName_, bool isAdult_,
                     Text token_, Text extend_)
    : userId(userId_),
      sdkUserId(std::move(sdkUserId_)),
      userName(std::move(userName_)),
      sdkUserName(std::move(sdkUserName_)),
      isAdult(isAdult_),
      token(std::move(token_)),
      extend(std::move(extend_)) {}

ZorvToken::ZorvToken(Text errorMsg_) : errorMsg(std::move(errorMsg_)) {}

std::string ZorvToken::toString() const {
  auto b = [](bool v) { return std::string(v ? "True" : "False"); };
  auto t = [](const Text& v) { return v.value_or(""); };
  return "ZorvToken [success=" + b(success) + ", userId=" + std::to_string(userId) +
         ", sdkUserId=" + t(sdkUserId) + ", userName=" + t(userName) + ", sdkUserName=" + t(sdkUserName) +
         ", isAdult=" + b(isAdult) + ", token=" + t(token) + ", timestamp=" + std::to_string(timestamp) +
         ", extend=" + t(extend) + ", errorMsg=" + t(errorMsg) + "]";
}

namespace {

struct FieldError {
  std::string text;
};

void ReadBool(const nlohmann::json& j, const char* key, bool& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (!it->is_boolean()) throw FieldError{std::string("field ") + key + " is not a boolean"};
  out = it->get<bool>();
}

void ReadText(const nlohmann::json& j, const char* key, ZorvToken::Text& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (it->is_null()) {
    out.reset();
    return;
  }
  if (!it->is_string()) throw FieldError{std::string("field ") + key + " is not a text"};
  out = it->get<std::string>();
}

template <class T>
void ReadInt(const nlohmann::json& j, const char* key, T& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  std::optional<T> v;
  if constexpr (sizeof(T) == 4)
    v = zorv_json::ToInt32(*it);
  else
    v = zorv_json::ToInt64(*it);
  if (!v)
    throw FieldError{std::string("field ") + key + " is not a " + (sizeof(T) == 4 ? "32" : "64") +
                     "-bit integer"};
  out = *v;
}

}  // namespace

std::shared_ptr<ZorvToken> ZorvToken::Parse(const std::string& json, std::string& error) {
  std::string where;
  auto j = zorv_json::Parse(json, where);
  if (!j) {
    error = "ZorvToken: " + where;
    return nullptr;
  }
  if (!j->is_object()) {
    error = "ZorvToken: not a JSON object";
    return nullptr;
  }
  auto t = std::make_shared<ZorvToken>();
  try {
    ReadBool(*j, "success", t->success);
    ReadInt(*j, "userId", t->userId);
    ReadText(*j, "sdkUserId", t->sdkUserId);
    ReadText(*j, "userName", t->userName);
    ReadText(*j, "sdkUserName", t->sdkUserName);
    ReadBool(*j, "isAdult", t->isAdult);
    ReadText(*j, "token", t->token);
    ReadInt(*j, "timestamp", t->timestamp);
    ReadText(*j, "extend", t->extend);
    ReadText(*j, "errorMsg", t->errorMsg);
  } catch (const FieldError& e) {
    error = "ZorvToken: " + e.text;
    return nullptr;
  }
  return t;
}
