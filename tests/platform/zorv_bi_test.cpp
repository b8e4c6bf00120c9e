// The publisher's BI reports against the BI peer: signatures, the envelope,
// the caches and the order of the reports of one kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine/core/log.h"
#include "engine/sdk/publisher_sdk.h"
#include "tests/net/peer_process.h"
#include "tests/platform/zorv_fixture.h"

namespace platform_test {
namespace {

using engine::Device;
using engine::JavaAnswer;
using engine::PlayerPrefs;

// Runs the publisher manager against a local peer process. A test starts the peer, submits through
// the manager, steps the engine until nothing is pending, then compares the bodies the peer
// printed with the cache left in the preferences. TZ is saved and restored because the envelope
// test changes it for the whole process.
class ZorvBiTest : public ZorvFixture {
 protected:
  void SetUp() override {
    ZorvFixture::SetUp();
    // The text is copied because a later setenv may invalidate the pointer from getenv. An unset
    // variable is kept apart from an empty one, so that TearDown can restore either state.
    const char* tz = std::getenv("TZ");
    old_tz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
  }
  // The base goes first because it waits for running reports, and those may still need the peer's
  // answer. Only then is the peer stopped.
  void TearDown() override {
    ZorvFixture::TearDown();
    peer_.reset();
    if (old_tz_)
      setenv("TZ", old_tz_->c_str(), 1);
    else
      unsetenv("TZ");
    // The C library caches the zone, so changing the variable must be followed by tzset.
    tzset();
  }

  /// Starts the peer with its answers and points the development endpoint at it.
  void StartPeer(const std::string& answers, double slow = 12) {
    peer_ = std::make_unique<net_test::PeerProcess>(
        "bi_report_peer.py",
        std::vector<std::string>{"--key", kKey, "--answers", answers, "--slow", std::to_string(slow)});
    // A fatal assertion in a helper leaves only the helper; the calling test carries on.
    ASSERT_GT(peer_->port(), 0);
    // The port is known only once the peer runs, so the endpoint can't be set earlier.
    SetEndpoint("http://127.0.0.1:" + std::to_string(peer_->port()) + "/data/report");
  }

  /// The bodies the peer received (after waiting for `n` of them).
  std::vector<nlohmann::json> Reports(size_t n) {
    // Waits for at least n, so a surplus report doesn't hang here but shows up in the caller's
    // exact size check. The result holds the reports since the peer started, not just the new
    // ones.
    EXPECT_TRUE(peer_->WaitFor([&] { return static_cast<size_t>(peer_->Count("REPORT ")) >= n; }, 20));
    std::vector<nlohmann::json> out;
    for (const std::string& l : peer_->Lines()) {
      if (l.rfind("REPORT ", 0) != 0) continue;
      // The peer states its verdict on the signature in the line itself, ahead of the body, so a
      // report with a bad signature fails in whichever test reads it.
      EXPECT_NE(l.find(" sig=ok "), std::string::npos) << l;
      // The body starts at the first brace of the line, so the fields printed before it must not
      // contain one.
      out.push_back(nlohmann::json::parse(l.substr(l.find('{'))));
    }
    return out;
  }

  bool Idle() const {
    return zorv_bi::Pending(zorv_bi::Kind::Activation) == 0 && zorv_bi::Pending(zorv_bi::Kind::Load) == 0 &&
           HttpUtils::ActiveRequests() == 0;
  }
  // Idle covers both report kinds as well as the HTTP requests, so the cache is read only after
  // the outcome has been handled.
  void WaitIdle() {
    ASSERT_TRUE(StepUntil([this] { return Idle(); }, 30));
  }

  // The fallback text tells a key that was never written from a stored empty array, "[]".
  static std::string Cached(zorv_bi::Kind k) {
    return PlayerPrefs::GetString(zorv_bi::CacheKey(k), "<none>");
  }

  // Both ends are included: Records(1, 15) gives fifteen entries with log_time 1 to 15. The udid
  // "old" sets them apart from a freshly made record.
  static std::string Records(int from, int to) {
    nlohmann::json a = nlohmann::json::array();
    for (int i = from; i <= to; ++i) a.push_back({{"log_time", i}, {"udid", "old"}});
    return a.dump();
  }

  // Null until StartPeer runs, so Reports may only be called after it.
  std::unique_ptr<net_test::PeerProcess> peer_;
  std::optional<std::string> old_tz_;
};

TEST_F(ZorvBiTest, SignaturesAreTheMd5OfEventTagTimeAndKey) {
  struct Case {
    const char* event;
    int64_t timestamp;
    const char* signature;
  };
  // The first two cases differ only in the event, which shows that it is part of the signed text.
  // 2147483648 is 2^31, one past the largest signed 32-bit value, so a narrowed timestamp would
  // change the third signature.
  for (Case c : {Case{"Activation", 1700000000, "e1c89ea599d8b6a7be053f70f27f2300"},
                 Case{"Load", 1700000000, "4f0ad0a622f26aa567faa42494290733"},
                 Case{"Activation", 2147483648LL, "10734f673f727015fdc1b8d321b84c95"}})
    EXPECT_EQ(zorv_bi::Sign(c.event, c.timestamp, kKey), c.signature) << c.event << " " << c.timestamp;
}

TEST_F(ZorvBiTest, ActivationEnvelopeIsTheGoldenTextAndClearsTheCache) {
  // POSIX zone offsets count westwards, so "CST-8" lies eight hours east of UTC. 1700000000 is
  // 22:13:20 UTC on 14 November 2023, hence 06:13 on the 15th locally: log_ymd 20231115, hour 6,
  // minute 13.
  setenv("TZ", "CST-8", 1);
  tzset();
  // One clock reading feeds both precisions: 1700000000123 ms stays whole in event_time and
  // becomes 1700000000 seconds in timestamp and log_time.
  zorv_bi::g_unix_ms_for_tests = [] { return int64_t{1700000000123}; };
  // getCommonInfo is JSON text inside a JSON string, hence the escaped quotes. Its isEmulator true
  // turns up as is_emulator 1 in the report.
  ASSERT_EQ(Device::SetProfileJson(R"({"activity": {"getDeviceUID": "udid-1", "getImei": "imei-1",
      "getChannelID": 12, "getSubChannelID": 34, "getCommonInfo": "{\"isEmulator\": true}",
      "getChannelName": "chan", "getDeviceIDRandom": "rnd"}})"),
            "");
  GlobalVar::MacAddress = "02:00";
  settings_->Ver = "1.2.3";
  StartPeer("200");
  ZorvSDKMgr* m = Make();
  engine::LogCapture log;
  m->submitActiveBiData();
  WaitIdle();
  const std::string golden =
      R"({"event":"Activation","game_tag":"qmvtor","timestamp":1700000000,)"
      R"("signature":"e1c89ea599d8b6a7be053f70f27f2300","data":[{"log_time":1700000000,"log_ymd":20231115,)"
      R"("log_ym":202311,"hour":6,"minute":13,"event_time":1700000000123,"ip":"0.0.0.0","udid":"udid-1",)"
      R"("mac":"02:00","imei":"imei-1","idfa":"","group_id":2,"platform_tag":"ruzak","channel_id":12,)"
      R"("sub_channel_id":34,"is_emulator":1,"app_channel":"chan","app_version":"1.2.3","udid_random":"rnd"}]})";
  auto reports = Reports(1);
  ASSERT_EQ(reports.size(), 1u);
  // Parsing and dumping sorts the keys on both sides, so this compares content only. The order of
  // the fields is pinned by the log check below, which needs the golden text byte for byte.
  EXPECT_EQ(reports[0].dump(), nlohmann::json::parse(golden).dump());
  auto infos = log.Texts(engine::LogType::Log);
  EXPECT_NE(std::find(infos.begin(), infos.end(), golden), infos.end());
  EXPECT_NE(std::find(infos.begin(), infos.end(), std::string(R"({"code": 200})") + "----data:" + golden),
            infos.end());
  EXPECT_TRUE(log.Contains("Zorv Activation BI Submit Success========"));
  EXPECT_EQ(Cached(zorv_bi::Kind::Activation), "[]");
  // The signing key must not leak into the log, although the signed body is logged in full.
  EXPECT_EQ(log.Count(kKey), 0);
}

TEST_F(ZorvBiTest, FailedReportsKeepTheNewestTenAndTheNewOne) {
  // Fifteen old records go in. The oldest five are dropped, 6 to 15 stay as data[0] to data[9],
  // and the new record is appended, which makes eleven.
  PlayerPrefs::SetString(ZorvSDKMgr::ZorvActiveBiEventCacheKey, Records(1, 15));
  StartPeer("500");
  ZorvSDKMgr* m = Make();
  engine::LogCapture log;
  m->submitActiveBiData();
  WaitIdle();
  auto reports = Reports(1);
  ASSERT_EQ(reports.size(), 1u);
  const auto& data = reports[0]["data"];
  ASSERT_EQ(data.size(), 11u);
  EXPECT_EQ(data[0]["log_time"], 6);
  EXPECT_EQ(data[9]["log_time"], 15);
  // No device id was set up, so the new record has an empty udid where the old ones have "old".
  EXPECT_EQ(data[10]["udid"], "");
  EXPECT_TRUE(log.Contains("Zorv Activation BI Submit Fail========"));
  // The cache holds exactly what was sent.
  EXPECT_EQ(nlohmann::json::parse(Cached(zorv_bi::Kind::Activation)), data);
}

TEST_F(ZorvBiTest, PostsPastTheTimeOutFailAndKeepTheRecord) {
  // The peer's delay has to exceed the client's time-out, yet the failure must still arrive within
  // the 30 seconds of WaitIdle.
  StartPeer("slow", 12);
  ZorvSDKMgr* m = Make();
  m->submitActiveBiData();
  WaitIdle();
  EXPECT_EQ(nlohmann::json::parse(Cached(zorv_bi::Kind::Activation)).size(), 1u);
}

TEST_F(ZorvBiTest, AReportOutlivesItsManager) {
  StartPeer("500");
  ZorvSDKMgr* m = Make();
  m->submitActiveBiData();
  // Destroyed straight after submitting, with no frame in between, so the report must finish and
  // store its record without touching the manager.
  engine::GameObject::Destroy(m->gameObject());
  WaitIdle();
  EXPECT_EQ(nlohmann::json::parse(Cached(zorv_bi::Kind::Activation)).size(), 1u);
  // Nothing receives messages under this name any more, which confirms that the manager was really
  // gone.
  EXPECT_FALSE(engine::sdk::MessageRouter::Deliver("[SDKMgr]", "onReceiveCode", "1"));
}

TEST_F(ZorvBiTest, UnreadableCachesAreLoggedAndReadAsEmpty) {
  struct Case {
    std::string cache;
    bool error;
  };
  // Besides broken syntax and wrong types, the table holds numbers that don't fit their field:
  // 1e300 for a time and 2147483648, one too many for a signed 32-bit channel id. The last text
  // nests arrays 600 deep. JSON null counts as an empty cache and logs no error.
  const Case cases[] = {{"null", false},
                        {"{", true},
                        {R"({"a": 1})", true},
                        {"[1]", true},
                        {R"([{"log_time": 1e300}])", true},
                        {R"([{"channel_id": 2147483648}])", true},
                        {R"([{"udid": 5}])", true},
                        {std::string(600, '[') + std::string(600, ']'), true}};
  StartPeer("");
  ZorvSDKMgr* m = Make();
  // The peer serves all the cases, and Reports returns everything since its start, so the expected
  // size grows by one per case.
  size_t sent = 0;
  for (const Case& c : cases) {
    PlayerPrefs::SetString(ZorvSDKMgr::ZorvActiveBiEventCacheKey, c.cache);
    // A fresh capture per case keeps the errors of earlier cases out of the count.
    engine::LogCapture log;
    m->submitActiveBiData();
    WaitIdle();
    auto reports = Reports(++sent);
    ASSERT_EQ(reports.size(), sent);
    EXPECT_EQ(reports.back()["data"].size(), 1u) << c.cache;
    EXPECT_EQ(log.Texts(engine::LogType::Error).size(), c.error ? 1u : 0u) << c.cache;
    // The successful report overwrites the unreadable text, so it isn't complained about again.
    EXPECT_EQ(Cached(zorv_bi::Kind::Activation), "[]") << c.cache;
  }
}

TEST_F(ZorvBiTest, ReportsOfAKindGoOneAfterAnother) {
  // Two code-1 call-backs before any answer: the second report starts after
  // the first has failed and kept its record, so it carries both.
  StartPeer("500,200");
  ZorvSDKMgr* m = Make();
  m->onReceiveCode("1");
  m->onReceiveCode("1");
  EXPECT_TRUE(m->sdkInited);
  WaitIdle();
  auto reports = Reports(2);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0]["data"].size(), 1u);
  EXPECT_EQ(reports[1]["data"].size(), 2u);
  // The failed record is sent again unchanged and ahead of the newer one.
  EXPECT_EQ(reports[1]["data"][0], reports[0]["data"][0]);
  EXPECT_EQ(Cached(zorv_bi::Kind::Activation), "[]");
  EXPECT_EQ(events_->events,
            (std::vector<std::string>{"ZorvSDKOnReceiveCodeCall:1", "ZorvSDKOnReceiveCodeCall:1"}));
}

TEST_F(ZorvBiTest, LoadReportsCarryTheirArgumentsAndTheTimeZoneOffset) {
  struct Case {
    std::optional<std::string> info;
    int offset;
    const char* line;
  };
  const Case cases[] = {{R"({"timezone_offset": 480})", 480, nullptr},
                        {R"({"timezone_offset": "-60"})", -60, nullptr},
                        {R"({"timezone_offset": "abc"})", 0, nullptr},
                        {R"({"timezone_offset": null})", 0, nullptr},
                        {"{}", 0, nullptr},
                        {"", 0, "CommonInfo String IsNullOrEmpty..."},
                        {std::nullopt, 0, "CommonInfo String IsNullOrEmpty..."},
                        {"null", 0, "CommonInfo == null..."}};
  // One answer is queued per case and taken in order. This pairs case i with report i only as long
  // as a Load report asks for getCommonInfo exactly once.
  for (const Case& c : cases)
    Device::QueueActivityAnswer("getCommonInfo", c.info ? JavaAnswer::String(*c.info) : JavaAnswer::Null());
  zorv_bi::g_unix_ms_for_tests = [] { return int64_t{2147483648000}; };
  StartPeer("");
  ZorvSDKMgr* m = Make();
  engine::LogCapture log;
  // 2^40 doesn't fit in 32 bits, so size_total must stay 64-bit all the way into the body.
  int64_t big = int64_t{1} << 40;
  // The index travels as the last argument and comes back as size_downloaded, which proves that
  // the reports arrive in the order of submission.
  for (size_t i = 0; i < std::size(cases); ++i)
    m->SubmitR5VBiData(1, big, "1.0.0", "1.0.1", 0, static_cast<int64_t>(i));
  WaitIdle();
  auto reports = Reports(std::size(cases));
  ASSERT_EQ(reports.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& r = reports[i];
    EXPECT_EQ(r["event"], "Load");
    EXPECT_EQ(r["timestamp"], 2147483648LL);  // past 2038, no wrap
    // A report that succeeds empties the cache before the next one starts, so no record is carried
    // over.
    ASSERT_EQ(r["data"].size(), 1u);
    const auto& d = r["data"][0];
    EXPECT_EQ(d["timezone_offset"], cases[i].offset) << cases[i].info.value_or("<null>");
    EXPECT_EQ(d["log_time"], 2147483648LL);
    EXPECT_EQ(d["size_total"], big);
    EXPECT_EQ(d["size_downloaded"], static_cast<int64_t>(i));
    EXPECT_EQ(d["server"], -1);
    // The exact count catches an added or lost field that no line above names.
    EXPECT_EQ(d.size(), 25u);
    if (cases[i].line) {
      EXPECT_TRUE(log.Contains(cases[i].line)) << cases[i].line;
    }
  }
  EXPECT_EQ(log.Count("Zorv R5V BI Submit Success========"), static_cast<int>(std::size(cases)));
  EXPECT_EQ(Cached(zorv_bi::Kind::Load), "[]");
}

TEST_F(ZorvBiTest, InvalidUtf8FromTheSdkIsReplacedInTheReport) {
  // The literal is split because a hex escape takes in as many hex digits as follow, and "a" and
  // "b" are hex digits too.
  Device::SetActivityAnswer("getDeviceUID", JavaAnswer::String("\xff"
                                                               "ab"));
  // 0xC3 opens a two-byte sequence that never ends. Like the stray 0xFF, it becomes U+FFFD, the
  // bytes EF BF BD.
  Device::SetActivityAnswer("getChannelName", JavaAnswer::String("c\xc3"));
  StartPeer("500");
  ZorvSDKMgr* m = Make();
  m->submitActiveBiData();
  WaitIdle();
  auto reports = Reports(1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["data"][0]["udid"],
            "\xef\xbf\xbd"
            "ab");
  EXPECT_EQ(reports[0]["data"][0]["app_channel"], "c\xef\xbf\xbd");
  // The kept record reads back.
  std::string error;
  EXPECT_EQ(zorv_bi::ReadCache(Cached(zorv_bi::Kind::Activation), zorv_bi::Kind::Activation, error).size(),
            1u);
  EXPECT_EQ(error, "");
}

TEST_F(ZorvBiTest, ReportsThatCannotBeMadeSendNothing) {
  ZorvSDKMgr* m = Make();
  StartPeer("");
  // Not the publisher's build: no hot-update report; forced: none at all.
  settings_->SdkType = SDKType::TapTap;
  m->SubmitR5VBiData(1, 1, "a", "b", 0, 0);
  settings_->SdkType = SDKType::Zorv;
  settings_->ForceUseDefaultLoginMode = true;
  m->submitActiveBiData();
  m->SubmitR5VBiData(1, 1, "a", "b", 0, 0);
  // Checked without stepping a frame: these calls must not even queue a report.
  EXPECT_TRUE(Idle());
  settings_->ForceUseDefaultLoginMode = false;
  // A getter that fails, a key that is not configured: logged, dropped, cache untouched.
  PlayerPrefs::SetString(ZorvSDKMgr::ZorvActiveBiEventCacheKey, Records(1, 2));
  Device::SetActivityAnswer("getDeviceUID", JavaAnswer::Raise("no activity"));
  engine::LogCapture log;
  m->submitActiveBiData();
  // Lets the first attempt fail before the getter's answer is replaced.
  WaitIdle();
  Device::SetActivityAnswer("getDeviceUID", JavaAnswer::String("u"));
  // The current URL is put back so that the signing key is the only setting that changes.
  BuildConfig::SetSection({{"ZorvBiUrlDev", m->BiUrl()}, {"ZorvBiSignKey", "short"}});
  m->submitActiveBiData();
  WaitIdle();
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 2u);
  EXPECT_EQ(peer_->Count("REPORT "), 0);
  // Compared as text, so even rewriting the same records in another form would fail.
  EXPECT_EQ(Cached(zorv_bi::Kind::Activation), Records(1, 2));
}

}  // namespace
}  // namespace platform_test
