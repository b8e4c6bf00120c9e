/*
 * Places views of the start package on the UI root and wires up the two the shell drives. Each
 * ConstructFromXML publishes its view in a static pointer and then prepares it. The start view
 * binds its children first, because the progress and version methods work through them. The
 * advisory starts its transition at once, and the end of that transition removes it and shows the
 * next screen.
 */
#include "src/shell/ui_start_views.h"

#include "engine/core/check.h"
#include "engine/core/prefs.h"
#include "src/shell/game_settings.h"

using engine::ui::GRoot;

namespace {
// The start package's ids, as its description gives them.
constexpr const char* kPackageId = "gs0start";
constexpr const char* kLocalResVerKey = "PPK_LocalResVer";
}  // namespace

const std::string UI_GameStartView::URL = std::string("ui://") + kPackageId + "gsv00002";
const std::string UI_HealthyGameView::URL = std::string("ui://") + kPackageId + "hgv00000";
std::shared_ptr<UI_GameStartView> UI_GameStartView::gameStartView;
std::shared_ptr<UI_HealthyGameView> UI_HealthyGameView::View;

void ShowOnUIRoot(const std::shared_ptr<engine::ui::GObject>& view) {
  CHECK_MSG(view != nullptr, "a view of the start package could not be built");
  auto root = GRoot::inst();
  root->AddChild(view);
  view->SetSize(root->width(), root->height());
  view->AddRelation(root, engine::ui::RelationType::Width);
  view->AddRelation(root, engine::ui::RelationType::Height);
  if (auto c = view->As<engine::ui::GComponent>()) c->MakeFullScreen();
}

double UI_GameStartView::Progress() const { return m_pb->value(); }

void UI_GameStartView::SetProgress(double value) { m_pb->TweenValue(value, kProgressTweenSeconds); }

void UI_GameStartView::UpdateVersion() {
  // Without a stored version the label ends in "-1": with Ver "1.2" it reads "版本 1.2.-1".
  GlobalVar::R5VStaticVer = engine::PlayerPrefs::GetString(kLocalResVerKey, "-1");
  std::string ver = GameSettings::Inst ? GameSettings::Inst->Ver.value_or("") : "";
  verText->SetText("版本 " + ver + "." + *GlobalVar::R5VStaticVer);
}

void UI_GameStartView::ConstructFromXML(const nlohmann::json& xml) {
  GComponent::ConstructFromXML(xml);
  gameStartView = As<UI_GameStartView>();
  m_pb = RequireChildAs<engine::ui::GProgressBar>("pb");
  m_txt = RequireChildAs<engine::ui::GTextField>("txt");
  verText = RequireChildAs<engine::ui::GTextField>("verText");
  auditInfo = RequireChildAs<engine::ui::GTextField>("auditInfo");

  // With a maximum of 1, SetProgress takes a fraction: 0.5 is half the bar.
  m_pb->SetMax(1);
  m_pb->SetValue(0);
  m_pb->SetVisible(true);
  // The format is applied when the text is set, so set it again.
  auditInfo->textFormat()->multiLineForceAlignEnabled = false;
  auditInfo->SetText(auditInfo->text());
  m_txt->SetText(kLoadingText);

  // Missing settings count as no audit. In an audit UpdateVersion is skipped, so R5VStaticVer is
  // not refreshed here either.
  bool audit = GameSettings::Inst && GameSettings::Inst->IsAudit;
  verText->SetVisible(!audit);
  if (!audit) UpdateVersion();
  if (GameSettings::Inst && GameSettings::Inst->R5VHidden) m_pb->SetVisible(false);
}

void UI_HealthyGameView::ConstructFromXML(const nlohmann::json& xml) {
  GComponent::ConstructFromXML(xml);
  View = As<UI_HealthyGameView>();
  t0 = GetTransitionAt(0);
  CHECK_MSG(t0 != nullptr, "HealthyGameView has no transition");
  // A shared pointer in the callback could keep the view alive through its own transition.
  std::weak_ptr<UI_HealthyGameView> weak = View;
  t0->Play([weak] {
    auto self = weak.lock();
    if (!self || self->isDisposed()) return;
    self->Dispose();
    // Cleared only if it still points here, so an advisory built later keeps its place; self holds
    // this one until the callback ends.
    if (View == self) View.reset();
    // Building the update screen starts the hot update.
    ShowOnUIRoot(engine::ui::UIPackage::CreateObject("GameStart", "R5VView"));
  });
}
