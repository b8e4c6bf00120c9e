/*
 * Sets up the UI once in Awake, then passes the engine's ticks on to the update registry. Awake
 * reads GameSettings::Inst without a null check, so the settings must be published before the
 * scene is loaded. The loader class and the fonts are registered before the first view is created,
 * so that they are in place when its parts are built.
 */
#include "app/client/first_boot.h"

#include "app/client/builtin_data.h"
#include "engine/assets/builtin.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "src/content/assets/quvin_loader.h"
#include "src/content/update/game_start_binder.h"
#include "src/shell/game_settings.h"
#include "src/shell/ui_start_views.h"
#include "src/shell/updatable_mgr.h"

ENGINE_REGISTER_COMPONENT(SampleFirstBoot, "SampleFirstBoot")

void SampleFirstBoot::Awake() {
  using namespace engine::ui;
  const GameSettings& s = *GameSettings::Inst;
  auto root = GRoot::inst();
  root->SetContentScaleFactor(s.DesignResolution.x, s.DesignResolution.y,
                              ScreenMatchMode::MatchWidthOrHeight);
  engine::LogInfo("UI root " + std::to_string(static_cast<int>(root->width())) + "x" +
                  std::to_string(static_cast<int>(root->height())));
  UIObjectFactory::SetLoaderExtension([] { return std::make_shared<QuvinLoader>(); });
  for (const auto& f : s.fonts) FontManager::RegisterFont(std::make_shared<DynamicFont>(f.name, f));
  // The first font listed becomes the default; with an empty list the UI's own default stays.
  if (!s.fonts.empty()) UIConfig::defaultFont = s.fonts.front().name;
  auto package = engine::BuiltinResources::LoadText("GameStart_fui.uipkg.json")
                     ? UIPackage::AddPackage("GameStart")
                     : UIPackage::AddPackageFromText(kBuiltinGameStartPackage, "GameStart");
  if (!package) {
    engine::LogError("SampleFirstBoot: the built-in UI package GameStart is missing");
    engine::Application::Get().Quit();
    return;
  }
  // Binding comes before CreateObject, so that the view can be created as its bound class.
  GameStartBinder::BindAll();
  // A DEV build goes straight to the update screen; otherwise HealthyGameView comes first.
  ShowOnUIRoot(UIPackage::CreateObject("GameStart", GameSettings::DEV ? "R5VView" : "HealthyGameView"));
}

void SampleFirstBoot::Update() { Updatable::UpdatableMgr::Inst()->Update(engine::Time::deltaTime); }
void SampleFirstBoot::LateUpdate() { Updatable::UpdatableMgr::Inst()->LateUpdate(engine::Time::deltaTime); }
void SampleFirstBoot::FixedUpdate() {
  Updatable::UpdatableMgr::Inst()->FixedUpdate(engine::Time::fixedDeltaTime);
}
