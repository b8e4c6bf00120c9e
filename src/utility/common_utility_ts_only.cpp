/*
 * Gives script code one static entry point to engine and platform services, mostly by forwarding a
 * call with its arguments reshaped. SetImage is the exception: it suspends while a texture loads,
 * then passes the result through CreateSprite to the image. The only state held here is the slot
 * behind Inst, which Instance fills and ResetInst empties. UpdateFGUIScale writes to a global that
 * lives outside the class.
 */
#include "src/utility/common_utility_ts_only.h"

#include "engine/core/application.h"
#include "engine/core/clipboard.h"
#include "engine/core/crypto.h"
#include "engine/core/gc.h"
#include "engine/render/sorting_layer.h"
#include "engine/tween/tween.h"
#include "engine/ui/groot.h"
#include "src/content/assets/asset_mgr.h"
#include "src/shell/android_utils.h"
#include "src/shell/game_settings.h"
#include "src/utility/debug_aids.h"

namespace {
// Returns the slot by reference, so Instance can fill and ResetInst can clear the same pointer.
// The local static is built on the first call, which avoids any dependence on static
// initialisation order.
std::shared_ptr<CommonUtilityTSOnly>& Inst() {
  static std::shared_ptr<CommonUtilityTSOnly> inst;
  return inst;
}
}  // namespace

std::shared_ptr<CommonUtilityTSOnly> CommonUtilityTSOnly::Instance() {
  if (!Inst()) Inst() = std::make_shared<CommonUtilityTSOnly>();
  return Inst();
}

// Drops only this reference: a caller still holding the old pointer keeps that object alive, while
// the next Instance call makes a different one.
void CommonUtilityTSOnly::ResetInst() { Inst().reset(); }

int CommonUtilityTSOnly::SortingLayerNameToID(const std::string& layerName) {
  return engine::SortingLayer::NameToID(layerName);
}

// The path comes by value because the coroutine frame must own it; a reference could outlive the
// caller's string.
engine::Task<void> CommonUtilityTSOnly::SetImage(engine::Image* image, std::string imagePath) {
  // The image may be destroyed while the texture loads: keep a handle.
  engine::Handle<engine::Image> target(image);
  auto texture = co_await AssetMgr::Inst()->LoadAssetAsync<engine::Texture2D>(std::move(imagePath));
  if (!texture) co_return;
  // From here on only the handle may be asked for the image, since the raw parameter may have gone
  // stale during the wait.
  engine::Image* live = target.Get();
  if (!live) co_return;
  live->SetOverrideSprite(CreateSprite(texture, {0.5f, 0.5f}));
}

std::shared_ptr<engine::ui::GoWrapper> CommonUtilityTSOnly::CreateTitleWrapper(engine::GameObject* obj) {
  auto w = std::make_shared<engine::ui::GoWrapper>(obj);
  w->SetPosition({0, 0, 0});
  w->SetScale({100, 100});
  w->SetSupportStencil(true);
  return w;
}

void CommonUtilityTSOnly::SetWrapperSupportStencil(engine::ui::GoWrapper* wrapper, bool value) {
  if (wrapper) wrapper->SetSupportStencil(value);
}

void CommonUtilityTSOnly::TransformDoMove(engine::Transform* transform, engine::Vector3 target,
                                          float duration) {
  engine::Tween::DOLocalMove(transform, target, duration, false);
}

void CommonUtilityTSOnly::RectTransformDoMove(engine::RectTransform* transform, engine::Vector2 target,
                                              float duration) {
  // Widens the target with z = 0, so (30, 40) moves to (30, 40, 0) and any other local z is
  // tweened away.
  engine::Tween::DOLocalMove(transform, {target.x, target.y, 0}, duration, false);
}

void CommonUtilityTSOnly::AddOnDestroyComponentToGO(engine::GameObject* obj) {
  if (obj) obj->AddComponent<GOOnDestroy>();
}

void CommonUtilityTSOnly::CopyToClipboard(const std::string& value) { engine::Clipboard::SetText(value); }

void CommonUtilityTSOnly::CopyTextToClipboard(const std::string& text) { engine::Clipboard::SetText(text); }

void CommonUtilityTSOnly::ExportText(const std::string& content, const std::string& path,
                                     bool showInNotepad) {
  (void)content, (void)path, (void)showInNotepad;
}

void CommonUtilityTSOnly::InvokeCmdForOpenFile(const std::string& path) { (void)path; }

std::string CommonUtilityTSOnly::MD5Code(const std::string& str) {
  // The digest is 16 bytes and each byte becomes two digits.
  return engine::crypto::HexEncode(engine::crypto::Md5(str));
}

void CommonUtilityTSOnly::ManualGC() { engine::GarbageCollector::Collect(); }

void CommonUtilityTSOnly::SetSpineSkeletonAnimationSpriteMaskInteraction(engine::SkeletonAnimation* skeleton,
                                                                         int value) {
  if (skeleton) skeleton->maskInteraction = static_cast<engine::SpriteMaskInteraction>(value);
}

void CommonUtilityTSOnly::UpdateFGUIScale() {
  // Copies the scale as it is now; a later change of the root's scale shows up only after another
  // call.
  GlobalVar::FGUIScale = engine::ui::GRoot::inst()->worldScale();
}

void CommonUtilityTSOnly::QuitGame() { engine::Application::Get().Quit(); }

void CommonUtilityTSOnly::OpenWeb(const std::string& url, bool inApp) { AndroidUtils::OpenWeb(url, inApp); }

std::shared_ptr<engine::Sprite> CommonUtilityTSOnly::CreateSprite(std::shared_ptr<engine::Texture2D> texture,
                                                                  engine::Vector2 pivot) {
  // Must come before the size is read, which dereferences the texture.
  if (!texture) return nullptr;
  // Worked out before the pointer is moved into Create. A 256 by 128 texture gives the rectangle
  // (0, 0, 256, 128).
  engine::Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return engine::Sprite::Create(std::move(texture), whole, pivot);
}
