// The script host's start, its start-up log, the loader over the start-up
// cache, the ticks and the message hand-over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "src/script/ts_main.h"
#include "src/shell/call_ts.h"
#include "src/shell/event_center.h"
#include "src/shell/game_settings.h"
#include "src/shell/ui_start_views.h"
#include "src/shell/updatable_mgr.h"

namespace fs = std::filesystem;

namespace {

// The start view's status text, keeping every text the host wrote.
class RecordingText : public engine::ui::GTextField {
 public:
  // The vector is borrowed, not owned. It must outlive this text, which is why TearDown drops the
  // start view while the fixture's vector still exists.
  explicit RecordingText(std::vector<std::string>* out) : out_(out) {}
  void SetText(std::string text) override {
    // Recorded before the base call, because the move below leaves the text unspecified.
    out_->push_back(text);
    GTextField::SetText(std::move(text));
  }

 private:
  std::vector<std::string>* out_;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> Messages(const std::string& log) {
  // "[<time>] [TSStartup] <message>" lines; multi-line messages keep their tail lines.
  std::vector<std::string> out;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    // The marker is 14 characters long, so at + 14 is where the message starts. A line without the
    // marker, such as the "SyntaxError: ..." under a FAILED entry, is joined to the message before
    // it; with no message yet, it is dropped.
    auto at = line.find("] [TSStartup] ");
    if (line.rfind("[", 0) == 0 && at != std::string::npos)
      out.push_back(line.substr(at + 14));
    else if (!out.empty())
      out.back() += "\n" + line;
  }
  return out;
}

// Gives each test a folder of its own: content stands in for the packaged assets, data receives
// the start-up log. The host, settings, assets, events and message handlers are process-wide, so
// they are set before each test and cleared after it.
class TSMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side apart. Tests in one process share
    // the name, so the folder is emptied first.
    root = fs::temp_directory_path() / ("ts_main_test_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "content" / "Scripts");
    fs::create_directories(root / "data");
    // Works on a copy so that tests can break or delete a base module (timer.mjs, events.mjs)
    // without touching the source tree.
    fs::copy(fs::path(CLIENT_SOURCE_DIR) / "sample/Assets/Res/jsenv", root / "content" / "jsenv");
    engine::Application::Get().SetPersistentDataPath((root / "data").string());
    GameSettings::Inst = std::make_shared<GameSettings>();
    CallTS::Clear();
    EventCenter::ClearAll();
    statuses.clear();
    UI_GameStartView::gameStartView = std::make_shared<UI_GameStartView>();
    // Swaps in the recorder before Init, so the status texts of a start are kept in order, from
    // its first to its last.
    UI_GameStartView::gameStartView->m_txt = std::make_shared<RecordingText>(&statuses);
    SetTags({"Assets/Res/Scripts/main.js.txt"});
  }
  void TearDown() override {
    // The host goes first, while the view, assets and settings it was started with still exist.
    TSMain::ResetInst();
    UI_GameStartView::gameStartView.reset();
    TSMain::SetAssets(nullptr);
    CallTS::Clear();
    EventCenter::ClearAll();
    GameSettings::Inst.reset();
    fs::remove_all(root);
  }
  // Replaces the whole asset source with one that has just the "ts" tag. The paths are only a
  // list: the files need not exist until a start reads them.
  void SetTags(std::vector<std::string> ts) {
    TSMain::SetAssets(std::make_shared<FolderScriptAssets>(
        (root / "content").string(), std::map<std::string, std::vector<std::string>>{{"ts", std::move(ts)}}));
  }
  // The location is relative to content, without "Assets/Res/", and its folder must already exist
  // because ofstream creates none.
  void WriteMain(const std::string& text, const std::string& location = "Scripts/main.js.txt") {
    std::ofstream(root / "content" / location, std::ios::binary) << text;
  }
  // Reads the file anew on each call, so it shows the log as of now. A log that was not written
  // gives an empty list; check that before front() or back().
  std::vector<std::string> LogMessages() { return Messages(ReadAll(root / "data" / "startup-ts.log")); }

  fs::path root;
  std::vector<std::string> statuses;
};

// Follows one successful start through to its disposal: the log file, the status texts, the
// emptied cache, ticks, an event, and the removal from the update list.
TEST_F(TSMainTest, FreshStartLogsEveryStepAndReleasesTheCache) {
  WriteMain(
      "CS.CallTS.GlobalUpdate = dt => { globalThis.ticks = (globalThis.ticks || 0) + 1; };\n"
      "CS.TSMain.Inst.StartTick();\n"
      "CS.EventCenter.Bind(CS.TSEvent.TICK, {}, (t, a) => CS.Log.LogInfo('got ' + a[0]));\n");
  engine::LogCapture cap;
  TSMain::Inst()->Init();

  auto m = LogMessages();
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.front().rfind("Begin. Platform=", 0), 0u) << m.front();
  EXPECT_NE(m.front().find(", Ver=9.9.9, ResVer=, UseDevJS=False, WaitForDebugger=False, Log="),
            std::string::npos)
      << m.front();
  EXPECT_EQ(m.back(), "Complete: TSMain.Init");
  std::vector<std::string> steps;
  // Keeps the step markers and leaves out details such as "MainJS=...", so the comparison below
  // checks the order of steps alone.
  for (auto& s : m)
    if (s.rfind("Begin: ", 0) == 0 || s.rfind("Done: ", 0) == 0) steps.push_back(s);
  // The last step has a Begin but no Done: what closes the log after it is "Complete:
  // TSMain.Init", checked above.
  std::vector<std::string> want = {"Begin: 准备脚本资源",
                                   "Done: 准备脚本资源",
                                   "Begin: 创建脚本运行环境",
                                   "Done: 创建脚本运行环境",
                                   "Begin: 注册脚本回调",
                                   "Done: 注册脚本回调",
                                   "Begin: 执行基础脚本 load.mjs",
                                   "Done: 执行基础脚本 load.mjs",
                                   "Begin: 执行基础脚本 modular.mjs",
                                   "Done: 执行基础脚本 modular.mjs",
                                   "Begin: 执行游戏入口脚本",
                                   "Done: 执行游戏入口脚本",
                                   "Begin: 释放脚本缓存"};
  EXPECT_EQ(steps, want);
  // The asset path of the "ts" tag runs as its location.
  EXPECT_NE(std::find(m.begin(), m.end(), "MainJS=Scripts/main.js.txt"), m.end());
  // The line form: [yyyy-mm-ddThh:mm:ss.fffffffZ] [TSStartup] ...
  std::string first = ReadAll(root / "data" / "startup-ts.log").substr(0, 31);
  // Index 0 is the bracket, 1 to 19 the date and time, 20 the dot, 21 to 27 the seven digits and
  // 28 to 30 "Z] ", which makes 31 characters.
  EXPECT_EQ(first.size(), 31u);
  EXPECT_EQ(first[0], '[');
  EXPECT_EQ(first[20], '.');
  EXPECT_EQ(first.substr(28), "Z] ");
  EXPECT_TRUE(cap.Contains("[TSStartup] Complete: TSMain.Init"));
  EXPECT_EQ(statuses, (std::vector<std::string>{"加载资源中，请稍后", "释放资源中，请稍后", "加载中，请稍后",
                                                "资源正在加载，请稍后！"}));

  // The cache is gone: the loader reports every location missing.
  for (auto& f : TSMain::JS_Files) EXPECT_FALSE(TSMain::Inst()->JSExists(f));
  EXPECT_FALSE(TSMain::Inst()->JSExists("Scripts/main.js.txt"));
  EXPECT_EQ(TSMain::Inst()->GetJS("Scripts/main.js.txt"), std::nullopt);
  // The suffix makes this a location that the start did not run, so the environment has to ask the
  // loader, which has nothing left to give.
  EXPECT_THROW(TSMain::Inst()->env()->ExecuteModule("jsenv/init.mjs?again"), engine::js::ScriptError);

  // Ticks reach the script once it started them; events reach its handler.
  Updatable::UpdatableMgr::Inst()->Update(0.016f);
  // The handler counts from 0 when ticks is still undefined, so two updates leave "2".
  Updatable::UpdatableMgr::Inst()->Update(0.016f);
  EXPECT_EQ(TSMain::Inst()->env()->Eval("String(ticks)"), "2");
  EventCenter::Dispatch(TSEvent::TICK, {engine::Object("x")});
  EXPECT_TRUE(cap.Contains("got x"));
  TSMain::Inst()->Dispose();
  // A host left in the update list would still be ticked after its environment is gone.
  EXPECT_EQ(Updatable::UpdatableMgr::Inst()->UpdateCount(), 0u);
}

TEST_F(TSMainTest, UnwritableLogIsWarnedOnceAndForgotten) {
  // On Linux /dev/full opens normally but fails writes with "No space left on device", so the
  // error comes from writing the log, not from opening it.
  fs::create_symlink("/dev/full", root / "data" / "startup-ts.log");
  WriteMain("globalThis.ran = true;");
  engine::LogCapture cap;
  TSMain::Inst()->Init();
  // A start logs many lines, yet the warning appears once: the path is forgotten after the failure
  // and later messages go to the engine log alone.
  EXPECT_EQ(cap.Count("[TSStartup] 无法写入启动日志：No space left on device"), 1);
  EXPECT_EQ(TSMain::Inst()->startupLogPath(), std::nullopt);
  EXPECT_TRUE(cap.Contains("[TSStartup] Complete: TSMain.Init"));
}

TEST_F(TSMainTest, SyntaxErrorInABaseModuleNamesItsLine) {
  std::ofstream(root / "content" / "jsenv" / "timer.mjs", std::ios::binary) << "// timers\nexport let = 1;\n";
  WriteMain("globalThis.ran = true;");
  EXPECT_THROW(TSMain::Inst()->Init(), engine::js::ScriptError);
  auto m = LogMessages();
  ASSERT_FALSE(m.empty());
  // The step named is modular.mjs, the script being run, while the position below points into
  // timer.mjs, the module that does not parse.
  EXPECT_EQ(m.back().rfind("FAILED at 执行基础脚本 modular.mjs\nSyntaxError: ", 0), 0u) << m.back();
  EXPECT_NE(m.back().find("    at jsenv/timer.mjs:2:12\nexport let = 1;\n           ^"), std::string::npos)
      << m.back();
}

TEST_F(TSMainTest, DisposeFromTheScriptTakesEffectOnceItReturns) {
  // From a message handler: gone as soon as the hand-over returns; a
  // later message is dropped.
  WriteMain(
      "CS.CallTS.HandleProtoReceive = (a, b, buf) => { CS.TSMain.Inst.Dispose(); globalThis.after = 1; };\n"
      "CS.EventCenter.Bind('JS_DISPOSE', {}, () => CS.TSMain.Inst.Dispose());\n");
  TSMain::Inst()->Init();
  // The handler disposes the host while its own script is still on the stack. The environment has
  // to survive until the handler returns, and is gone by the next line.
  CallTS::CallHandleProtoReceive(1, 2, engine::MakeBytes(1));
  EXPECT_EQ(TSMain::Inst()->env(), nullptr);
  EXPECT_FALSE(static_cast<bool>(CallTS::HandleProtoReceive));
  // The handler was cleared with the environment, so this call must return without running any
  // script.
  CallTS::CallHandleProtoReceive(1, 2, engine::MakeBytes(1));

  // From an event that native code dispatches: at the next frame.
  EventCenter::ClearAll();  // the first environment's binding is dead
  // Starts the host a second time in the same test. The main script runs again and binds
  // JS_DISPOSE afresh.
  TSMain::Inst()->Init();
  // This dispatch does not go through the message hand-over, so nothing disposes the host when the
  // handler returns. The request stays pending until Step runs a frame.
  EventCenter::Dispatch("JS_DISPOSE");
  ASSERT_NE(TSMain::Inst()->env(), nullptr);
  EXPECT_TRUE(TSMain::Inst()->disposePending());
  engine::Application::Get().Step(0.02f);
  EXPECT_EQ(TSMain::Inst()->env(), nullptr);
  EXPECT_FALSE(TSMain::Inst()->disposePending());
}

// A wrong development folder is found in the first step, before an environment is created. The log
// gets the step and the missing file, and the player sees a status text that names the step.
TEST_F(TSMainTest, MissingDevMainScriptFailsTheFirstStep) {
  GameSettings::Inst->UseDevJS = true;
  GameSettings::Inst->DevJSPath = (root / "nowhere").string();
  EXPECT_THROW(TSMain::Inst()->Init(), FileNotFoundException);
  auto m = LogMessages();
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back().rfind("FAILED at 准备脚本资源\n", 0), 0u) << m.back();
  EXPECT_NE(m.back().find("main.js"), std::string::npos);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), "启动失败：准备脚本资源，请查看启动日志");
}

// Calls the static path lookup without Init. It works on the listed paths and the settings, so
// none of these files has to exist.
TEST_F(TSMainTest, MainScriptPathRules) {
  // The first ".js.txt" asset of the "ts" tag, every "Assets/Res/" removed
  // in one left-to-right pass.
  const std::pair<std::vector<std::string>, std::optional<std::string>> rows[] = {
      {{"Assets/Res/Scripts/main.js.txt"}, "Scripts/main.js.txt"},
      {{"Assets/Res/Scripts/readme.txt", "Assets/Res/b.js.txt", "Assets/Res/a.js.txt"}, "b.js.txt"},
      {{"Pkg/Assets/Res/a/Assets/Res/m.js.txt"}, "Pkg/a/m.js.txt"},
      {{"Assets/Assets/Res/Res/m.js.txt"}, "Assets/Res/m.js.txt"},
      {{"Scripts/m.js.txt.bak"}, "Scripts/m.js.txt.bak"},
      {{"Assets/Res/main.js"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (auto& [tags, want] : rows) {
    // In "Assets/Assets/Res/Res/m.js.txt" the middle "Assets/Res/" is cut and the rest joins to
    // "Assets/Res/m.js.txt", which is not scanned again. The ".bak" row shows that ".js.txt" may
    // stand anywhere in the path, not just at its end.
    SetTags(tags);
    EXPECT_EQ(TSMain::GetMainJSPath(), want) << (tags.empty() ? "" : tags[0]);
  }
  // The last row left the tag empty, so from here the path can come from DevJSPath alone. A
  // trailing slash there must not be doubled.
  GameSettings::Inst->UseDevJS = true;
  GameSettings::Inst->DevJSPath = "/dev/out";
  EXPECT_EQ(TSMain::GetMainJSPath(), "/dev/out/main.js");
  GameSettings::Inst->DevJSPath = "/dev/out/";
  EXPECT_EQ(TSMain::GetMainJSPath(), "/dev/out/main.js");
}

TEST_F(TSMainTest, DevMainScriptRunsFromItsPathAsWritten) {
  // A development folder given with "." and ".." segments: the script
  // runs under the very path that was cached.
  fs::create_directories(root / "dev" / "sub");
  std::ofstream(root / "dev" / "main.js", std::ios::binary) << "globalThis.devRan = 'yes';";
  GameSettings::Inst->UseDevJS = true;
  // Gives dev/sub/../. as the folder, which the file system resolves to dev. The sub folder has to
  // exist for ".." to resolve through it.
  GameSettings::Inst->DevJSPath = (root / "dev" / "sub" / ".." / ".").string();
  GameSettings::Inst->ScriptDebugPort = -1;  // no debugger in tests
  TSMain::Inst()->Init();
  EXPECT_EQ(TSMain::Inst()->env()->Eval("devRan"), "yes");
  auto m = LogMessages();
  // The log shows the path with its dots. If caching and running spelled the path differently, the
  // lookup would miss the cached script.
  EXPECT_NE(std::find(m.begin(), m.end(), "MainJS=" + *GameSettings::Inst->DevJSPath + "/main.js"), m.end());
  EXPECT_EQ(m.back(), "Complete: TSMain.Init");
}

// Two ways to have no entry script: no ".js.txt" path under the tag, and a listed file with no
// content. They give different texts under one exception type.
TEST_F(TSMainTest, NoMainScriptInThePackage) {
  SetTags({"Assets/Res/Scripts/readme.txt"});
  try {
    TSMain::Inst()->Init();
    FAIL();
  } catch (const InvalidOperationException& e) {
    EXPECT_EQ(std::string(e.what()), "未找到主 JS：请检查当前engine::Assets 包中 ts 标签下的 .js.txt 资源。");
  }
  SetTags({"Assets/Res/Scripts/empty.js.txt"});
  WriteMain("", "Scripts/empty.js.txt");
  // The first Init failed part way, so the second case starts from a new host.
  TSMain::ResetInst();
  EXPECT_THROW(TSMain::Inst()->Init(), InvalidOperationException);
  EXPECT_EQ(LogMessages().back(),
            "FAILED at 准备脚本资源\n游戏入口脚本加载失败或内容为空：Scripts/empty.js.txt");
}

TEST_F(TSMainTest, MissingBaseModuleIsTracedAndTheStartGoesOn) {
  // Deletes the copy in the test folder. A missing base module is just noted in the log, whereas
  // one that does not parse stops the start.
  fs::remove(root / "content" / "jsenv" / "events.mjs");
  WriteMain("globalThis.ran = true;");
  TSMain::Inst()->Init();
  auto m = LogMessages();
  EXPECT_NE(std::find(m.begin(), m.end(), "Unavailable MJS: jsenv/events.mjs"), m.end());
  EXPECT_NE(std::find(m.begin(), m.end(), "Loaded MJS: jsenv/timer.mjs"), m.end());
  EXPECT_EQ(m.back(), "Complete: TSMain.Init");
}

TEST_F(TSMainTest, ScriptErrorDuringStartIsTracedWithItsStep) {
  WriteMain("throw new Error('main exploded');");
  EXPECT_THROW(TSMain::Inst()->Init(), engine::js::ScriptError);
  auto m = LogMessages();
  // Compares the beginning only, since the script's stack may follow the message.
  EXPECT_EQ(m.back().rfind("FAILED at 执行游戏入口脚本\nError: main exploded", 0), 0u) << m.back();
}

// Errors thrown by script callbacks reach the native caller as ScriptCallbackException, with a
// heading line and then the script's own error text.
TEST_F(TSMainTest, TickAndMessageExceptionsAreRethrownWithTheirText) {
  WriteMain(
      "CS.CallTS.GlobalUpdate = dt => { throw new Error('bad tick'); };\n"
      "CS.CallTS.HandleProtoReceive = (a, b, buf) => { if (new Uint8Array(buf)[0] === 7) throw new "
      "Error('bad msg');"
      " globalThis.got = a + ':' + b + ':' + buf.byteLength; };\n");
  // Before the script installs its handler, a message is dropped.
  CallTS::CallHandleProtoReceive(1, 2, engine::MakeBytes(3));
  TSMain::Inst()->Init();
  try {
    // The script does not call StartTick, so the test ticks the host directly.
    TSMain::Inst()->Update(0.1f);
    FAIL();
  } catch (const ScriptCallbackException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("TS的全局Update出现异常：\nError: bad tick", 0), 0u) << e.what();
  }
  // The failed tick must leave the environment usable. Five bytes that do not start with 7 take
  // the normal path and give "3:4:5": both ids and the byte length.
  CallTS::CallHandleProtoReceive(3, 4, engine::MakeBytes(5));
  EXPECT_EQ(TSMain::Inst()->env()->Eval("got"), "3:4:5");
  try {
    // A single byte of 7 makes the handler throw. The two ids, 10 and 20, appear in the heading as
    // c_10_20.
    CallTS::CallHandleProtoReceive(10, 20, engine::MakeBytes(engine::Bytes{7}));
    FAIL();
  } catch (const ScriptCallbackException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("TS接收到 c_10_20 时出现异常：\nError: bad msg", 0), 0u)
        << e.what();
  }
}

}  // namespace
