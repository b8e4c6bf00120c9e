// The UI toolkit against one small package (data/Demo_fui.uipkg.json) that
// has an instance of every kind: the root, packages and URLs, item classes
// with the construction hook, children, controllers, transitions, text
// formats, progress bars, buttons with sounds, groups, graphs and wrappers.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/assets/builtin.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "tests/support/world_fixture.h"

namespace ui = engine::ui;

namespace {

const std::string kData = std::string(CLIENT_SOURCE_DIR) + "/tests/engine/ui/data";

// A file that cannot be opened is not reported here: the text is then empty, and the failure shows
// later, when the package is added.
std::string DemoText() {
  std::ifstream in(kData + "/Demo_fui.uipkg.json");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::shared_ptr<engine::AudioClip> Clip() {
  return std::make_shared<engine::AudioClip>(1, 44100, 100, std::make_shared<const std::string>());
}

// A resource loader that records what it was asked and answers from a map.
struct FakeLoader {
  struct Call {
    std::string name, ext, type;
  };
  std::vector<Call> calls;
  std::map<std::string, std::shared_ptr<engine::Asset>> assets;  // by name + ext
  // The delegate captures this and the package goes on calling it for sounds long after
  // AddPackage, so the loader must outlive each use of the package. As a fixture member it lives
  // through the whole test body.
  ui::LoadResource Delegate() {
    return [this](const std::string& name, const std::string& ext, const std::string& type,
                  ui::DestroyMethod& dm) -> std::shared_ptr<engine::Asset> {
      // Recorded before the look-up, so requests that find nothing count as well. Tests use the
      // number of calls to tell a kept asset from one asked for again.
      calls.push_back({name, ext, type});
      dm = ui::DestroyMethod::None;
      auto it = assets.find(name + ext);
      // A missing key gives null, which stands for a resource that is not there yet. A test can
      // add the asset to the map later and the same delegate will then find it.
      return it == assets.end() ? nullptr : it->second;
    };
  }
};

class UiTest : public test_support::WorldFixture {
 protected:
  // May be called more than once in a test: a package that is already added is returned without
  // asking the loader.
  std::shared_ptr<ui::UIPackage> AddDemo() {
    loader.assets["Demo_fui.uipkg.json"] = std::make_shared<engine::TextAsset>(DemoText());
    return ui::UIPackage::AddPackage("Demo", loader.Delegate());
  }
  // Adds the package first, so a test needs no set-up of its own. The result is null when the
  // build fails or gives another kind of object. The caller holds the view, and nothing puts it on
  // the root.
  std::shared_ptr<ui::GComponent> MainView() {
    AddDemo();
    return std::dynamic_pointer_cast<ui::GComponent>(ui::UIPackage::CreateObject("Demo", "MainView"));
  }
  FakeLoader loader;
};

/* PACKAGES AND URLS */

TEST_F(UiTest, PackageFromTheResourceLoaderGivesItemsAndUrls) {
  auto pkg = AddDemo();
  ASSERT_NE(pkg, nullptr);
  ASSERT_EQ(loader.calls.size(), 1u);
  EXPECT_EQ(loader.calls[0].name, "Demo_fui");
  EXPECT_EQ(loader.calls[0].ext, ".uipkg.json");
  EXPECT_EQ(loader.calls[0].type, "TextAsset");
  EXPECT_EQ(pkg->id(), "dm01");
  EXPECT_EQ(pkg->name(), "Demo");
  EXPECT_EQ(ui::UIPackage::GetItemURL("Demo", "MainView"), "ui://dm01v0");
  EXPECT_EQ(ui::UIPackage::GetItemURL("Demo", "Nope"), "");
  EXPECT_EQ(ui::UIPackage::GetItemURL("Other", "MainView"), "");
  // Items are found by both URL forms, ids run together or names with a slash between them. Text
  // without the scheme finds nothing, even when the ids in it are right.
  EXPECT_EQ(ui::UIPackage::GetItemByURL("ui://dm01btn0")->name, "Button");
  EXPECT_EQ(ui::UIPackage::GetItemByURL("ui://Demo/Bar")->id, "pb0");
  EXPECT_EQ(ui::UIPackage::GetItemByURL("ui://dm01zz"), nullptr);
  EXPECT_EQ(ui::UIPackage::GetItemByURL("dm01v0"), nullptr);
  EXPECT_EQ(ui::UIPackage::NormalizeURL("ui://Demo/click"), "ui://dm01snd0");
  // Added once: the same package again, the loader not asked again.
  EXPECT_EQ(ui::UIPackage::AddPackage("Demo", loader.Delegate()), pkg);
  EXPECT_EQ(loader.calls.size(), 1u);
  EXPECT_EQ(ui::UIPackage::GetById("dm01"), pkg);
}

TEST_F(UiTest, PackageFromTheBuiltInResources) {
  engine::BuiltinResources::SetRoot(kData);
  auto pkg = ui::UIPackage::AddPackage("Demo");
  // Opened after the good package was added, so only the messages about the missing one are
  // captured.
  engine::LogCapture log;
  auto missing = ui::UIPackage::AddPackage("Absent");
  // The root is shared by the whole process, so it is changed again before the first ASSERT, which
  // leaves the test at once when it fails.
  engine::BuiltinResources::SetRoot("");
  ASSERT_NE(pkg, nullptr);
  EXPECT_EQ(pkg->items().size(), 7u);
  EXPECT_EQ(missing, nullptr);
  EXPECT_TRUE(log.Contains("UI package Absent: no built-in description Absent_fui.uipkg.json"));
}

TEST_F(UiTest, BadDescriptionsAreLoggedAndNotAdded) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"not json", "not a JSON object"},
      {"[1]", "not a JSON object"},
      {R"({"name": "X", "items": []})", "lacks its id or name"},
      {R"({"id": "x1", "items": []})", "lacks its id or name"},
      {R"({"id": "x/1", "name": "X", "items": []})", "may not hold"},
      {R"({"id": "x1", "name": "X"})", "has no items"},
      {R"({"id": "x1", "name": "X", "items": [{"name": "a"}]})", "an item lacks its id"},
      {R"({"id": "x1", "name": "X", "items": [{"id": "a"}, {"id": "a"}]})", "two items have the id a"},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so that a message from an earlier case cannot satisfy a later
    // one. Two pairs of cases expect the same words.
    engine::LogCapture log;
    EXPECT_EQ(ui::UIPackage::AddPackageFromText(c.text, "X"), nullptr) << c.text;
    EXPECT_TRUE(log.Contains(c.error)) << c.text;
  }
  // The brackets balance, 600 open and 600 closed, so this is valid JSON and is refused for its
  // depth alone.
  std::string deep =
      R"({"id": "x1", "name": "X", "items": )" + std::string(600, '[') + std::string(600, ']') + "}";
  engine::LogCapture log;
  EXPECT_EQ(ui::UIPackage::AddPackageFromText(deep, "X"), nullptr);
  EXPECT_TRUE(log.Contains("nested deeper"));
  // None of the refused descriptions may leave a half-built package in the registry.
  EXPECT_TRUE(ui::UIPackage::GetPackages().empty());
}

TEST_F(UiTest, ResourceLoaderFailuresAreLogged) {
  struct Case {
    const char* what;
    ui::LoadResource fn;
    const char* error;
  } cases[] = {
      {"none", [](auto&, auto&, auto&, auto&) { return std::shared_ptr<engine::Asset>(); }, "no description"},
      {"texture",
       [](auto&, auto&, auto&, auto&) -> std::shared_ptr<engine::Asset> {
         return std::make_shared<engine::Texture2D>(1, 1, std::make_shared<const std::string>());
       },
       "no description"},
      {"throws",
       [](auto&, auto&, auto&, auto&) -> std::shared_ptr<engine::Asset> { throw std::runtime_error("boom"); },
       "the resource loader failed: boom"},
  };
  // A loader that gives nothing and one that gives the wrong kind of asset end in the same
  // message. An exception from the loader must be caught inside AddPackage and turned into a log
  // line, or it would end this test.
  for (auto& c : cases) {
    engine::LogCapture log;
    EXPECT_EQ(ui::UIPackage::AddPackage("Demo", c.fn), nullptr) << c.what;
    EXPECT_TRUE(log.Contains(c.error)) << c.what;
  }
  // A description that came as a parsed JSON asset serves as well.
  auto json = std::make_shared<engine::JsonAsset>("UIPackage", nlohmann::json::parse(DemoText()));
  // The name Demo can still be added after three failed tries, so a failure is not remembered.
  EXPECT_NE(ui::UIPackage::AddPackage("Demo", [json](auto&, auto&, auto&, auto&) { return json; }), nullptr);
}

/* BUILDING */

TEST_F(UiTest, CreateObjectBuildsEveryKindAndLeavesOutBadChildren) {
  engine::LogCapture log;
  auto view = MainView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->name, "MainView");
  EXPECT_EQ(view->resourceURL(), "ui://dm01v0");
  EXPECT_EQ(view->width(), 750);
  // The lambdas capture nothing, so they convert to plain function pointers and the table needs no
  // std::function. A failed cast gives null, which makes the check false.
  struct Kind {
    const char* name;
    bool (*is)(ui::GObject*);
  } kinds[] = {
      {"bg", [](ui::GObject* o) { return dynamic_cast<ui::GImage*>(o) != nullptr; }},
      {"pb", [](ui::GObject* o) { return dynamic_cast<ui::GProgressBar*>(o) != nullptr; }},
      {"txt", [](ui::GObject* o) { return dynamic_cast<ui::GTextField*>(o) != nullptr; }},
      {"BtnY", [](ui::GObject* o) { return dynamic_cast<ui::GButton*>(o) != nullptr; }},
      {"DialogGroup", [](ui::GObject* o) { return dynamic_cast<ui::GGroup*>(o) != nullptr; }},
      {"holder", [](ui::GObject* o) { return dynamic_cast<ui::GGraph*>(o) != nullptr; }},
      {"ldr", [](ui::GObject* o) { return dynamic_cast<ui::GLoader*>(o) != nullptr; }},
      {"panel", [](ui::GObject* o) { return dynamic_cast<ui::GComponent*>(o) != nullptr; }},
  };
  for (auto& k : kinds) {
    auto c = view->GetChild(k.name);
    ASSERT_NE(c, nullptr) << k.name;
    EXPECT_TRUE(k.is(c.get())) << k.name;
  }
  // The table has eight names and BtnN is the ninth child. The count also catches a child that was
  // built twice or added without being asked for.
  EXPECT_EQ(view->numChildren(), 9);
  auto broken = std::dynamic_pointer_cast<ui::GComponent>(ui::UIPackage::CreateObject("Demo", "Broken"));
  ASSERT_NE(broken, nullptr);
  // A bad child is logged and left out, but its parent and the good children beside it are still
  // built.
  EXPECT_EQ(broken->numChildren(), 1);  // only "ok"
  EXPECT_TRUE(log.Contains("child \"bogus\" has an unknown type \"widget\""));
  EXPECT_TRUE(log.Contains("child \"ghost\" names no buildable item \"nope\""));
  // Instance values override the item's.
  auto pb = view->GetChildAs<ui::GProgressBar>("pb");
  EXPECT_EQ(pb->x(), 10);
  EXPECT_EQ(pb->width(), 300);
  EXPECT_EQ(pb->max(), 1);
  EXPECT_EQ(view->GetChildAs<ui::GButton>("BtnY")->title(), "Yes");
  auto ldr = view->GetChildAs<ui::GLoader>("ldr");
  EXPECT_EQ(ldr->url(), "Cell/x.png");
  EXPECT_EQ(ldr->state(), ui::GLoader::State::Failed);  // the base class has no external content
  // A package URL is built into a content item at once, with no frame step. The failed URL after
  // it must also clear this item, or the loader would go on showing the old content in the Failed
  // state.
  ldr->SetUrl("ui://dm01btn0");
  EXPECT_EQ(ldr->state(), ui::GLoader::State::Loaded);
  EXPECT_EQ(ldr->contentItem()->name, "Button");
  ldr->SetUrl("ui://dm01zz");
  EXPECT_EQ(ldr->state(), ui::GLoader::State::Failed);
  EXPECT_EQ(ldr->contentItem(), nullptr);
  // GetChild looks at direct children only, while FindDescendant searches the levels below as
  // well.
  EXPECT_EQ(view->GetChild("inner"), nullptr);
  EXPECT_NE(view->FindDescendant("inner"), nullptr);
  // The child exists but is a button, so asking for it as a text field gives null. The typed
  // look-up does not tell a wrong kind from a missing name.
  EXPECT_EQ(view->GetChildAs<ui::GTextField>("BtnY"), nullptr);
  // Items that contain themselves stop at a bound.
  EXPECT_NE(ui::UIPackage::CreateObject("Demo", "Loop"), nullptr);
  EXPECT_TRUE(log.Contains("nested too deep"));
  // Not buildable, unknown.
  EXPECT_EQ(ui::UIPackage::CreateObject("Demo", "click"), nullptr);
  EXPECT_EQ(ui::UIPackage::CreateObject("Demo", "Nope"), nullptr);
  // An item that cannot be built, an unknown item and an unknown package all give null, so callers
  // need a single check.
  EXPECT_EQ(ui::UIPackage::CreateObject("Nope", "MainView"), nullptr);
  EXPECT_EQ(ui::UIPackage::CreateObjectFromURL("ui://dm01btn0")->name, "Button");
}

TEST_F(UiTest, NumbersPastTheirTypesAreClampedNotCast) {
  // Converting a double that is out of range to float or int is undefined in C++, so the reader
  // has to clamp first. Here 1e300 is past float and 1e20 is past int, and each must end at the
  // limit of its own type.
  auto pkg = ui::UIPackage::AddPackageFromText(R"({"id": "h1", "name": "Huge", "items": [
      {"id": "a", "name": "A", "type": "component", "width": 1e300, "height": -5,
       "transitions": [{"name": "t", "duration": 1e300}],
       "children": [{"name": "t", "type": "text", "x": 1e300, "y": -1e300,
                     "format": {"size": 1e20, "lineSpacing": -1e20, "color": [1e300, 0.5, 0],
                                "CWP_MinLetterSpacing": -1e300}}]}]})",
                                               "Huge");
  ASSERT_NE(pkg, nullptr);
  auto a = std::dynamic_pointer_cast<ui::GComponent>(pkg->CreateObject("A"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width(), FLT_MAX);
  // A size has a floor of zero, so -5 becomes 0, while a position may be negative and is held only
  // at -FLT_MAX.
  EXPECT_EQ(a->height(), 0);
  EXPECT_EQ(a->GetTransitionAt(0)->duration, FLT_MAX);
  auto t = a->GetChildAs<ui::GTextField>("t");
  EXPECT_EQ(t->x(), FLT_MAX);
  EXPECT_EQ(t->y(), -FLT_MAX);
  const ui::TextFormat& f = t->appliedFormat();
  EXPECT_EQ(f.size, INT_MAX);
  EXPECT_EQ(f.lineSpacing, INT_MIN);
  EXPECT_EQ(f.color.r, FLT_MAX);
  // A value within range passes through unchanged, even between clamped neighbours in the same
  // array.
  EXPECT_EQ(f.color.g, 0.5f);
  EXPECT_EQ(f.CWP_MinLetterSpacing, -FLT_MAX);
}

TEST_F(UiTest, ItemsHoldingThemselvesTwiceStopAtAnObjectBudget) {
  // Item a holds itself twice, so each level doubles the objects: ten levels down there are
  // already 1024 on that level. A bound on depth alone does not keep such a build small, so the
  // number of objects is bounded too.
  auto pkg = ui::UIPackage::AddPackageFromText(
      R"({"id": "b1", "name": "Boom", "items": [{"id": "a", "name": "A", "type": "component", "children": [
          {"name": "l", "type": "component", "src": "a"}, {"name": "r", "type": "component", "src": "a"}]}]})",
      "Boom");
  engine::LogCapture log;
  auto a = pkg->CreateObject("A");  // 2^32 objects without the budget
  ASSERT_NE(a, nullptr);
  // The message comes once for a build, however many children are left out after the budget is
  // spent. The object built so far is still returned.
  EXPECT_EQ(log.Count("more than 20000 objects in one build"), 1);
  // The next build has a budget of its own.
  EXPECT_NE(pkg->CreateObject("A"), nullptr);
  EXPECT_EQ(log.Count("more than 20000 objects in one build"), 2);
}

TEST_F(UiTest, RequiredChildMissingIsACheckNotANullDereference) {
  auto view = MainView();
  EXPECT_NE(view->RequireChild("txt"), nullptr);
  EXPECT_NE(view->RequireChildAs<ui::GTextField>("txt"), nullptr);
  EXPECT_EQ(view->GetChild("absent"), nullptr);
  // EXPECT_DEATH runs the statement in a child process, so the abort does not end this test and
  // view stays usable for the lines below. The pattern is matched against what the child writes to
  // stderr.
  EXPECT_DEATH(view->RequireChild("absent"), "no child \"absent\" in MainView");
  EXPECT_DEATH(view->RequireChildAs<ui::GButton>("txt"), "child \"txt\" is not of the kind asked for");
  // The button has two controllers, so index 1 is the last good one and index 2 is the first that
  // must fail.
  auto btn = view->RequireChildAs<ui::GButton>("BtnN");
  EXPECT_EQ(btn->RequireControllerAt(1)->name, "style");
  EXPECT_DEATH(btn->RequireControllerAt(2), "no controller 2 in BtnN");
  EXPECT_EQ(view->RequireTransitionAt(0)->name, "t0");
  EXPECT_DEATH(btn->RequireTransitionAt(0), "no transition 0 in BtnN");
}

// Records what is already there when the hook runs. The values are stored inside the hook because
// a look from the test, after CreateObject has returned, could not show whether the children came
// before or after it.
class HookedView : public ui::GComponent {
 public:
  void ConstructFromXML(const nlohmann::json& xml) override {
    // The base class runs first, so that an override adds to the usual set-up and does not replace
    // it.
    GComponent::ConstructFromXML(xml);
    ++hooks;
    children_at_hook = numChildren();
    txt = GetChildAs<ui::GTextField>("txt");
    // The hook receives the item's own description, so a subclass can read fields from it. A
    // missing name gives an empty string here.
    item_name = xml.value("name", "");
  }
  int hooks = 0, children_at_hook = -1;
  std::shared_ptr<ui::GTextField> txt;
  std::string item_name;
};

class HookedButton : public ui::GButton {
 public:
  void ConstructFromXML(const nlohmann::json& xml) override {
    GButton::ConstructFromXML(xml);
    // Kept as a flag so that the test can see that a nested button also has its children when its
    // own hook runs.
    title_child = GetChild("title") != nullptr;
  }
  bool title_child = false;
};

TEST_F(UiTest, ItemClassesByUrlGetTheHookWithChildrenBuilt) {
  AddDemo();
  // The registration has to come before CreateObject, since the creator is looked up when an
  // object is built.
  ui::UIObjectFactory::SetPackageItemExtension(ui::UIPackage::GetItemURL("Demo", "MainView"),
                                               [] { return std::make_shared<HookedView>(); });
  // By name too, before or after the package is known.
  ui::UIObjectFactory::SetPackageItemExtension("ui://Demo/Button",
                                               [] { return std::make_shared<HookedButton>(); });
  EXPECT_TRUE(ui::UIObjectFactory::HasPackageItemExtension("ui://dm01v0"));
  auto view = std::dynamic_pointer_cast<HookedView>(ui::UIPackage::CreateObject("Demo", "MainView"));
  ASSERT_NE(view, nullptr);
  // One build must run the hook once; a second run would repeat the look-ups and any listeners a
  // subclass adds there.
  EXPECT_EQ(view->hooks, 1);
  EXPECT_EQ(view->children_at_hook, 9);
  EXPECT_EQ(view->txt, view->GetChild("txt"));
  EXPECT_EQ(view->item_name, "MainView");
  // Children built from the item get their class as well.
  auto btn = std::dynamic_pointer_cast<HookedButton>(view->GetChild("BtnY"));
  ASSERT_NE(btn, nullptr);
  EXPECT_TRUE(btn->title_child);
  // Removing the registration gives the toolkit's class again.
  ui::UIObjectFactory::SetPackageItemExtension("ui://dm01v0", nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<HookedView>(ui::UIPackage::CreateObject("Demo", "MainView")), nullptr);
}

/* CONTROLLERS AND TRANSITIONS */

TEST_F(UiTest, ControllersSelectPagesByIndexAndName) {
  engine::LogCapture log;
  auto view = MainView();
  auto c1 = view->GetControllerAt(0);
  ASSERT_NE(c1, nullptr);
  EXPECT_EQ(view->GetController("c1"), c1);
  EXPECT_EQ(view->GetControllerAt(1), nullptr);
  EXPECT_EQ(view->GetControllerAt(-1), nullptr);
  // The package starts this controller on its second page, so the tests below begin at index 1 and
  // not at 0.
  EXPECT_EQ(c1->selectedIndex(), 1);
  EXPECT_EQ(c1->selectedPage(), "b");
  int changes = 0;
  c1->onChanged().Add(ui::EventCallback0([&] { ++changes; }));
  c1->SetSelectedPage("c");
  EXPECT_EQ(c1->selectedIndex(), 2);
  EXPECT_EQ(c1->selectedPageId(), "p2");
  EXPECT_EQ(c1->previousIndex(), 1);
  // An index outside the pages is logged and ignored: it is not clamped to the nearest page and
  // leaves the selection alone.
  for (int bad : {3, -1}) c1->SetSelectedIndex(bad);
  c1->SetSelectedPage("zz");
  c1->SetSelectedIndex(2);  // the same page: no change
  EXPECT_EQ(c1->selectedIndex(), 2);
  // Only the move from b to c counts. The two bad indexes, the unknown name and the page already
  // selected must not tell the listeners anything.
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(log.Contains("Controller c1: no page 3"));
  EXPECT_TRUE(log.Contains("Controller c1: no page \"zz\""));
  // A button's second controller, to its second page.
  auto style = view->GetChildAs<ui::GButton>("BtnN")->GetControllerAt(1);
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->selectedIndex(), 0);
  style->SetSelectedIndex(1);
  EXPECT_EQ(style->selectedPage(), "red");
}

TEST_F(UiTest, TransitionsCompleteOnceThroughTheFrameLoop) {
  auto view = MainView();
  auto t0 = view->GetTransitionAt(0);
  ASSERT_NE(t0, nullptr);
  EXPECT_EQ(view->GetTransition("t0"), t0);
  EXPECT_EQ(view->GetTransitionAt(2), nullptr);
  int done = 0;
  t0->Play(ui::EventCallback0([&] { ++done; }));
  EXPECT_TRUE(t0->playing());
  // The first step leaves the transition running at 0.25 s and the second takes it to 0.55 s, past
  // its end. Completion is noticed in a step, so it may come later than the exact length.
  engine::Application::Get().Step(0.25f);
  EXPECT_EQ(done, 0);
  engine::Application::Get().Step(0.3f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(t0->playing());
  // Further frames must not run the call-back again, so a finished transition has to let go of it.
  engine::Application::Get().StepFrames(3);
  EXPECT_EQ(done, 1);

  // Without a length it completes at the next frame, not inside Play; its
  // call-back may play it again.
  auto t1 = view->GetTransitionAt(1);
  int runs = 0;
  // The function refers to itself, runs and t1 by reference, so all three must stay alive until
  // the frames below have been stepped.
  std::function<void()> again = [&] {
    if (++runs < 3) t1->Play(ui::EventCallback0(again));
  };
  t1->Play(ui::EventCallback0(again));
  EXPECT_EQ(runs, 0);
  engine::Application::Get().StepFrames(5);
  // Runs one and two start the transition again and run three does not, so five frames leave room
  // to spare and a fourth run would be seen.
  EXPECT_EQ(runs, 3);

  // Stopped or disposed: no call-back; Stop with processCallback runs it.
  int stopped = 0;
  t0->Play(ui::EventCallback0([&] { ++stopped; }));
  // The call-back runs inside Stop, before any frame, so the count is checked without a step.
  t0->Stop(true, true);
  EXPECT_EQ(stopped, 1);
  t0->Play(ui::EventCallback0([&] { ++stopped; }));
  // Disposing the owner drops the completion that is still waiting. The count stays at 1 through
  // 60 more frames, although t0 is held here and the transition object itself lives on.
  view->Dispose();
  engine::Application::Get().StepFrames(60);
  EXPECT_EQ(stopped, 1);
}

TEST_F(UiTest, AFailingCompletionIsLoggedAndTheFrameGoesOn) {
  auto view = MainView();
  int other = 0;
  // The failing transition has no length and ends at the next frame, well before the other one.
  // The second call-back therefore proves that the loop and the other transitions outlived the
  // exception.
  view->GetTransitionAt(1)->Play(ui::EventCallback0([] { throw std::runtime_error("script error"); }));
  view->GetTransitionAt(0)->Play(ui::EventCallback0([&] { ++other; }));
  // Opening the capture after Play is early enough, as completions run only while frames are
  // stepped.
  engine::LogCapture log;
  engine::Application::Get().StepFrames(40);
  EXPECT_TRUE(log.Contains("transition t1 completion failed: script error"));
  EXPECT_EQ(other, 1);
}

/* TEXT */

TEST_F(UiTest, TextFormatIsHeldByReferenceAndAppliedWhenTheTextIsSet) {
  auto view = MainView();
  auto txt = view->GetChildAs<ui::GTextField>("txt");
  EXPECT_EQ(txt->text(), "hello");
  // A reference and not a copy: the checks below read the live applied format, so they see each
  // change without fetching it again.
  const ui::TextFormat& applied = txt->appliedFormat();
  EXPECT_EQ(applied.size, 24);
  EXPECT_EQ(applied.align, ui::AlignType::Center);
  EXPECT_TRUE(applied.multiLineForceAlignEnabled);
  EXPECT_EQ(applied.multiLineForceAlign, ui::AlignType::Right);
  ASSERT_EQ(applied.multiStops.size(), 2u);
  EXPECT_EQ(applied.multiStops[1], (ui::Color32{0, 0, 255, 255}));
  EXPECT_TRUE(applied.CWP_Enabled);
  EXPECT_FLOAT_EQ(applied.CWP_MinLetterSpacing, -2.5f);
  EXPECT_TRUE(applied.CWP_StretchEnabled);

  auto fmt = txt->textFormat();
  // Writing into the shared format changes only what will be applied next. The field keeps its own
  // applied copy until the text is set.
  fmt->multiLineForceAlignEnabled = false;
  EXPECT_EQ(txt->textFormat(), fmt);                // the same object
  EXPECT_TRUE(applied.multiLineForceAlignEnabled);  // not yet in effect
  // The same text is enough to apply the format, so setting text must not return early when the
  // string has not changed.
  txt->SetText(txt->text());
  EXPECT_FALSE(applied.multiLineForceAlignEnabled);

  auto other = std::make_shared<ui::TextFormat>();
  other->size = 40;
  // Giving a whole new format applies it at once, unlike an edit inside the current one. A null
  // format is ignored, so a field is never left without one.
  txt->SetTextFormat(other);
  EXPECT_EQ(applied.size, 40);
  txt->SetTextFormat(nullptr);
  EXPECT_EQ(txt->textFormat(), other);
}

TEST_F(UiTest, FontsByNameAndTheDefaultFont) {
  ui::FontManager::RegisterFont(std::make_shared<ui::DynamicFont>("Main", engine::Font{"Main"}));
  // The second argument is a further name: the font is found both as T and under its own name,
  // Title, and both give the same object.
  ui::FontManager::RegisterFont(std::make_shared<ui::DynamicFont>("Title", engine::Font{"TitleTTF"}), "T");
  // Set before the view is built. The text field names no font in its format, so it takes this one
  // when its text is applied.
  ui::UIConfig::defaultFont = "Main";
  auto title = std::dynamic_pointer_cast<ui::DynamicFont>(ui::FontManager::GetFont("T"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->nativeFont.name, "TitleTTF");
  EXPECT_EQ(ui::FontManager::GetFont("Title"), title);
  EXPECT_EQ(ui::FontManager::GetFont("None"), nullptr);
  // The view is a temporary and is gone after this line. The shared pointer keeps the field alive
  // by itself, and its text can still be set.
  auto txt = MainView()->GetChildAs<ui::GTextField>("txt");
  EXPECT_EQ(txt->appliedFontName(), "Main");
  txt->textFormat()->font = "Title";
  txt->SetText("x");
  EXPECT_EQ(txt->appliedFontName(), "Title");
}

/* PROGRESS BARS */

TEST_F(UiTest, ProgressTweenAdvancesWithTheFrameLoopAndANewOneReplacesIt) {
  auto pb = MainView()->GetChildAs<ui::GProgressBar>("pb");
  auto& app = engine::Application::Get();
  // The bar moves evenly: half of 0.2 s takes it from 0 to 0.5. The new tween starts from there,
  // so half of its time gives 0.25; starting again from 1 would give 0.5.
  pb->TweenValue(1.0, 0.2f);
  app.Step(0.1f);
  EXPECT_NEAR(pb->value(), 0.5, 1e-5);
  // Replaced: from the value reached so far to the new end.
  pb->TweenValue(0.0, 0.2f);
  app.Step(0.1f);
  EXPECT_NEAR(pb->value(), 0.25, 1e-5);
  // Three steps go well past the end. The last value must be exactly the target, without overshoot
  // or a rounding rest, hence EXPECT_EQ and not EXPECT_NEAR.
  app.StepFrames(3, 0.1f);
  EXPECT_EQ(pb->value(), 0.0);
  EXPECT_FALSE(pb->isTweening());
  // Setting the value stops a tween; a tween again is advanced once a frame.
  pb->TweenValue(1.0, 0.2f);
  pb->SetValue(0.3);
  // From 0.3 to 0.5, half the time gives 0.4. If the stopped tween had left a second entry in the
  // frame loop, the bar would be advanced twice and stand at 0.5.
  pb->TweenValue(0.5, 0.2f);
  app.Step(0.1f);
  EXPECT_NEAR(pb->value(), 0.4, 1e-5);
  // No length: at once.
  pb->TweenValue(0.9, 0);
  EXPECT_EQ(pb->value(), 0.9);
}

TEST_F(UiTest, ProgressPercentNeverDividesByAnEmptyRange) {
  auto pb = MainView()->GetChildAs<ui::GProgressBar>("pb");
  // An empty, infinite or NaN range, or a NaN value, gives 0 instead of a NaN that would spread
  // into widths and titles. A value past the end is held at 1, so 7 of 1 shows 100%. The title
  // rounds a half upwards: 12.5 of 100 shows 13%.
  struct Case {
    double min, max, value;
    double percent;
    const char* title;
  } cases[] = {
      {0, 2, 1, 0.5, "50%"},     {0, 0, 0, 0, "0%"},   {0, 0, 5, 0, "0%"},
      {0, 1, NAN, 0, "0%"},      {0, NAN, 1, 0, "0%"}, {0, 1, 7, 1, "100%"},
      {0, INFINITY, 1, 0, "0%"}, {5, 5, 5, 0, "0%"},   {0, 100, 12.5, 0.125, "13%"},
  };
  for (auto& c : cases) {
    // One bar serves all the cases, so each sets its whole range and then its value, and nothing
    // from the case before is left in the result.
    pb->SetMin(c.min);
    pb->SetMax(c.max);
    pb->SetValue(c.value);
    EXPECT_EQ(pb->percent(), c.percent) << c.max << " " << c.value;
    EXPECT_EQ(pb->titleText(), c.title) << c.max << " " << c.value;
  }
  pb->SetMin(0);
  pb->SetMax(1e300);
  pb->SetValue(1e300);
  // In this mode the title shows whole numbers. 1e300 fits no 64-bit integer, so each number is
  // capped before it is converted.
  pb->SetTitleType(ui::ProgressTitleType::ValueAndMax);
  EXPECT_EQ(pb->titleText(), "9000000000000000/9000000000000000");
}

/* BUTTONS AND GROUPS */

TEST_F(UiTest, ClickRunsListenersAndPlaysTheSoundFromThePackageLoader) {
  auto view = MainView();
  auto root = ui::GRoot::inst();
  auto yes = view->GetChildAs<ui::GButton>("BtnY");
  int plain = 0;
  std::vector<std::string> senders;
  // Kept in a variable because a call-back is recognised by its identity: adding this one again
  // changes nothing, and the same object is needed to remove it later.
  ui::EventCallback0 counter([&] { ++plain; });
  yes->onClick().Add(counter);
  yes->onClick().Add(counter);  // once
  yes->onClick().Add(
      ui::EventCallback1([&](ui::EventContext* c) { senders.push_back(c->senderObject()->name); }));

  // The sound is not there yet: no sound, asked again at the next click.
  yes->FireClick();
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(senders, std::vector<std::string>{"BtnY"});
  EXPECT_EQ(root->soundsPlayed(), 0);
  auto clip = Clip();
  loader.assets["Demo_snd0.wav"] = clip;
  yes->FireClick();
  EXPECT_EQ(root->soundsPlayed(), 1);
  EXPECT_EQ(root->lastSound(), clip);
  EXPECT_EQ(loader.calls.back().name, "Demo_snd0");
  EXPECT_EQ(loader.calls.back().ext, ".wav");
  EXPECT_EQ(loader.calls.back().type, "AudioClip");
  // From the moment the loader has given the clip, the package keeps it, so this click plays a
  // sound without a new request.
  size_t asked = loader.calls.size();
  yes->FireClick();  // kept once given
  EXPECT_EQ(loader.calls.size(), asked);
  EXPECT_EQ(yes->clickCount(), 3);

  // The instance's own sound (by name), a zero volume, a disabled button.
  auto no = view->GetChildAs<ui::GButton>("BtnN");
  EXPECT_EQ(no->sound(), "ui://dm01snd1");
  loader.assets["Demo_snd1.wav"] = Clip();
  // The button's own sound is used here, not the one that BtnY plays.
  no->FireClick();
  EXPECT_EQ(root->lastSound(), loader.assets["Demo_snd1.wav"]);
  no->SetSoundVolumeScale(0);
  no->FireClick();
  // Two sounds came from BtnY, on its second and third clicks, and one from BtnN. The click at
  // zero volume adds none.
  EXPECT_EQ(root->soundsPlayed(), 3);
  yes->onClick().Remove(counter);
  yes->SetEnabled(false);
  yes->FireClick();
  yes->SetEnabled(true);
  yes->FireClick();
  // Still the three clicks from before: the counter was removed, so the click after enabling the
  // button again does not reach it either.
  EXPECT_EQ(plain, 3);
}

TEST_F(UiTest, AListenerMayDisposeTheButtonItRunsFor) {
  auto view = MainView();
  auto yes = view->GetChildAs<ui::GButton>("BtnY");
  int after = 0;
  yes->onClick().Add(ui::EventCallback0([&] { view->Dispose(); }));
  yes->onClick().Add(ui::EventCallback0([&] { ++after; }));
  // With the strong reference dropped, only the view owns the button, and the first listener gives
  // that up in the middle of the click. The temporary from lock() keeps the button alive until
  // FireClick returns.
  std::weak_ptr<ui::GButton> weak = yes;
  yes.reset();
  weak.lock()->FireClick();
  // The second listener still runs after the first has disposed the button, so the click must work
  // on listeners that Dispose cannot take away from under it.
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(view->isDisposed());
  EXPECT_EQ(view->numChildren(), 0);
  // Nothing else may hold the button after the click; a listener or sound that kept it would show
  // up here.
  EXPECT_TRUE(weak.expired());
}

TEST_F(UiTest, GroupsHideTheirMembers) {
  auto view = MainView();
  auto root = ui::GRoot::inst();
  // IsShown needs the whole chain up to the root, so without this line each case would report
  // false.
  root->AddChild(view);
  auto group = view->GetChildAs<ui::GGroup>("DialogGroup");
  EXPECT_EQ(group->numMembers(), 3);
  auto yes = view->GetChild("BtnY"), txt = view->GetChild("txt"), pb = view->GetChild("pb");
  EXPECT_EQ(yes->group(), group);
  // Each row gives the two switches and then what is expected. Hiding the group hides BtnY and txt
  // but not pb, which is no member; hiding the view hides all three.
  struct Case {
    bool group_visible, view_visible;
    bool yes_shown, pb_shown;
  } cases[] = {{true, true, true, true}, {false, true, false, true}, {true, false, false, false}};
  for (auto& c : cases) {
    group->SetVisible(c.group_visible);
    view->SetVisible(c.view_visible);
    EXPECT_EQ(yes->IsShown(), c.yes_shown);
    EXPECT_EQ(txt->IsShown(), c.yes_shown);
    EXPECT_EQ(pb->IsShown(), c.pb_shown);
    EXPECT_TRUE(yes->visible());  // its own switch is untouched
  }
  EXPECT_FALSE(view->FindDescendant("inner")->IsShown());  // below a hidden panel
  // The runner's look-up: shown buttons only, buttons only.
  group->SetVisible(false);
  // The cases end with the view hidden, so it is shown again here. The first look-up then fails
  // because of the group alone.
  view->SetVisible(true);
  EXPECT_EQ(root->FindShownButton("BtnY"), nullptr);
  group->SetVisible(true);
  EXPECT_EQ(root->FindShownButton("BtnY"), yes);
  EXPECT_EQ(root->FindShownButton("txt"), nullptr);
  auto nested = std::make_shared<ui::GComponent>();
  auto deep = std::make_shared<ui::GButton>();
  deep->name = "Deep";
  nested->AddChild(deep);
  view->AddChild(nested);
  // The search goes through nested containers, not only the direct children of the view.
  EXPECT_EQ(root->FindShownButton("Deep"), deep);
  // All switches are on again below, so being off the stage is the only reason left for the button
  // not to be shown.
  view->RemoveFromParent();
  view->SetVisible(true);
  group->SetVisible(true);
  EXPECT_FALSE(yes->IsShown());  // not on stage
}

/* ROOT */

TEST_F(UiTest, RootScalesTheDesignToTheScreen) {
  // MatchWidthOrHeight takes the smaller of the two ratios so that the whole design fits. For 1080
  // x 1920 they are 1080 / 750 = 1.44 and 1920 / 1650 = 1.1636, so the second wins. The root's
  // size is the screen divided by the factor and rounded up: 1080 / 1.1636 = 928.125 gives 929. A
  // design side of 0 cannot be divided by, so the factor stays 1 and the root has the screen's
  // size.
  struct Case {
    int sw, sh, dw, dh;
    ui::ScreenMatchMode mode;
    float factor, width, height;
  } cases[] = {
      {1080, 1920, 750, 1650, ui::ScreenMatchMode::MatchWidthOrHeight, 1920.f / 1650, 929, 1650},
      {750, 1650, 750, 1650, ui::ScreenMatchMode::MatchWidthOrHeight, 1, 750, 1650},
      {1500, 1650, 750, 1650, ui::ScreenMatchMode::MatchWidthOrHeight, 1, 1500, 1650},
      {1080, 1920, 750, 1650, ui::ScreenMatchMode::MatchWidth, 1.44f, 750, 1334},
      {1080, 1920, 750, 1650, ui::ScreenMatchMode::MatchHeight, 1920.f / 1650, 929, 1650},
      // A landscape screen turns the design.
      {1920, 1080, 750, 1650, ui::ScreenMatchMode::MatchWidthOrHeight, 1920.f / 1650, 1650, 929},
      {1080, 1920, 0, 1650, ui::ScreenMatchMode::MatchWidthOrHeight, 1, 1080, 1920},
  };
  for (auto& c : cases) {
    // The screen size is shared by the whole class and stays from case to case, so it is set
    // before the factor is worked out from it.
    ui::GRoot::SetScreenSize(c.sw, c.sh);
    auto root = ui::GRoot::inst();
    root->SetContentScaleFactor(c.dw, c.dh, c.mode);
    EXPECT_FLOAT_EQ(root->contentScaleFactor(), c.factor) << c.sw << "x" << c.sh;
    EXPECT_EQ(root->width(), c.width) << c.sw << "x" << c.sh;
    EXPECT_EQ(root->height(), c.height) << c.sw << "x" << c.sh;
    EXPECT_FLOAT_EQ(root->worldScale().x, c.factor);
    EXPECT_FLOAT_EQ(root->worldScale().y, c.factor);
  }
  // A factor that is zero, negative, NaN or infinite falls back to 1, since stage coordinates are
  // later divided by it.
  for (float bad : {0.f, -1.f, NAN, INFINITY}) {
    ui::GRoot::inst()->SetContentScaleFactor(bad);
    EXPECT_EQ(ui::GRoot::inst()->contentScaleFactor(), 1);
  }
}

TEST_F(UiTest, FullScreenViewFollowsTheRootThroughRelations) {
  auto root = ui::GRoot::inst();
  ui::GRoot::SetScreenSize(1080, 1920);
  root->SetContentScaleFactor(750, 1650);
  auto view = MainView();
  root->AddChild(view);
  // View and root start at the same size, 929 x 1650, so the checks below see only what the
  // relations do when the root changes.
  view->SetSize(root->width(), root->height());
  view->AddRelation(root, ui::RelationType::Width);
  view->AddRelation(root, ui::RelationType::Height);
  view->AddRelation(root, ui::RelationType::Width);  // kept once
  EXPECT_EQ(view->relationCount(), 2);
  view->MakeFullScreen();
  EXPECT_TRUE(view->onStage());
  // The ratios are 1650 / 750 = 2.2 and 3300 / 1650 = 2. The smaller one halves the screen to 825
  // x 1650, without another call to SetContentScaleFactor.
  ui::GRoot::SetScreenSize(1650, 1650 * 2);  // root 825 x 1650
  EXPECT_EQ(root->width(), 825);
  EXPECT_EQ(view->width(), 825);
  EXPECT_EQ(view->height(), 1650);
  // The background follows its parent in turn (a relation from the package).
  EXPECT_EQ(view->GetChild("bg")->width(), 825);
  // A disposed follower is dropped, the target goes on.
  view->Dispose();
  ui::GRoot::SetScreenSize(1080, 1920);
  EXPECT_EQ(root->width(), 929);
  // Dispose also takes the view out of its parent, so the root holds no dead child when it is
  // sized again.
  EXPECT_EQ(root->numChildren(), 0);
}

TEST_F(UiTest, RootObjectAndStageCameraSurviveSceneLoadsAndComeBack) {
  auto* go = ui::GRoot::inst()->gameObject();
  auto* cam = ui::StageCamera::main();
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(cam->name(), "Stage Camera");
  EXPECT_EQ(ui::StageCamera::main(), cam);
  // Loading in Single mode replaces the current scene, here with one that has no objects. Both
  // pointers must stay the same, so the objects were kept and not made anew.
  engine::SceneManager::LoadScene("Next",
                                  engine::SceneDocument{nlohmann::json{{"objects", nlohmann::json::array()}}},
                                  engine::LoadSceneMode::Single);
  EXPECT_EQ(ui::GRoot::inst()->gameObject(), go);
  EXPECT_EQ(ui::StageCamera::main(), cam);
  engine::GameObject::Destroy(cam);
  engine::GameObject::Destroy(go);
  // Both accessors make their object again when it has been destroyed. The old pointers cam and go
  // are dead by now and are not used again.
  EXPECT_NE(ui::StageCamera::main(), nullptr);
  EXPECT_NE(ui::GRoot::inst()->gameObject(), nullptr);
}

/* GRAPHS AND WRAPPERS */

TEST_F(UiTest, WrapperHoldsASceneObjectAsAGraphsNativeObject) {
  auto graph = MainView()->GetChildAs<ui::GGraph>("holder");
  auto* canvas = engine::GameObject::Create("SpineShowCanvas");
  // A position other than zero shows whether moving the canvas below the wrapper keeps its local
  // values.
  canvas->SetLocalPosition({5, 6, 7});
  auto wrapper = std::make_shared<ui::GoWrapper>(canvas);
  wrapper->SetPosition({0, 0, 0});
  wrapper->SetScale({100, 100});
  wrapper->SetSupportStencil(true);
  EXPECT_EQ(wrapper->wrapTarget(), canvas);
  EXPECT_EQ(canvas->parent(), wrapper->gameObject());
  EXPECT_EQ(canvas->localPosition(), (engine::Vector3{5, 6, 7}));  // local values kept
  // The scale given has two parts; the scene object gets 1 for z.
  EXPECT_EQ(wrapper->gameObject()->localScale(), (engine::Vector3{100, 100, 1}));
  EXPECT_TRUE(wrapper->supportStencil());
  wrapper->SetScale({NAN, 1});  // ignored
  EXPECT_EQ(wrapper->scale(), (engine::Vector2{100, 100}));

  graph->SetNativeObject(wrapper);
  EXPECT_EQ(graph->nativeObject(), wrapper);
  // Handles are taken before the disposal because a raw pointer cannot tell that its object is
  // gone, while a handle turns false.
  auto handle = canvas->handle();
  auto holder = wrapper->gameObject()->handle();
  // One call goes down the whole chain: the graph disposes its wrapper, which destroys its own
  // scene object and with it the canvas below.
  graph->Dispose();
  EXPECT_TRUE(wrapper->isDisposed());
  EXPECT_FALSE(holder);
  EXPECT_FALSE(handle);
  EXPECT_EQ(wrapper->wrapTarget(), nullptr);

  // A target destroyed elsewhere is seen as gone; a wrapper let go of
  // leaves its target in the scene.
  auto* other = engine::GameObject::Create("Other");
  ui::GoWrapper w2(other);
  engine::GameObject::Destroy(other);
  EXPECT_EQ(w2.wrapTarget(), nullptr);
  auto* kept = engine::GameObject::Create("Kept");
  w2.SetWrapTarget(kept);
  // Letting go with a null target moves the object out from under the wrapper, which is why the
  // disposal of the wrapper below does not destroy it.
  w2.SetWrapTarget(nullptr);
  EXPECT_EQ(kept->parent(), nullptr);
  w2.Dispose();
  EXPECT_TRUE(kept->handle());
}

/* LIFE */

TEST_F(UiTest, DisposeReleasesEverythingOnce) {
  auto view = MainView();
  // The strong references to the button and the bar keep the objects valid after the view is
  // disposed, so their state can still be read.
  auto yes = view->GetChildAs<ui::GButton>("BtnY");
  int clicks = 0;
  yes->onClick().Add(ui::EventCallback0([&] { ++clicks; }));
  auto pb = view->GetChildAs<ui::GProgressBar>("pb");
  pb->TweenValue(1, 1);
  view->Dispose();
  // The second call must do nothing. Disposal can be reached twice, for instance by a listener and
  // again by the owner.
  view->Dispose();
  EXPECT_TRUE(yes->isDisposed());
  EXPECT_EQ(yes->parent(), nullptr);
  // A disposed object may still be called by whoever holds it. The click does nothing, as its
  // listeners are gone.
  yes->FireClick();
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(pb->isTweening());
  view->AddChild(std::make_shared<ui::GObject>());  // a disposed container takes nothing
  EXPECT_EQ(view->numChildren(), 0);
  // A container never goes below itself.
  auto a = std::make_shared<ui::GComponent>(), b = std::make_shared<ui::GComponent>();
  a->AddChild(b);
  // Accepting this would close a ring of parents and of owning references, so walks up the chain
  // would not end and neither object would be freed.
  b->AddChild(a);
  EXPECT_EQ(b->numChildren(), 0);
  EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(UiTest, ObjectsNotSharedNeverThrowFromTheirSetUp) {
  // Containers, groups, tweens and transitions hand out weak references to
  // themselves; one made on the stack takes nothing rather than throwing.
  ui::GComponent com;
  // The child itself is shared, so it is the container on the stack that causes the refusal, and
  // the child must be left without a parent.
  auto child = std::make_shared<ui::GObject>();
  EXPECT_NO_THROW(com.AddChild(child));
  EXPECT_EQ(com.numChildren(), 0);
  EXPECT_EQ(child->parent(), nullptr);
  ui::GGroup group;
  EXPECT_NO_THROW(group.AddMember(child));
  EXPECT_EQ(child->group(), nullptr);
  ui::GProgressBar bar;
  // Without a shared owner no tween can be registered with the frame loop, so the bar goes
  // straight to the end value instead of doing nothing.
  EXPECT_NO_THROW(bar.TweenValue(40, 1));
  EXPECT_EQ(bar.value(), 40);
  EXPECT_FALSE(bar.isTweening());
  ui::Transition t;
  EXPECT_NO_THROW(t.Play());
  EXPECT_FALSE(t.playing());
}

TEST_F(UiTest, ResetForgetsPackagesRootAndOptions) {
  AddDemo();
  ui::UIConfig::defaultFont = "Main";
  ui::UIConfig::buttonSound = "ui://dm01snd0";
  ui::UIObjectFactory::SetPackageItemExtension("ui://dm01v0", [] { return std::make_shared<HookedView>(); });
  // Held on purpose through the reset: exists() must become false although this reference keeps
  // the old root object in memory.
  auto root = ui::GRoot::inst();
  auto view = MainView();
  // The reset reaches the view through the root, so it has to be a child of it to be disposed.
  root->AddChild(view);
  engine::Application::Get().Reset();
  EXPECT_TRUE(ui::UIPackage::GetPackages().empty());
  EXPECT_FALSE(ui::GRoot::exists());
  EXPECT_TRUE(view->isDisposed());
  EXPECT_EQ(ui::UIConfig::defaultFont, "");
  EXPECT_EQ(ui::UIConfig::buttonSound, "");
  EXPECT_FALSE(ui::UIObjectFactory::HasPackageItemExtension("ui://dm01v0"));
}

}  // namespace
