// The publisher's login token record: ten fields, read from the SDK's JSON
// by field name. The token text is secret: nothing here logs it, and a
// parse error says where the text broke, never what it held.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/object.h"

class ZorvToken : public engine::RefObject {
 public:
  using Text = std::optional<std::string>;

  bool success = false;
  int32_t userId = 0;
  Text sdkUserId;
  Text userName;
  Text sdkUserName;
  bool isAdult = false;
  Text token;
  int64_t timestamp = 0;
  Text extend;
  Text errorMsg;

  ZorvToken() = default;
  ZorvToken(int32_t userId, Text sdkUserId, Text userName, Text sdkUserName, bool isAdult, Text token,
            Text extend);
  explicit ZorvToken(Text errorMsg);

  bool isSuccess() const { return success; }
  void setSuccess(bool v) { success = v; }
  int32_t getUserId() const { return userId; }
  void setUserId(int32_t v) { userId = v; }
  Text getSdkUserId() const { return sdkUserId; }
  void setSdkUserId(Text v) { sdkUserId = std::move(v); }
  Text getUserName() const { return userName; }
  void setUserName(Text v) { userName = std::move(v); }
  Text getSdkUserName() const { return sdkUserName; }
  void setSdkUserName(Text v) { sdkUserName = std::move(v); }
  bool getIsAdult() const { return isAdult; }
  void setIsAdult(bool v) { isAdult = v; }
  Text getToken() const { return token; }
  void setToken(Text v) { token = std::move(v); }
  int64_t getTimestamp() const { return timestamp; }
  void setTimestamp(int64_t v) { timestamp = v; }
  Text getExtend() const { return extend; }
  void setExtend(Text v) { extend = std::move(v); }
  Text getErrorMsg() const { return errorMsg; }
  void setErrorMsg(Text v) { errorMsg = std::move(v); }

  std::string toString() const;
  std::string ToString() const override { return "ZorvToken"; }

  /// Reads a token from the SDK's JSON; on failure answers null and sets
  /// `error` to a text without the token ("ZorvToken: field userId is not a
  /// 32-bit integer"). Never throws.
  static std::shared_ptr<ZorvToken> Parse(const std::string& json, std::string& error);
};
