// Apple purchases in a build without the native bridge: starts answer 0 at
// once; the bridge's call-backs by name parse their record, keep the last
// transaction and call the waiting call-back once. No receipt is logged.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/sdk/publisher_sdk.h"
#include "src/platform/apple/apple_iap_mgr.h"
#include "tests/platform/channel_fixture.h"

namespace platform_test {
namespace {

using AppleTest = ChannelFixture;

// Each start that has a call-back runs it with 0 before returning, so the results are compared
// without stepping a frame. The two payments and the restore give three zeros, and afterwards no
// call is left waiting.
TEST_F(AppleTest, StartsAnswerZeroAtOnce) {
  AppleIAPMgr* m = AppleIAPMgr::Inst();
  EXPECT_EQ(m, AppleIAPMgr::Inst());
  ASSERT_NE(engine::GameObject::Find("[AppleIAPMgr]"), nullptr);
  engine::LogCapture log;
  std::vector<int> got;
  m->Pay(std::string(), std::string("o1"), [&](int c) { got.push_back(c); });
  m->Pay(std::string("p1"), std::string("o2"), [&](int c) { got.push_back(c); });
  m->Restore([&](int c) { got.push_back(c); });
  m->Pay(std::nullopt, std::nullopt, nullptr);  // no call-back: nothing to call
  EXPECT_EQ(got, (std::vector<int>{0, 0, 0}));
  // Two, because the empty string of the first payment and the nullopt of the last both count as
  // an empty product id, while p1 gets past that check.
  EXPECT_EQ(log.Count("[AppleIAP] 下单失败：productId 为空"), 2);
  EXPECT_TRUE(log.Contains("[AppleIAP] 发起支付 productId=p1, cpOrderId=o2"));
  EXPECT_TRUE(log.Contains("[AppleIAP] 当前非 iOS 真机环境，支付已跳过"));
  EXPECT_TRUE(log.Contains("[AppleIAP] 当前非 iOS 真机环境，恢复购买已跳过"));
  EXPECT_FALSE(m->CanMakePayments());
  EXPECT_FALSE(m->HasPendingCall());
}

// The bridge reaches the manager by object name and method name, so the strings here must match
// both exactly. A waiting call-back is used up by the first result that arrives, whichever kind it
// is.
TEST_F(AppleTest, CallbacksByNameKeepTheLastTransactionAndCallOnce) {
  AppleIAPMgr* m = AppleIAPMgr::Inst();
  std::vector<int> got;
  m->SetPendingCallForTests([&](int c) { got.push_back(c); });
  engine::sdk::MessageRouter::Send(
      "[AppleIAPMgr]", "OnAppleIAPPaySuccess",
      R"({"productId": "p", "cpOrderId": "o", "transactionId": "t", "receipt": "R", "code": 0})");
  // This failure carries no transactionId, yet the checks below still find "t" and "R": a failed
  // payment doesn't overwrite the transaction kept from the success.
  engine::sdk::MessageRouter::Send("[AppleIAPMgr]", "OnAppleIAPPayFailed", R"({"cpOrderId": "o"})");
  Frame();
  EXPECT_EQ(got, std::vector<int>{1});  // the second result finds nothing waiting
  EXPECT_EQ(m->LastTransactionId(), "t");
  EXPECT_EQ(m->LastReceipt(), "R");
  // Finishing resets the transaction id and receipt to nullopt but leaves the product and order
  // ids, which can still be read afterwards.
  m->FinishLastTransaction();
  EXPECT_EQ(m->LastTransactionId(), std::nullopt);
  EXPECT_EQ(m->LastReceipt(), std::nullopt);
  EXPECT_EQ(m->LastProductId(), "p");
  EXPECT_EQ(m->LastCpOrderId(), "o");
  // Each result kind, and a purchase started inside the call-back keeps its own.
  struct Case {
    const char* method;
    int code;
  };
  // The code passed to the call-back follows from the method name, since the record is "{}" for
  // every case: the restore success gives 1, the other three give 0.
  for (Case c : {Case{"OnAppleIAPPayFailed", 0}, Case{"OnAppleIAPPayCancel", 0},
                 Case{"OnAppleIAPRestoreSuccess", 1}, Case{"OnAppleIAPRestoreFailed", 0}}) {
    got.clear();
    int inner = -1;
    // The waiting call-back has to be taken out before it is called. If it were cleared
    // afterwards, the one set inside it would be lost and HasPendingCall() would be false.
    m->SetPendingCallForTests([&](int code) {
      got.push_back(code);
      m->SetPendingCallForTests([&](int x) { inner = x; });
    });
    engine::sdk::MessageRouter::Deliver("[AppleIAPMgr]", c.method, "{}");
    EXPECT_EQ(got, std::vector<int>{c.code}) << c.method;
    EXPECT_TRUE(m->HasPendingCall()) << c.method;  // the inner one still waits
    EXPECT_EQ(inner, -1);
    // Uses up the inner call-back while inner is still in scope, as it holds a reference to that
    // variable.
    engine::sdk::MessageRouter::Deliver("[AppleIAPMgr]", "OnAppleIAPPayCancel", "{}");
    EXPECT_EQ(inner, 0) << c.method;
  }
}

// The success method reports 1 even when its text can't be parsed. The kept values are then empty
// strings, not the nullopt that a finished transaction leaves.
TEST_F(AppleTest, ANonJsonSuccessIsAParseErrorWithEmptyValuesAndStillCallsBackOne) {
  AppleIAPMgr* m = AppleIAPMgr::Inst();
  engine::LogCapture log;
  int got = -1;
  m->SetPendingCallForTests([&](int c) { got = c; });
  m->OnAppleIAPPaySuccess("not json at all");
  EXPECT_EQ(got, 1);
  EXPECT_EQ(m->LastTransactionId(), "");
  EXPECT_EQ(m->LastProductId(), "");
  EXPECT_TRUE(log.Contains("[AppleIAP] 回调解析失败：not json at all, syntax error at byte"));
}

// A bad field spoils the whole record: product "p" with code 1e300 comes back with an empty
// product and code 0. A literal null is an empty record without an error.
TEST_F(AppleTest, ParseReadsTheRecordOrAnswersAnEmptyOne) {
  struct Case {
    std::string json;
    bool error;
    std::string productId;
    int code;
  };
  // The codes sit on both sides of the int limits: 2147483647 is kept and 2147483648 is an error.
  // A fraction within range is cut, so 7.9 gives 7. The last text nests 100000 arrays and must end
  // as a parse error, not exhaust the stack.
  const Case cases[] = {
      {R"({"productId": "p", "code": 5})", false, "p", 5},
      {R"({"code": -2147483648})", false, "", -2147483648},
      {R"({"code": 2147483647})", false, "", 2147483647},
      {R"({"code": 7.9})", false, "", 7},
      {"null", false, "", 0},
      {R"({"productId": "p", "code": 1e300})", true, "", 0},
      {R"({"code": 2147483648})", true, "", 0},
      {R"({"code": -2147483649})", true, "", 0},
      {R"({"code": "5"})", true, "", 0},
      {R"({"productId": 5})", true, "", 0},
      {"[1]", true, "", 0},
      {"", true, "", 0},
      {std::string(100000, '[') + std::string(100000, ']'), true, "", 0},
  };
  for (const Case& c : cases) {
    engine::LogCapture log;
    auto r = AppleIAPMgr::Parse(c.json);
    ASSERT_NE(r, nullptr);
    // The message shows at most 40 characters, as the nested case is 200000 long.
    EXPECT_EQ(log.Contains("[AppleIAP] 回调解析失败："), c.error) << c.json.substr(0, 40);
    EXPECT_EQ(r->productId, c.productId) << c.json.substr(0, 40);
    EXPECT_EQ(r->code, c.code) << c.json.substr(0, 40);
  }
}

TEST_F(AppleTest, NoReceiptReachesTheLog) {
  AppleIAPMgr* m = AppleIAPMgr::Inst();
  const std::string secret = "RCPT-SECRET-0123";
  engine::LogCapture log;
  // The texts cover the shapes a receipt can arrive in: a valid record, a space before the colon
  // with an escaped quote inside the value, JSON cut short, a query string, and a bare number. The
  // number text doesn't contain the secret, so it is checked by its own digits below.
  for (const std::string& text : {
           R"({"productId": "p", "receipt": ")" + secret + R"(", "transactionId": "t"})",
           R"({"receipt" : ")" + secret + R"(\"x", "code": 1e300})",  // parse error
           R"({"receipt": ")" + secret + R"(", )",                    // broken JSON
           "receipt=" + secret + "&other=1",                          // not JSON
           R"({"receipt": )" + std::string("12345") + secret.substr(0, 0) + "}",
       }) {
    m->SetPendingCallForTests(nullptr);
    // The same text goes through all five result methods, as each takes the raw text.
    m->OnAppleIAPPaySuccess(text);
    m->OnAppleIAPPayFailed(text);
    m->OnAppleIAPPayCancel(text);
    m->OnAppleIAPRestoreSuccess(text);
    m->OnAppleIAPRestoreFailed(text);
  }
  EXPECT_TRUE(log.Contains("[AppleIAP] 恢复购买完成 "));
  EXPECT_TRUE(log.Contains("\"receipt\": \"***\""));
  // Masking stops at the ampersand, so the fields after the receipt stay readable in the log.
  EXPECT_TRUE(log.Contains("receipt=***&other=1"));
  EXPECT_FALSE(log.Contains("12345"));
  for (const auto& e : log.Entries()) EXPECT_EQ(e.text.find(secret), std::string::npos) << e.text;
}

}  // namespace
}  // namespace platform_test
