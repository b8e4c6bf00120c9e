// The skeletal loading shared by the holders: the shader registry, the
// locations of a skeleton file row's assets, the material copy, renderer
// set-up, playing, the common operations, the validity test, skins, the
// shared runtime copies of the UI characters and the small shared records.
//
// A load spans several frames. Every holder's load takes a version from its
// SpineLoadVersion at the start; recycling and destruction bump it, and the
// load re-checks after each await, so an overtaken load answers false and
// leaves the renderer (which may by then serve another holder) alone.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/render/material.h"
#include "engine/skeleton/skeleton.h"
#include "engine/tasks/task.h"
#include "src/config/config_items.h"

namespace GOHolder {

class CommonSpineHolder;
class CommonSpine2Holder;

/* SHADERS */

class SpineMgr {
 public:
  static SpineMgr* Instance();
  static void ResetInst();
  /// Looks both runtime shaders up by their published names.
  void Init();

  /// The world skeleton shader; no holder reads it.
  std::shared_ptr<engine::Shader> spineSkeletonShader;
  /// The UI skeleton shader given to the material copies.
  std::shared_ptr<engine::Shader> spineSkeletonGraphicShader;
};

/* ROWS AND LOCATIONS */

/// Property and keyword the UI material copies turn off.
inline constexpr const char kCanvasGroupCompatibleProperty[] = "CanvasGroup Compatible";
inline constexpr const char kCanvasGroupCompatibleKeyword[] = "_CANVAS_GROUP_COMPATIBLE";
/// The automatic play's animation kind (Default).
inline constexpr int kSpineAutoPlayKind = 7;

/// The skeleton file row of `fileID`, logging a missing one when asked; null
/// when the table is not loaded or has no such row.
const SpineFileConfigItem* FindSpineFileRow(int fileID, bool logMissing);
/// Path + FileName + "/" + FileName + "_SkeletonData.asset".
std::string SpineDataLocation(const SpineFileConfigItem& row);
/// Path + FileName + "/" + FileName + "_Material.mat".
std::string SpineMaterialLocation(const SpineFileConfigItem& row);

/// Loads the row's skeleton data asset; null after a logged failure.
engine::Task<std::shared_ptr<engine::SkeletonDataAsset>> LoadSpineDataAsset(std::string location);
/// Loads the row's material; null after a logged failure.
engine::Task<std::shared_ptr<engine::Material>> LoadSpineMaterial(std::string location);
/// "<holder>.InitSpine 材质加载失败！fileID=…, file=…, path=…" at error level.
void LogSpineMaterialError(const std::string& holder, int fileID, const SpineFileConfigItem& row);

/// A new material of the loaded one's shader with all its properties,
/// "CanvasGroup Compatible" 0, then the UI skeleton shader of SpineMgr (the
/// loaded shader while SpineMgr has none, or when `keepShader`); with
/// `disableKeyword` also without "_CANVAS_GROUP_COMPATIBLE". The loaded
/// material is never changed.
std::shared_ptr<engine::Material> MakeSpineMaterialCopy(const engine::Material& loaded, bool disableKeyword,
                                                        bool keepShader = false);

/* LOAD VERSIONS */

/// A holder's load version: Begin at each load start, Bump at recycling
/// and destruction; a load whose version is no longer current is stale.
class SpineLoadVersion {
 public:
  int Begin() { return ++value_; }
  void Bump() { ++value_; }
  bool IsCurrent(int version) const { return version == value_; }
  int value() const { return value_; }

 private:
  int value_ = 0;
};

/* RENDERER SET-UP */

/// The UI renderer set-up: data, material, no update when invisible, no
/// pointer hits, several canvas renderers when asked, initialised anew,
/// premultiplied vertex colours as `pvc`.
void SetUpSkeletonGraphic(engine::SkeletonGraphic& r, std::shared_ptr<engine::SkeletonDataAsset> data,
                          std::shared_ptr<engine::Material> material, bool allowMultipleCanvasRenderers,
                          bool pvc);
/// The world renderer set-up: data, no update when invisible, initialised anew.
void SetUpSkeletonAnimation(engine::SkeletonAnimation& r, std::shared_ptr<engine::SkeletonDataAsset> data);

/* PLAYING AND THE COMMON OPERATIONS */

/// Starts the animation of `kind` of the row on track 0 of the renderer's
/// state, replacing what it played. Raises when the name lookup fails or
/// the renderer has no state or lacks the animation (nothing changed then).
std::shared_ptr<engine::TrackEntry> StartSpineAni(engine::SkeletonRenderer& r, const SpineFileConfigItem& row,
                                                  int kind, bool loop);
/// The duration of the animation of `kind` in the shown data; 0 after
/// "Not found animation. file = …, animation name = ….".
float SpineAniDuration(engine::SkeletonRenderer* r, const SpineFileConfigItem& row, int kind);
/// Sets the skeleton's x scale to its magnitude, negative when asked.
void ApplySpineDirection(engine::SkeletonRenderer* r, bool negative);
/// Not recycled, a row, a renderer with a state and a data asset that reads.
bool SpineSkeletonValid(bool recycled, const SpineFileConfigItem* row, engine::SkeletonRenderer* r);
/// The character holders' skin change: by name in the shown data; an absent
/// name logs "<runtime> 找不到 Skin。fileID = …, skin = …"; the current skin
/// is not set again. False when nothing was set.
bool SetCharacterSkin(engine::SkeletonRenderer* r, const SpineFileConfigItem* row, const std::string& skin);
/// The generic holders' skin change: true once the skeleton took it (an
/// absent name is logged and leaves everything as it was).
bool SetGenericSkin(engine::SkeletonRenderer* r, const std::string& skin);

/* SHARED RUNTIME COPIES (UI characters) */

struct SharedSpineData {
  std::shared_ptr<engine::SkeletonDataAsset> Asset;
  int Users = 0;
};

/// Records by loaded source asset; emptied by Application::Reset.
using SharedSpineDataMap = std::map<std::shared_ptr<engine::SkeletonDataAsset>, SharedSpineData>;
SharedSpineDataMap& SharedSpineDataCache();
/// The shared copy of `source` (made uninitialised at scale 0.01 when there
/// is none, null when it does not read), its Users increased.
std::shared_ptr<engine::SkeletonDataAsset> AcquireSpineData(
    const std::shared_ptr<engine::SkeletonDataAsset>& source);
/// Releases the copy acquired for `sharedSource` (set to null): clears a
/// renderer that still shows it, decreases Users and drops and destroys the
/// copy at 0. Renderers share ownership of a copy, so none dangles.
void ReleaseSpineData(std::shared_ptr<engine::SkeletonDataAsset>& sharedSource,
                      engine::SkeletonGraphic* renderer);

/* RECORDS */

/// An extra skeleton a character shows beside its own, one per type key.
class CustomSpineData : public engine::RefObject {
 public:
  int type = 0;
  int spineFileId = 0;
  const SpineFileConfigItem* spineFileCfg = nullptr;
  std::shared_ptr<CommonSpineHolder> holder;
  std::shared_ptr<CommonSpine2Holder> holder2;
  /// Recycles both holders (detached) and forgets them.
  void Clear();
};

/// Passed to an outfit change; the holders never read it.
class ChangeSlotCancelToken : public engine::RefObject {
 public:
  bool IsCancel = false;
};

}  // namespace GOHolder
