// The advertising manager over the bridge stand-in: initialisation, loads
// with their spaces, shows, the notifications of a shown ad, and the
// failures that become warnings and events.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/sdk/ad_bridge.h"
#include "src/platform/ads/dirichlet_ad_mgr.h"
#include "tests/platform/channel_fixture.h"

namespace platform_test {
namespace {

namespace ads = engine::sdk::ads;
using M = DirichletAdMgr;

// Only the keys listed here reach the tape, so an exact comparison of Events() says nothing about
// other keys. A test that expects a new event has to have its key added to this list first.
class AdTest : public ChannelFixture {
 protected:
  void SetUp() override {
    ChannelFixture::SetUp();
    Listen({M::EVENT_INIT_SUCCESS, M::EVENT_INIT_FAIL, M::EVENT_REWARD_LOADED, M::EVENT_REWARD_LOAD_FAIL,
            M::EVENT_REWARD_SHOW, M::EVENT_REWARD_CLICK, M::EVENT_REWARD_CLOSE, M::EVENT_REWARD_VERIFY,
            M::EVENT_INTERSTITIAL_LOAD_FAIL, M::EVENT_BANNER_LOADED, M::EVENT_SPLASH_LOADED,
            M::EVENT_SPLASH_LOAD_FAIL, M::EVENT_SPLASH_CLOSE});
  }
  // Initialisation completes in the frame after Init. Its success event is then cleared, so a
  // test's expected list starts with what the test itself does.
  void Inited() {
    M::Init(1, std::string("key"));
    Frame();
    tape_->events.clear();
  }
  // The answer to a load arrives with the frame, so the ad is looked up after it. To make a load
  // fail, queue the answer before calling this.
  std::shared_ptr<ads::Ad> LoadReward(double space) {
    M::LoadRewardVideo(space);
    Frame();
    return ads::AdSdk::LastAd(ads::AdKind::Reward);
  }
};

// A load before Init fails at once, without a frame, and reports the space it was given.
TEST_F(AdTest, InitTakesItsDefaultsOnceAndReportsFailures) {
  M::LoadRewardVideo(5);
  EXPECT_EQ(Events(),
            std::vector<std::string>{"DIRICHLET_AD_REWARD_LOAD_FAIL(5,not_initialized,call Init() first)"});
  tape_->events.clear();
  ASSERT_EQ(engine::Device::SetProfileJson(R"({"ads": {"version": "3.2"}})"), "");
  engine::LogCapture log;
  // The media id is cut to 1234 and the absent key is sent as an empty string. The remaining
  // fields of the expected JSON are the defaults of the arguments left out here. Its keys are in
  // alphabetical order because the JSON library sorts them.
  M::Init(1234.7, std::nullopt);
  EXPECT_FALSE(M::IsInitialized());
  Frame();
  EXPECT_TRUE(M::IsInitialized());
  const ads::AdCall& init = ads::AdSdk::Calls().front();
  EXPECT_EQ(
      init.args[0].dump(),
      R"({"allowIDFA":true,"channel":"default","debug":false,"mediaId":1234,"mediaKey":"","mediaName":"game"})");
  EXPECT_TRUE(log.Contains("[DirichletAdMgr] init success, version=3.2"));
  M::Init(1, std::string("k"));  // already initialised: the event again, no SDK call
  EXPECT_EQ(ads::AdSdk::CallCount("init"), 1);
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"DIRICHLET_AD_INIT_SUCCESS()", "DIRICHLET_AD_INIT_SUCCESS()"}));
}

// Failures come by three routes: an answer with a code and message, an answer without details that
// takes the default texts, and a raised error reported under the code "exception". The NaN and
// 1e30 media ids also end on the exception route.
TEST_F(AdTest, InitFailuresAndBadMediaIds) {
  struct Case {
    double media;
    nlohmann::json answer;
    const char* event;
    const char* warning;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {1,
       {{"fail", {{"code", "E1"}, {"message", "bad key"}}}},
       "DIRICHLET_AD_INIT_FAIL(E1,bad key)",
       "[DirichletAdMgr] init fail: E1 / bad key"},
      {1,
       {{"fail", nullptr}},
       "DIRICHLET_AD_INIT_FAIL(unknown,init failed)",
       "[DirichletAdMgr] init fail: unknown / init failed"},
      {1,
       {{"raise", "no SDK"}},
       "DIRICHLET_AD_INIT_FAIL(exception,no SDK)",
       "[DirichletAdMgr] Init exception: no SDK"},
      {nan, nullptr, "DIRICHLET_AD_INIT_FAIL(exception,", "[DirichletAdMgr] Init exception: media id"},
      {1e30, nullptr, "DIRICHLET_AD_INIT_FAIL(exception,", "[DirichletAdMgr] Init exception: media id"},
  };
  for (const Case& c : cases) {
    tape_->events.clear();
    // The rows with a null answer queue nothing, as their failure comes from the media id itself.
    if (!c.answer.is_null()) ads::AdSdk::QueueAnswer("init", c.answer);
    engine::LogCapture log;
    M::Init(c.media, std::string("k"), std::string(), std::string(), true, false);
    Frame();
    ASSERT_EQ(Events().size(), 1u) << c.event;
    // rfind with position 0 tests for a prefix, which lets the media id rows leave out the rest of
    // the message.
    EXPECT_EQ(Events()[0].rfind(c.event, 0), 0u) << Events()[0];
    EXPECT_TRUE(log.Contains(c.warning)) << c.warning;
    EXPECT_FALSE(M::IsInitialized());
  }
  // A failed initialisation may be tried again.
  M::Init(1, std::string("k"));
  Frame();
  EXPECT_TRUE(M::IsInitialized());
}

// A space is passed as a double and sent as a 64-bit integer. The fraction is cut toward zero, so
// -7.5 becomes -7 and not -8. A value that doesn't fit becomes a load failure.
TEST_F(AdTest, SpacesAreTruncatedAndBadOnesTakeTheExceptionPath) {
  Inited();
  struct Case {
    double space;
    const char* event;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // 9007199254740992 is 2^53 and must come through with every digit. 9223372036854775808 is 2^63,
  // one more than the largest signed 64-bit value, so it is refused.
  const Case cases[] = {
      {123.9, "DIRICHLET_AD_REWARD_LOADED(123)"},
      {-7.5, "DIRICHLET_AD_REWARD_LOADED(-7)"},
      {9007199254740992.0, "DIRICHLET_AD_REWARD_LOADED(9007199254740992)"},
      {std::nan(""),
       "DIRICHLET_AD_REWARD_LOAD_FAIL(NaN,exception,ad space nan is not a number within 64 bits)"},
      {inf, "DIRICHLET_AD_REWARD_LOAD_FAIL(Infinity,exception,ad space inf is not a number within 64 bits)"},
      {9223372036854775808.0, "DIRICHLET_AD_REWARD_LOAD_FAIL(9223372036854775808,exception,"},
  };
  for (const Case& c : cases) {
    tape_->events.clear();
    engine::LogCapture log;
    M::LoadRewardVideo(c.space);
    Frame();
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].rfind(c.event, 0), 0u) << Events()[0] << " for " << c.event;
    // Whether a warning is due is read from the expected event text, so the table needs no column
    // for it.
    bool bad = std::string(c.event).find("exception") != std::string::npos;
    EXPECT_EQ(log.Contains("[DirichletAdMgr] LoadRewardVideo exception: "), bad) << c.event;
  }
  // The request took the truncated space; an error in the load reports the number passed.
  std::vector<int64_t> requested;
  for (const auto& call : ads::AdSdk::Calls())
    if (call.method == "loadRewardVideo") requested.push_back(call.args.at(0).at("spaceId").get<int64_t>());
  // Three requests for six loads: the refused spaces never reached the SDK.
  EXPECT_EQ(requested, (std::vector<int64_t>{123, -7, 9007199254740992}));
  tape_->events.clear();
  ads::AdSdk::QueueAnswer("loadRewardVideo", {{"raise", "busy"}});
  // The raised error is reported before the call returns, so no frame is needed. The event carries
  // 123.9, where a successful load of the same number reports 123.
  M::LoadRewardVideo(123.9);
  EXPECT_EQ(Events(), std::vector<std::string>{"DIRICHLET_AD_REWARD_LOAD_FAIL(123.9,exception,busy)"});
}

// Follows one ad from load to close. With no ad held, showing returns false and reports space 0,
// as there is no ad to take a space from.
TEST_F(AdTest, ARewardVideoShowsThroughItsEventsAndIsReleasedOnClose) {
  Inited();
  EXPECT_FALSE(M::ShowRewardVideo());
  EXPECT_EQ(Events(),
            std::vector<std::string>{"DIRICHLET_AD_REWARD_LOAD_FAIL(0,not_ready,reward ad not loaded)"});
  tape_->events.clear();
  M::LoadRewardVideo(42, std::string("user"), std::string("gold"), 10);
  EXPECT_EQ(ads::AdSdk::Calls().back().args[0].dump(),
            R"({"rewardAmount":10,"rewardName":"gold","spaceId":42,"userId":"user"})");
  Frame();
  auto ad = ads::AdSdk::LastAd(ads::AdKind::Reward);
  ASSERT_NE(ad, nullptr);
  EXPECT_TRUE(M::IsRewardReady());
  EXPECT_TRUE(M::ShowRewardVideo());
  // Notifications raised on the main thread are dispatched at once, which is why the events are
  // compared without a frame.
  ad->NotifyShown();
  ad->NotifyClicked();
  ad->NotifyReward(ads::RewardInfo{true, 10, "gold"});
  // A reward without details is still reported, as not verified, with amount 0 and an empty name.
  ad->NotifyReward(std::nullopt);
  ad->NotifyClosed();
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          "DIRICHLET_AD_REWARD_LOADED(42)", "DIRICHLET_AD_REWARD_SHOW(42)",
                          "DIRICHLET_AD_REWARD_CLICK(42)", "DIRICHLET_AD_REWARD_VERIFY(True,10,gold)",
                          "DIRICHLET_AD_REWARD_VERIFY(False,0,)", "DIRICHLET_AD_REWARD_CLOSE(42)"}));
  EXPECT_TRUE(ad->destroyed());
  EXPECT_FALSE(M::IsRewardReady());
  // A load without an ad and a failed load.
  tape_->events.clear();
  // Answers are taken in the order they were queued, one for each load in the loop below. The
  // string "null" stands for a load that succeeds but hands over no ad, which is reported as a
  // failure of its own.
  ads::AdSdk::QueueAnswer("loadRewardVideo", "null");
  ads::AdSdk::QueueAnswer("loadRewardVideo", {{"fail", {{"code", "204"}, {"message", "no fill"}}}});
  ads::AdSdk::QueueAnswer("loadRewardVideo", {{"fail", nullptr}});
  for (int i = 0; i < 3; ++i) LoadReward(8);
  EXPECT_EQ(Events(), (std::vector<std::string>{"DIRICHLET_AD_REWARD_LOAD_FAIL(8,null_ad,loaded ad is null)",
                                                "DIRICHLET_AD_REWARD_LOAD_FAIL(8,204,no fill)",
                                                "DIRICHLET_AD_REWARD_LOAD_FAIL(8,unknown,load failed)"}));
}

// An ad that has been replaced can still send its close. The manager has to compare the closing ad
// with the one it holds: the old one is destroyed and its event is sent, but the new one must stay
// ready.
TEST_F(AdTest, TheCloseOfAReplacedAdKeepsTheNewOne) {
  Inited();
  auto first = LoadReward(1);
  auto second = LoadReward(2);
  ASSERT_NE(first, second);
  tape_->events.clear();
  first->NotifyClosed();
  EXPECT_EQ(Events(), std::vector<std::string>{"DIRICHLET_AD_REWARD_CLOSE(1)"});
  EXPECT_TRUE(first->destroyed());
  EXPECT_FALSE(second->destroyed());
  EXPECT_TRUE(M::IsRewardReady());
}

// An exception from a listener must not escape into the ad's own handling. It is logged with the
// event's key, the ad still counts as loaded, and its later notifications are dispatched as usual.
TEST_F(AdTest, AThrowingHandlerIsAWarningAndLaterEventsStillGo) {
  Inited();
  // A separate owner gives the throwing handler a binding beside the fixture's own for the same
  // key.
  auto owner = std::make_shared<EventTape>();
  EventCenter::Bind(
      M::EVENT_REWARD_LOADED, engine::Object(owner),
      [](const engine::Object&, const engine::ObjectArray&) { throw std::runtime_error("ui gone"); });
  engine::LogCapture log;
  auto ad = LoadReward(3);
  EXPECT_TRUE(log.Contains("[DirichletAdMgr] Dispatch DIRICHLET_AD_REWARD_LOADED failed: ui gone"));
  ASSERT_NE(ad, nullptr);
  EXPECT_TRUE(M::ShowRewardVideo());
  ad->NotifyShown();
  EXPECT_EQ(Events().back(), "DIRICHLET_AD_REWARD_SHOW(3)");
}

// Notifications from another thread are put off until the next frame of the main thread. Until
// then neither the events nor the held ad change.
TEST_F(AdTest, NotificationsFromAnotherThreadAreHandledOnTheMainThread) {
  Inited();
  auto ad = LoadReward(4);
  ASSERT_NE(ad, nullptr);
  tape_->events.clear();
  std::thread t([ad] {
    ad->NotifyShown();
    ad->NotifyReward(ads::RewardInfo{true, 1, "x"});
    ad->NotifyClosed();
  });
  // The thread is joined before anything is checked, so the empty list shows that the work was
  // deferred and not that the thread had yet to run.
  t.join();
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(M::IsRewardReady());  // no state changed off the main thread
  EXPECT_FALSE(ad->destroyed());
  Frame();
  // The deferred notifications run in the order they were raised, so the close comes last and the
  // ad is released after its reward was reported.
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"DIRICHLET_AD_REWARD_SHOW(4)", "DIRICHLET_AD_REWARD_VERIFY(True,1,x)",
                                      "DIRICHLET_AD_REWARD_CLOSE(4)"}));
  // Clearing the events left the thread ids in place, so this also covers the events of the
  // initialisation and the load.
  for (auto id : tape_->threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_FALSE(M::IsRewardReady());
}

// The three kinds differ in how they are released and in what a show without an ad does. A closed
// splash is destroyed at once, while a banner waits for HideBanner.
TEST_F(AdTest, BannersSplashesAndInterstitials) {
  Inited();
  M::HideBanner();  // nothing held: nothing happens
  EXPECT_FALSE(M::ShowBanner(true));
  EXPECT_FALSE(M::ShowSplash());
  EXPECT_FALSE(M::ShowInterstitial());
  // Of the three shows without an ad, the interstitial alone leaves an event. The splash failure
  // key is on the tape as well, so its absence means that ShowSplash only returns false.
  EXPECT_EQ(Events(), std::vector<std::string>{
                          "DIRICHLET_AD_INTERSTITIAL_LOAD_FAIL(0,not_ready,interstitial ad not loaded)"});
  tape_->events.clear();
  M::LoadBanner(11, std::string("u"));
  // Has to come before LoadSplash, which takes the screen size as the size of the ad it requests.
  engine::Screen::SetSize(720, 1280);
  M::LoadSplash(12);
  EXPECT_EQ(ads::AdSdk::Calls().back().args[0].dump(),
            R"({"expressHeight":1280,"expressWidth":720,"spaceId":12})");
  Frame();
  // True is sent to the SDK as align 1 and false as align 0. The same banner can be shown again
  // without another load.
  EXPECT_TRUE(M::ShowBanner(true));
  EXPECT_EQ(ads::AdSdk::Calls().back().args.dump(), R"(["banner",11,{"align":1,"offset":0}])");
  EXPECT_TRUE(M::ShowBanner(false));
  EXPECT_EQ(ads::AdSdk::Calls().back().args[2]["align"], 0);
  auto banner = ads::AdSdk::LastAd(ads::AdKind::Banner);
  banner->NotifyClosed();
  EXPECT_FALSE(banner->destroyed());  // a banner stays until HideBanner
  M::HideBanner();
  EXPECT_TRUE(banner->destroyed());
  EXPECT_FALSE(M::ShowBanner(true));
  auto splash = ads::AdSdk::LastAd(ads::AdKind::Splash);
  EXPECT_TRUE(M::ShowSplash());
  splash->NotifyClosed();
  EXPECT_TRUE(splash->destroyed());
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"DIRICHLET_AD_BANNER_LOADED(11)", "DIRICHLET_AD_SPLASH_LOADED(12)",
                                      "DIRICHLET_AD_SPLASH_CLOSE(12)"}));
  // The screen size is shared beyond this test, so it is put back. The checks above are EXPECTs,
  // which don't leave the test on failure, so this line is still reached.
  engine::Screen::Reset();
}

}  // namespace
}  // namespace platform_test
