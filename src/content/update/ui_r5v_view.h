// The update screen, item "R5VView" of the package "GameStart": building
// it starts the hot update; it asks whether to download and how much,
// shows the progress and the version. In hidden mode it shows neither
// dialog nor progress and confirms by itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/ui.h"

class UI_R5VView : public engine::ui::GComponent {
 public:
  static const std::string URL;
  static constexpr float kDelaySeconds = 0.3f;
  /// The screen built last; cleared by the hot update's hand-over.
  static std::shared_ptr<UI_R5VView> View;

  std::shared_ptr<engine::ui::GProgressBar> pb;
  std::shared_ptr<engine::ui::GTextField> pbText;
  std::shared_ptr<engine::ui::GTextField> pbText2;
  std::shared_ptr<engine::ui::GTextField> verText;
  std::shared_ptr<engine::ui::GGroup> DialogGroup;
  std::shared_ptr<engine::ui::GTextField> Content;
  std::shared_ptr<engine::ui::GButton> BtnY;
  std::shared_ptr<engine::ui::GButton> BtnN;

  void ConstructFromXML(const nlohmann::json& xml) override;
  void ShowDialog(int64_t bytes);
  void HideDialog();
  void ShowProgress(int totalDownloadCount, int currentDownloadCount, int64_t totalDownloadBytes,
                    int64_t currentDownloadBytes);
  void SetVersion(const std::string& ver, const std::string& subVer);
  void BtnYEvent(engine::ui::EventContext* context);
  void BtnNEvent(engine::ui::EventContext* context);
  /// After 0.3 s of game time confirms the download.
  void DelayRunR5V();

  /// This screen's size unit: bytes / 10240 (truncated) / 100.
  static float MB(int64_t bytes);
  /// %.7g of a single-precision value ("4.88", "12.5", "3").
  static std::string FormatFloat(float v);
  /// The percentage text of `current` of `total` bytes, two decimals,
  /// halves to even ("12.35%"); "0%" for a total of 0.
  static std::string Percentage(int64_t total, int64_t current);
};
