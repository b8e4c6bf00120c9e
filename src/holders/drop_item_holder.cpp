/*
 * Draws an item as an icon, a name that may carry a colour gradient, and up to two skeletons, and
 * can make the icon bob. SetDataWithName runs SetData first, which creates the icon holder once,
 * shares that creation between overlapping calls and hands it the id. After a wait, the holder and
 * a version counter are checked, so an overtaken call stops before it draws. The skeleton slots, 0
 * and 1, each have their own counter, row and current kind. SetShake turns the per-frame Update on
 * and off, and OnRecycled stops it and gives back the icon.
 */
#include "src/holders/drop_item_holder.h"

#include <cmath>
#include <exception>

#include "engine/core/html_color.h"
#include "engine/core/log.h"
#include "engine/render/rect_transform.h"
#include "src/config/config_mgr.h"
#include "src/holders/spine_mgr.h"
#include "src/shell/gradient_text_effect.h"

namespace GOHolder {

using engine::Color;

/* GRADIENT NAMES */

namespace {
// The first group is the colour list up to the first closing bracket, the second the text, line
// breaks included. Both anchors are there so that a tag in the middle of a name does not count.
constexpr const char kGradientNamePattern[] = R"(^\[gcolor=([^\]]*)\]([\s\S]*)\[/gcolor\]$)";

std::string_view Trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  size_t b = s.find_first_not_of(kSpace);
  // Nothing but spaces gives an empty view. Otherwise the result points into the argument and is
  // valid only as long as that is.
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(kSpace);
  return s.substr(b, e - b + 1);
}
}  // namespace

GradientNamePattern::GradientNamePattern() {
  pcre2_compile_context* ctx = pcre2_compile_context_create(nullptr);
  // Fixes which character the closing $ takes as a line end, whatever default the library was
  // built with. Without a context the compile still runs, on that default.
  if (ctx) pcre2_set_newline(ctx, PCRE2_NEWLINE_LF);
  int error = 0;
  PCRE2_SIZE offset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kGradientNamePattern), PCRE2_ZERO_TERMINATED, PCRE2_UTF,
                        &error, &offset, ctx);
  if (ctx) pcre2_compile_context_free(ctx);
  // With no compiled code Match answers false for each name, so names are then shown as they came.
  if (!code_) {
    PCRE2_UCHAR text[256];
    pcre2_get_error_message(error, text, sizeof text);
    engine::LogError(std::string("DropItemHolder: the gradient-name pattern does not compile: ") +
                     reinterpret_cast<const char*>(text));
    return;
  }
  // The interpreter serves where the library has no JIT.
  pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
}

GradientNamePattern::~GradientNamePattern() {
  if (code_) pcre2_code_free(code_);
}

const GradientNamePattern& GradientNamePattern::Get() {
  // Compiled once, at first use, and shared by later calls.
  static const GradientNamePattern pattern;
  return pattern;
}

bool GradientNamePattern::Match(std::string_view name, std::string& outStops, std::string& outText) const {
  if (!code_) return false;
  // Made for each call, so the shared pattern itself is never written to.
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(code_, nullptr);
  if (!md) return false;
  // The length is passed, so the view needs no terminating zero. Invalid UTF-8 gives a negative
  // result, which counts as no match.
  int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(name.data()), name.size(), 0, 0, md, nullptr);
  bool ok = rc >= 3;  // the whole match and both groups
  if (ok) {
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    // Group n lies between ov[2n] and ov[2n+1]. For [gcolor=#f00,#00f]Sword[/gcolor] that is 8 to
    // 17 for the list and 18 to 23 for Sword. The outputs are untouched when nothing matched.
    outStops.assign(name.substr(ov[2], ov[3] - ov[2]));
    outText.assign(name.substr(ov[4], ov[5] - ov[4]));
  }
  // Freed only after the copies, since ov points into it.
  pcre2_match_data_free(md);
  return ok;
}

bool DropItemHolder::TryParseGradientName(const std::string& name,
                                          std::optional<std::vector<Color>>& outStops,
                                          std::string& outPlainName) {
  // Both outputs get their plain values first, so each false return below leaves no stops and the
  // full name.
  outStops.reset();
  outPlainName = name;
  // A name without a comma never reaches the pattern.
  if (name.empty() || name.find(',') == std::string::npos) return false;
  std::string list, text;
  if (!GradientNameRegex().Match(name, list, text)) return false;
  // Collected apart from outStops, so a bad colour halfway does not leave part of a list behind.
  std::vector<Color> stops;
  size_t start = 0;
  size_t pieces = 0;
  while (true) {
    size_t comma = list.find(',', start);
    // A list such as "#f00, #00f" gives "#f00" and " #00f", hence the Trim below. A trailing comma
    // gives an empty last piece, which goes to the colour parser as well.
    std::string_view piece =
        std::string_view(list).substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    ++pieces;
    Color c;
    if (!engine::TryParseHtmlString(Trim(piece), c)) return false;
    stops.push_back(c);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // The comma found earlier may stand in the text: [gcolor=#f00]a,b[/gcolor] gets this far with a
  // single colour, and one colour makes no gradient.
  if (pieces < 2) return false;
  outStops = std::move(stops);
  outPlainName = std::move(text);
  return true;
}

void DropItemHolder::ApplyNameText(engine::Text* label, const std::string& name) {
  if (!label) return;
  std::optional<std::vector<Color>> stops;
  std::string plain;
  // Labels are reused, so an effect from an earlier name may already be there.
  auto* effect = label->gameObject()->GetComponent<GradientTextEffect>();
  if (TryParseGradientName(name, stops, plain)) {
    if (!effect) effect = label->gameObject()->AddComponent<GradientTextEffect>();
    effect->SetEnabled(true);
    effect->SetStops(*stops);
    label->SetColor({1, 1, 1, 1});
    label->SetText(plain);
    return;
  }
  // Switched off, not removed, so the next gradient name can use it again. A malformed tag is
  // shown as written.
  if (effect) effect->SetEnabled(false);
  label->SetText(name);
}

/* LIFE CYCLE */

engine::Task<std::shared_ptr<DropItemHolder>> DropItemHolder::Create() {
  return CreateHolder<DropItemHolder>();
}

void DropItemHolder::ParsePropertys() {
  _imageShadow = FindComponent<engine::Image>("Image_shadow");
  _skeletonGraphicShow = FindComponent<engine::SkeletonGraphic>("SkeletonGraphic_show");
  _skeletonGraphicShow2 = FindComponent<engine::SkeletonGraphic>("SkeletonGraphic_show2");
  _textName = FindComponent<engine::Text>("TextBg/Text_Name");
}

void DropItemHolder::OnRecycled() {
  AbstractGameObjectHolder::OnRecycled();
  Updatable::UpdatableMgr::Inst()->TryOff(this);
  if (auto icon = std::move(_assetIconHolder)) {
    // Emptied before the icon's Recycle runs, so this holder no longer offers an icon that is
    // being given back.
    _assetIconHolder.reset();
    icon->Recycle(true);
  }
}

/* DATA */

engine::Task<bool> DropItemHolder::SetData(int id) {
  auto keep = weak_from_this().lock();  // the holder outlives its own call
  // SetData answers true even when the holder is gone or the call was overtaken, so a caller must
  // check both itself, as SetDataWithName does.
  if (GameObjectInvalid()) co_return true;
  const int version = ++set_data_version_;
  if (!_assetIconHolder) {
    // If calls for ids 5, 6 and 7 overlap, the first creates the icon and the other two wait. All
    // three then resume, but only the call for 7 still has the current version and draws.
    if (icon_creating_) {
      // One creation serves every call that overlaps it.
      engine::TaskSource<bool> waiter;
      icon_waiters_.push_back(waiter);
      co_await waiter.task();
    } else {
      icon_creating_ = true;
      std::shared_ptr<AssetIconHolder> icon;
      // A raise must not leave from here: the flag would stay set and the waiting calls would
      // never resume.
      try {
        icon = co_await AssetIconHolder::Create();
      } catch (const std::exception& e) {
        engine::LogError(std::string("DropItemHolder.SetData: ") + e.what());
      }
      icon_creating_ = false;
      // Moved to a local list because a resumed call can lead to another SetData, which may add to
      // icon_waiters_ during the loop.
      std::vector<engine::TaskSource<bool>> waiters = std::move(icon_waiters_);
      icon_waiters_.clear();
      // The holder went away during the wait, so nobody would own the icon; it is given back at
      // once.
      if (icon && GameObjectInvalid()) {
        icon->Recycle(true);
      } else if (icon) {
        _assetIconHolder = icon;
        engine::GameObject* iconRoot = icon->GameObject();
        if (iconRoot) {
          iconRoot->SetParent(GameObject(), true);
          iconRoot->SetSiblingIndex(1);
          // Position and scale are set after the parenting because they are relative to the new
          // parent.
          iconRoot->SetLocalPosition({0, 0, 0});
          iconRoot->SetLocalScale({0.1f, 0.1f, 0});
        }
      }
      // The waiters resume here, in their order; the newest one draws.
      for (auto& w : waiters) w.SetResult(true);
    }
    // Needed only on this path; with the icon already there, nothing was waited for.
    if (GameObjectInvalid() || version != set_data_version_) co_return true;
  }
  const auto* table = ConfigMgr::GameAssetConfig();
  asset_config_ = table ? table->Get(id) : nullptr;
  // If the creation failed, the config row is still updated and only the drawing is skipped.
  if (_assetIconHolder) _assetIconHolder->SetData(id);
  co_return true;
}

// The name is taken by value because it is used after a wait, when a caller's string might be
// gone.
engine::Task<bool> DropItemHolder::SetDataWithName(int id, std::string name) {
  auto keep = weak_from_this().lock();
  if (GameObjectInvalid()) co_return false;
  // Counted apart from SetData's version, so a plain SetData call does not cancel a name that is
  // still to be written.
  const int version = ++set_name_version_;
  co_await SetData(id);
  if (GameObjectInvalid() || version != set_name_version_) co_return false;
  ApplyNameText(_textName.Get(), name);
  co_return true;
}

/* SKELETONS */

engine::SkeletonGraphic* DropItemHolder::Graphic(int which) const {
  if (Recycled()) return nullptr;
  return (which ? _skeletonGraphicShow2 : _skeletonGraphicShow).Get();
}

engine::Task<bool> DropItemHolder::LoadSkeleton(int which, int fileID) {
  auto keep = weak_from_this().lock();
  if (GameObjectInvalid()) co_return false;
  // One counter per slot, so loading one skeleton does not cancel the other. It is raised before
  // the row check, so an older load cannot show the slot again after it is hidden below.
  const int version = ++spine_version_[which];
  auto stale = [this, which, version] {
    return GameObjectInvalid() || version != spine_version_[which] || !Graphic(which);
  };
  const SpineFileConfigItem* row = FindSpineFileRow(fileID, false);
  (which ? _spineFileConfig2 : _spineFileConfig) = row;
  if (!row || row->FileName().empty()) {
    if (engine::SkeletonGraphic* r = Graphic(which)) r->gameObject()->SetActive(false);
    co_return false;
  }
  auto data = co_await LoadSpineDataAsset(SpineDataLocation(*row));
  if (stale()) co_return false;
  const std::string materialLocation = SpineMaterialLocation(*row);
  auto material = co_await LoadSpineMaterial(materialLocation);
  if (stale()) co_return false;
  if (!material) {
    engine::LogError("DropItemHolder.InitSpine 材质加载失败！fileID=" + std::to_string(fileID) +
                     ", path=" + materialLocation);
    co_return false;
  }
  if (!data) co_return false;
  engine::SkeletonGraphic* r = Graphic(which);
  // Undoes the hiding done for an empty row, and only now that both data and material are there.
  r->gameObject()->SetActive(true);
  data->GetSkeletonData(false);
  r->skeletonDataAsset = data;
  // The copy keeps the file's own shader.
  r->material = MakeSpineMaterialCopy(*material, false, true);
  r->updateWhenInvisible = engine::UpdateMode::Nothing;
  r->raycastTarget = false;
  r->Initialize(true);
  // Only slot 0 takes this from its row; slot 1 keeps the renderer's own setting.
  if (which == 0) r->pmaVertexColors = row->Pvc();
  if (!r->valid()) co_return false;
  if (row->AutoPlay()) Play(which, kSpineAutoPlayKind, 1, true);
  co_return true;
}

void DropItemHolder::Play(int which, int ani, float timeScale, bool loop) {
  engine::SkeletonGraphic* r = Graphic(which);
  const SpineFileConfigItem* row = which ? _spineFileConfig2 : _spineFileConfig;
  if (!r || !row || !r->state()) return;
  if (ani != current_ani_[which]) {
    // Raises when the kind has no animation; the kind is kept only once it started.
    StartSpineAni(*r, *row, ani, loop);
    current_ani_[which] = ani;
  }
  // Applied even when the kind was already current, so a repeated call can change the speed
  // without a restart.
  r->timeScale = timeScale;
}

void DropItemHolder::SetTimeScale(float timeScale) {
  if (auto* r = Graphic(0)) r->timeScale = timeScale;
}

void DropItemHolder::SetTimeScale2(float timeScale) {
  if (auto* r = Graphic(1)) r->timeScale = timeScale;
}

void DropItemHolder::SetSkeletonScale(int which, float x, float y) {
  if (auto* r = Graphic(which)) r->gameObject()->SetLocalScale({x, y, 1});
}

void DropItemHolder::SetSkeletonColor(int which, Color c) {
  if (auto* r = Graphic(which)) r->color = c;
}

/* PLACE AND BOBBING */

void DropItemHolder::SetPos(float x, float y) {
  engine::GameObject* go = GameObject();
  if (!go) return;
  // An object with a RectTransform is placed by its anchor; any other by its local position,
  // keeping z.
  if (auto* rt = go->GetComponent<engine::RectTransform>())
    rt->SetAnchoredPosition({x, y});
  else
    go->SetLocalPosition({x, y, go->localPosition().z});
}

void DropItemHolder::SetShake(bool enabled) {
  // A repeated call with the same value ends here, so the updater is told only about changes.
  if (GameObjectInvalid() || enabled == _shakeEnabled) return;
  _shakeEnabled = enabled;
  if (enabled)
    Updatable::UpdatableMgr::Inst()->TryOn(this);
  else
    Updatable::UpdatableMgr::Inst()->TryOff(this);
}

void DropItemHolder::Update(float deltaTime) {
  // Covers an object that went away while the updates were still on.
  if (GameObjectInvalid()) {
    Updatable::UpdatableMgr::Inst()->TryOff(this);
    return;
  }
  // SetShake does not reset this, so bobbing resumes at the phase where it stopped.
  _timeTotal += deltaTime;
  const float t = _timeTotal;
  if (_assetIconHolder) {
    if (engine::GameObject* icon = _assetIconHolder->GameObject()) {
      engine::Vector3 p = icon->localPosition();
      // Swings 1.5 to either side of imageY, from the top at t = 0 to the bottom at about t =
      // 1.57; x and z are kept.
      icon->SetLocalPosition({p.x, imageY + 1.5f * std::cos(2 * t), p.z});
    }
  }
  if (engine::Image* shadow = _imageShadow.Get()) {
    if (shadow->gameObject()->GetComponent<engine::RectTransform>()) {
      // Runs against the icon: 0.87 when the icon is highest, 1.13 when it is lowest, so the
      // shadow shrinks as the icon rises.
      const float s = 1 - 0.13f * std::cos(2 * t);
      shadow->gameObject()->SetLocalScale({s, s, 1});
    }
  }
}

}  // namespace GOHolder
