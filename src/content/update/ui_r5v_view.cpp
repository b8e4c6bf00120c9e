/*
 * Shows the update's dialog, progress and version, and turns the user's answer into calls on
 * R5VMgr. ConstructFromXML publishes the screen in View, binds its children and spawns the
 * manager's Init, which calls back through View into ShowDialog and SetVersion. Confirming leads
 * to StartDownload, whose progress callbacks arrive in ShowProgress. In hidden mode ShowDialog
 * schedules the confirmation itself, so both modes pass through BtnYEvent.
 */
#include "src/content/update/ui_r5v_view.h"

#include <cmath>
#include <cstdio>

#include "engine/core/application.h"
#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/tasks/task.h"
#include "src/content/update/r5v_mgr.h"
#include "src/shell/game_settings.h"

const std::string UI_R5VView::URL = "ui://gs0startr5v00001";
std::shared_ptr<UI_R5VView> UI_R5VView::View;

namespace {
// Without loaded settings the screen counts as visible.
bool Hidden() { return GameSettings::Inst && GameSettings::Inst->R5VHidden; }
}  // namespace

// The integer division cuts to hundredths before the float appears: 5000000 / 10240 is 488, shown
// as 4.88, and anything under 10240 bytes reads as 0.
float UI_R5VView::MB(int64_t bytes) { return static_cast<float>(bytes / 10240) / 100.0f; }

std::string UI_R5VView::FormatFloat(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return buf;
}

std::string UI_R5VView::Percentage(int64_t total, int64_t current) {
  // Without a total there is nothing to divide by: nothing done yet.
  if (total <= 0) return "0%";
  // Scaling by 10000 keeps two decimals through the rounding: 1 of 3 gives 3333.33, then 3333,
  // then 33.33.
  double p = std::nearbyint(static_cast<double>(current) / static_cast<double>(total) * 10000.0) / 100.0;
  char buf[64];
  // This format drops trailing zeros, so one half prints as "50%".
  std::snprintf(buf, sizeof buf, "%.15g", p);
  return std::string(buf) + "%";
}

void UI_R5VView::ConstructFromXML(const nlohmann::json& xml) {
  GComponent::ConstructFromXML(xml);
  View = As<UI_R5VView>();
  pb = RequireChildAs<engine::ui::GProgressBar>("pb");
  pbText = RequireChildAs<engine::ui::GTextField>("pbText");
  pbText2 = RequireChildAs<engine::ui::GTextField>("pbText2");
  verText = RequireChildAs<engine::ui::GTextField>("verText");
  DialogGroup = RequireChildAs<engine::ui::GGroup>("DialogGroup");
  Content = RequireChildAs<engine::ui::GTextField>("Content");
  BtnY = RequireChildAs<engine::ui::GButton>("BtnY");
  BtnN = RequireChildAs<engine::ui::GButton>("BtnN");
  auto btnNController = BtnN->GetControllerAt(1);
  CHECK_MSG(btnNController != nullptr, "BtnN of R5VView has no second controller");
  btnNController->SetSelectedIndex(1);

  // The screen owns its buttons and they own these handlers, so a shared_ptr captured here would
  // keep the screen alive forever.
  std::weak_ptr<UI_R5VView> weak = View;
  BtnY->onClick().Add(engine::ui::EventCallback1([weak](engine::ui::EventContext* c) {
    if (auto self = weak.lock()) self->BtnYEvent(c);
  }));
  BtnN->onClick().Add(engine::ui::EventCallback1([weak](engine::ui::EventContext* c) {
    if (auto self = weak.lock()) self->BtnNEvent(c);
  }));
  verText->SetVisible(!(GameSettings::Inst && GameSettings::Inst->IsAudit));

  // From the next frame: the package's operations may finish at once, and
  // the hand-over must not dispose this screen while it is being built.
  int mode = GameSettings::Inst ? GameSettings::Inst->AssetPlayMode : 0;
  // The mode is passed as a parameter because parameters are copied into the coroutine frame,
  // whereas a capture would die with the temporary lambda before the next frame.
  engine::Spawn([](int mode) -> engine::Task<void> {
    co_await engine::NextFrame();
    co_await R5VMgr::Instance()->Init(mode);
  }(mode));

  if (Hidden()) {
    DialogGroup->SetVisible(false);
    pb->SetVisible(false);
    pbText->SetVisible(false);
    pbText2->SetVisible(false);
  }
}

void UI_R5VView::ShowDialog(int64_t bytes) {
  if (Hidden()) {
    DelayRunR5V();
    return;
  }
  DialogGroup->SetVisible(true);
  Content->SetText("有资源需要更新，是否进行下载？\n（下载需要消耗" + FormatFloat(MB(bytes)) + "MB）");
}

void UI_R5VView::HideDialog() { DialogGroup->SetVisible(false); }

void UI_R5VView::ShowProgress(int totalDownloadCount, int currentDownloadCount, int64_t totalDownloadBytes,
                              int64_t currentDownloadBytes) {
  if (Hidden()) return;
  pb->SetVisible(true);
  pbText->SetText(Percentage(totalDownloadBytes, currentDownloadBytes));
  // Maximum and value share the unit of the text below, so bar and figures agree.
  pb->SetMax(MB(totalDownloadBytes));
  pb->SetValue(MB(currentDownloadBytes));
  pbText2->SetText(std::to_string(currentDownloadCount) + "/" + std::to_string(totalDownloadCount) +
                   "个文件（" + FormatFloat(MB(currentDownloadBytes)) + "/" +
                   FormatFloat(MB(totalDownloadBytes)) + "MB）");
}

void UI_R5VView::SetVersion(const std::string& ver, const std::string& subVer) {
  verText->SetText("版本 " + ver + "." + subVer);
}

void UI_R5VView::BtnYEvent(engine::ui::EventContext*) {
  HideDialog();
  R5VMgr::Instance()->StartDownload();
}

void UI_R5VView::BtnNEvent(engine::ui::EventContext*) { engine::Application::Get().Quit(); }

void UI_R5VView::DelayRunR5V() {
  engine::Spawn([](std::weak_ptr<UI_R5VView> weak) -> engine::Task<void> {
    co_await engine::Seconds(kDelaySeconds);
    engine::LogInfo("------------- DelayRunR5V -------------");
    // BtnYEvent does not read its argument, so null will do. If the screen was released during the
    // delay, nothing is confirmed.
    if (auto self = weak.lock()) self->BtnYEvent(nullptr);
  }(As<UI_R5VView>()));
}
