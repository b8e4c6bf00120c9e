// The root, the stage camera, fonts, global options, and the module's
// frame ticker and reset. All main thread. The ticker holds its tweens and
// transitions weakly and walks a copy each frame, so a call-back that
// starts, stops or disposes anything is safe; an exception from a
// call-back (a script error) is logged and the frame goes on.
#include "engine/ui/groot.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/screen.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui_object_factory.h"
#include "engine/ui/ui_private.h"
#include "engine/ui/uipackage.h"

namespace engine::ui {

namespace {

constexpr int kDefaultScreenWidth = 1080, kDefaultScreenHeight = 1920;
int g_screen_width = kDefaultScreenWidth, g_screen_height = kDefaultScreenHeight;
std::shared_ptr<GRoot> g_root;
engine::Handle<engine::GameObject> g_camera;

// What Tick advances each frame. hook is -1 until Tick is registered; ClearTicker empties the
// lists but leaves hook alone, so a reset does not lead to a second registration.
struct Ticker {
  std::vector<std::weak_ptr<GProgressBar>> bars;
  std::vector<std::weak_ptr<Transition>> transitions;
  int hook = -1;
};
Ticker& T() {
  static Ticker t;
  return t;
}

// Built on the first call, so it can be used whatever the order in which static objects are
// initialised.
std::map<std::string, std::shared_ptr<BaseFont>>& Fonts() {
  static std::map<std::string, std::shared_ptr<BaseFont>> f;
  return f;
}

void Tick() {
  float dt = engine::Time::deltaTime;
  auto bars = T().bars;
  // The live list is emptied before the walk, and only bars still tweening are put back. Finished,
  // disposed and expired ones drop out by not being added again.
  T().bars.clear();
  for (auto& w : bars)
    if (auto b = w.lock(); b && b->isTweening() && !b->isDisposed()) {
      b->AdvanceTween(dt);
      if (b->isTweening()) T().bars.push_back(w);
    }
  auto transitions = T().transitions;
  T().transitions.clear();
  for (auto& w : transitions) {
    auto t = w.lock();
    // Read when the transition's turn comes, so one stopped by an earlier call-back in this frame
    // is not advanced.
    if (!t || !t->playing()) continue;
    try {
      t->Advance(dt);
    } catch (const std::exception& e) {
      engine::LogError(std::string("transition ") + t->name + " completion failed: " + e.what());
    }
    // Code run by Advance may already have queued t again through TickTransition. A second entry
    // would advance it twice a frame, 0.032 instead of 0.016 seconds, so it is added only when
    // absent.
    if (t->playing() && std::find_if(T().transitions.begin(), T().transitions.end(),
                                     [&](auto& o) { return o.lock() == t; }) == T().transitions.end())
      T().transitions.push_back(w);
  }
}

void EnsureHook() {
  detail::EnsureModule();
  if (T().hook < 0) T().hook = engine::Application::Get().AddPhaseHook(engine::FramePhase::Update, Tick);
}

}  // namespace

namespace detail {

void EnsureModule() {
  // Never set back, so the reset hook is added once and serves every later reset.
  static bool done = false;
  if (done) return;
  done = true;
  engine::Application::AddResetHook([] {
    GRoot::ResetInst();
    UIPackage::RemoveAllPackages();
    UIObjectFactory::Clear();
    FontManager::Clear();
    UIConfig::Reset();
    // Comes after the root's disposal, so anything queued for ticking while the root was torn down
    // is dropped as well.
    ClearTicker();
    g_screen_width = kDefaultScreenWidth;
    g_screen_height = kDefaultScreenHeight;
    engine::Screen::Reset();
    g_camera = nullptr;
  });
}

// Compares by owner, so starting the same bar or transition again while it is queued keeps one
// entry.
template <class L, class P>
void AddOnce(L& list, const P& p) {
  for (auto& w : list)
    if (w.lock() == p) return;
  list.push_back(p);
}

void TickProgress(const std::shared_ptr<GProgressBar>& bar) {
  EnsureHook();
  AddOnce(T().bars, bar);
}

void TickTransition(const std::shared_ptr<Transition>& t) {
  EnsureHook();
  AddOnce(T().transitions, t);
}

void ClearTicker() {
  T().bars.clear();
  T().transitions.clear();
}

}  // namespace detail

/* ROOT */

std::shared_ptr<GRoot> GRoot::inst() {
  if (!g_root) {
    detail::EnsureModule();
    // Stored in g_root before it is sized, so a call to inst() made during the sizing gets this
    // root and does not build another.
    g_root = std::make_shared<GRoot>();
    g_root->name = "GRoot";
    g_root->ApplyScreen();
  }
  return g_root;
}

bool GRoot::exists() { return g_root != nullptr; }

void GRoot::ResetInst() {
  // Taken out of g_root first, so exists() is already false while the old root is being disposed.
  auto old = std::move(g_root);
  g_root.reset();
  if (old) old->Dispose();
}

void GRoot::SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  g_screen_width = width;
  g_screen_height = height;
  engine::Screen::SetSize(width, height);
  if (g_root) {
    // With a design size the factor is worked out anew for the new screen; without one the factor
    // stays and only the root's size changes.
    if (g_root->design_width_ > 0)
      g_root->SetContentScaleFactor(g_root->design_width_, g_root->design_height_, g_root->match_mode_);
    else
      g_root->ApplyScreen();
  }
}

int GRoot::screenWidth() { return g_screen_width; }
int GRoot::screenHeight() { return g_screen_height; }

// Derives the factor from screen over design. For a 1080x2400 screen and a 1080x1920 design the
// ratios are 1 and 1.25; MatchWidthOrHeight takes 1 and the root becomes 1080x2400 units. A design
// side of 0 or less gives a factor of 1.
void GRoot::SetContentScaleFactor(int designWidth, int designHeight, ScreenMatchMode mode) {
  design_width_ = designWidth;
  design_height_ = designHeight;
  match_mode_ = mode;
  if (designWidth <= 0 || designHeight <= 0) {
    SetContentScaleFactor(1.f);
    return;
  }
  double sw = g_screen_width, sh = g_screen_height;
  double dw = designWidth, dh = designHeight;
  // A design made for the other orientation is turned to the screen's.
  if ((sw > sh) != (dw > dh)) std::swap(dw, dh);
  double sx = sw / dw, sy = sh / dh, f = 1;
  switch (mode) {
    case ScreenMatchMode::MatchWidthOrHeight:
      // The smaller ratio makes the whole design fit on both axes; the other two modes may leave
      // the root shorter than the design on the axis they ignore.
      f = std::min(sx, sy);
      break;
    case ScreenMatchMode::MatchWidth:
      f = sx;
      break;
    case ScreenMatchMode::MatchHeight:
      f = sy;
      break;
  }
  scale_factor_ = std::isfinite(f) && f > 0 ? static_cast<float>(f) : 1.f;
  ApplyScreen();
}

void GRoot::SetContentScaleFactor(float factor) {
  scale_factor_ = std::isfinite(factor) && factor > 0 ? factor : 1.f;
  ApplyScreen();
}

void GRoot::ApplyScreen() {
  // Only an object that already exists is scaled; gameObject() applies the factor itself when it
  // makes one.
  if (auto* go = go_.Get()) go->SetLocalScale({scale_factor_, scale_factor_, 1});
  // Whole design units, rounded up so the root covers the screen (less a
  // rounding error of the factor, so an exact fit stays exact).
  auto units = [this](int pixels) {
    // 1080 pixels at a factor of 1.1 give 981.8, so 982 units; 720.0004 gives 720. The cap keeps a
    // tiny factor from producing a size too large for a float.
    return static_cast<float>(std::min(std::ceil(static_cast<double>(pixels) / scale_factor_ - 1e-3), 1e9));
  };
  SetSize(units(g_screen_width), units(g_screen_height));
}

engine::GameObject* GRoot::gameObject() {
  if (!go_) {
    engine::GameObject* go = engine::GameObject::Create("GRoot");
    engine::GameObject::DontDestroyOnLoad(go);
    go->SetLayer(5);  // UI
    go->SetLocalScale({scale_factor_, scale_factor_, 1});
    go_ = go->handle();
  }
  return go_.Get();
}

// Goes through gameObject(), so asking for the scale creates the root's scene object if needed.
engine::Vector2 GRoot::worldScale() {
  engine::Vector3 s = gameObject()->lossyScale();
  return {s.x, s.y};
}

namespace {
// Searches each child's subtree before the next sibling, unlike FindDescendant. A hidden button
// with the right name does not end the search, so a shown one further on is still found.
std::shared_ptr<GButton> FindShown(const GComponent& com, const std::string& button_name) {
  for (auto& c : com.children()) {
    if (c->name == button_name)
      if (auto b = std::dynamic_pointer_cast<GButton>(c); b && b->IsShown()) return b;
    if (auto* sub = dynamic_cast<GComponent*>(c.get()))
      if (auto b = FindShown(*sub, button_name)) return b;
  }
  return nullptr;
}
}  // namespace

std::shared_ptr<GButton> GRoot::FindShownButton(const std::string& button_name) const {
  return FindShown(*this, button_name);
}

// Only records the request: the last clip, its volume and a count. A null clip changes none of
// them.
void GRoot::PlayOneShotSound(const std::shared_ptr<engine::AudioClip>& clip, float volumeScale) {
  if (!clip) return;
  last_sound_ = clip;
  last_sound_volume_ = volumeScale;
  ++sounds_played_;
}

/* STAGE CAMERA */

engine::GameObject* StageCamera::main() {
  detail::EnsureModule();
  if (!g_camera) {
    engine::GameObject* go = engine::GameObject::Create(kName);
    engine::GameObject::DontDestroyOnLoad(go);
    go->SetLayer(5);
    g_camera = go->handle();
  }
  return g_camera.Get();
}

/* FONTS */

void FontManager::RegisterFont(std::shared_ptr<BaseFont> font, const std::string& alias) {
  if (!font) return;
  detail::EnsureModule();
  // A font can sit under both its name and an alias, and a later font under the same key replaces
  // the earlier one. With both strings empty nothing is stored.
  if (!font->name.empty()) Fonts()[font->name] = font;
  if (!alias.empty()) Fonts()[alias] = font;
}

void FontManager::UnregisterFont(const std::shared_ptr<BaseFont>& font) {
  // The whole map is walked because one font may have several keys; erase returns the next entry,
  // which keeps the iterator valid.
  for (auto it = Fonts().begin(); it != Fonts().end();)
    it = it->second == font ? Fonts().erase(it) : std::next(it);
}

std::shared_ptr<BaseFont> FontManager::GetFont(const std::string& font_name) {
  auto it = Fonts().find(font_name);
  return it == Fonts().end() ? nullptr : it->second;
}

void FontManager::Clear() { Fonts().clear(); }

/* OPTIONS */

std::string UIConfig::defaultFont;
std::string UIConfig::buttonSound;
float UIConfig::buttonSoundVolumeScale = 1;

// Must match the initial values above, so that a reset leaves the options as they were at
// start-up.
void UIConfig::Reset() {
  defaultFont.clear();
  buttonSound.clear();
  buttonSoundVolumeScale = 1;
}

}  // namespace engine::ui
