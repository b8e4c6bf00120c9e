// The views of the start package "GameStart" that the shell drives: the
// start view, shown while the second scene starts the script host, and the
// health advisory, which hands over to the update screen when its
// animation ends. Their layouts come from the package; these classes are
// what the UI toolkit builds for the two items once they are bound.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ui.h"

/// Adds `view` to the UI root at the root's size, following the root's
/// width and height from then on.
void ShowOnUIRoot(const std::shared_ptr<engine::ui::GObject>& view);

class UI_GameStartView : public engine::ui::GComponent {
 public:
  /// The item URL of the start view in the package "GameStart".
  static const std::string URL;
  static constexpr float kProgressTweenSeconds = 0.13333f;
  static constexpr const char* kLoadingText = " 资源正在加载，请稍后！";

  /// The start view built last (null before).
  static std::shared_ptr<UI_GameStartView> gameStartView;

  std::shared_ptr<engine::ui::GProgressBar> m_pb;
  std::shared_ptr<engine::ui::GTextField> m_txt;
  std::shared_ptr<engine::ui::GTextField> verText;
  std::shared_ptr<engine::ui::GTextField> auditInfo;
  /// Kept for the script; not read natively.
  int selectIndex = 0;
  std::vector<std::shared_ptr<engine::ui::GButton>> arr;

  /// The bar's value.
  double Progress() const;
  /// Tweens the bar from the value reached so far to `value`.
  void SetProgress(double value);
  /// Reads the local resource version into GlobalVar::R5VStaticVer and
  /// shows it with the application version.
  void UpdateVersion();

  void ConstructFromXML(const nlohmann::json& xml) override;
};

class UI_HealthyGameView : public engine::ui::GComponent {
 public:
  static const std::string URL;
  /// The advisory being shown; null after it handed over.
  static std::shared_ptr<UI_HealthyGameView> View;
  std::shared_ptr<engine::ui::Transition> t0;

  void ConstructFromXML(const nlohmann::json& xml) override;
};
