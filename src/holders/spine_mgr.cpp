/*
 * Skeletal holders go through these free functions to turn a skeleton file row into a playing
 * renderer. A row is looked up by id, its two asset paths are built from it, the assets are
 * awaited, the material is copied, and a set-up function hands the results to the renderer before
 * an animation is started on track 0. Missing rows, skins and animations are reported through the
 * log and a null, zero or false answer, while StartSpineAni throws. Two pieces of state are
 * shared: the shaders held by SpineMgr, filled by Init, and the counted cache of runtime data
 * copies, where every acquire needs one release.
 */
#include "src/holders/spine_mgr.h"

#include <cmath>
#include <exception>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/singletons.h"
#include "src/config/config_mgr.h"
#include "src/content/assets/asset_mgr.h"
#include "src/holders/common_spine_holder.h"
#include "src/utility/common_utils.h"

namespace GOHolder {

using engine::Material;
using engine::SkeletonDataAsset;

/* SHADERS */

SpineMgr* SpineMgr::Instance() { return engine::SingletonSlot<SpineMgr>::GetOrMake(); }
void SpineMgr::ResetInst() { engine::SingletonSlot<SpineMgr>::Reset(); }

void SpineMgr::Init() {
  spineSkeletonShader = engine::Shader::Find(engine::kSkeletonWorldShaderName);
  spineSkeletonGraphicShader = engine::Shader::Find(engine::kSkeletonUIShaderName);
}

/* ROWS AND LOCATIONS */

const SpineFileConfigItem* FindSpineFileRow(int fileID, bool logMissing) {
  const auto* table = ConfigMgr::SpineFileConfig();
  if (!table) {
    if (logMissing)
      engine::LogError("无法找到配置数据。配置名称：SpineFileConfig，数据主键：" + std::to_string(fileID) +
                       "。");
    return nullptr;
  }
  // A table that is loaded but lacks the row leaves the logging to Get, so the message above
  // covers just the table that is absent altogether.
  return table->Get(fileID, logMissing);
}

// Path has to bring its own trailing slash, because none is added after it: Path "a/" and FileName
// "b" give "a/b/b_SkeletonData.asset".
std::string SpineDataLocation(const SpineFileConfigItem& row) {
  std::string file(row.FileName());
  return std::string(row.Path()) + file + "/" + file + "_SkeletonData.asset";
}

std::string SpineMaterialLocation(const SpineFileConfigItem& row) {
  std::string file(row.FileName());
  return std::string(row.Path()) + file + "/" + file + "_Material.mat";
}

// The location is taken by value because the coroutine frame must own the text while it is
// suspended; a reference could outlive the caller's string.
engine::Task<std::shared_ptr<SkeletonDataAsset>> LoadSpineDataAsset(std::string location) {
  std::shared_ptr<engine::Asset> a;
  try {
    a = co_await AssetMgr::Inst()->LoadAsyncByType(location, SkeletonDataAsset::kTypeName, nullptr);
  } catch (const std::exception& e) {
    engine::LogError(std::string(AssetMgr::kAsyncError) + location + " " + e.what());
    co_return nullptr;
  }
  auto data = std::dynamic_pointer_cast<SkeletonDataAsset>(a);
  // The cast also gives null for an asset of another type, and testing `a` keeps this message for
  // that case alone.
  if (a && !data) engine::LogError(std::string(AssetMgr::kAsyncError) + location + " 不是骨骼数据");
  co_return data;
}

engine::Task<std::shared_ptr<Material>> LoadSpineMaterial(std::string location) {
  std::shared_ptr<engine::Asset> a;
  try {
    a = co_await AssetMgr::Inst()->LoadAsyncByType(location, Material::kTypeName, nullptr);
  } catch (const std::exception& e) {
    engine::LogError(std::string(AssetMgr::kAsyncError) + location + " " + e.what());
    co_return nullptr;
  }
  co_return std::dynamic_pointer_cast<Material>(a);
}

void LogSpineMaterialError(const std::string& holder, int fileID, const SpineFileConfigItem& row) {
  engine::LogError(holder + ".InitSpine 材质加载失败！fileID=" + std::to_string(fileID) +
                   ", file=" + std::string(row.FileName()) + ", path=" + SpineMaterialLocation(row));
}

std::shared_ptr<Material> MakeSpineMaterialCopy(const Material& loaded, bool disableKeyword,
                                                bool keepShader) {
  auto copy = std::make_shared<Material>(loaded.shader());
  copy->CopyPropertiesFromMaterial(loaded);
  // This follows the property copy, which would otherwise bring the loaded material's value back.
  copy->SetInt(kCanvasGroupCompatibleProperty, 0);
  // Before SpineMgr.Init there is no runtime shader: keep the file's.
  auto ui = SpineMgr::Instance()->spineSkeletonGraphicShader;
  if (!keepShader && ui) copy->SetShader(ui);
  if (disableKeyword) copy->DisableKeyword(kCanvasGroupCompatibleKeyword);
  return copy;
}

/* RENDERER SET-UP */

void SetUpSkeletonGraphic(engine::SkeletonGraphic& r, std::shared_ptr<SkeletonDataAsset> data,
                          std::shared_ptr<Material> material, bool allowMultipleCanvasRenderers, bool pvc) {
  r.skeletonDataAsset = std::move(data);
  r.material = std::move(material);
  r.updateWhenInvisible = engine::UpdateMode::Nothing;
  r.raycastTarget = false;
  if (allowMultipleCanvasRenderers) r.allowMultipleCanvasRenderers = true;
  // Initialize runs once the data and material are in place, so the forced rebuild starts from
  // them and not from what the renderer held before.
  r.Initialize(true);
  r.pmaVertexColors = pvc;
}

void SetUpSkeletonAnimation(engine::SkeletonAnimation& r, std::shared_ptr<SkeletonDataAsset> data) {
  r.skeletonDataAsset = std::move(data);
  r.updateWhenInvisible = engine::UpdateMode::Nothing;
  r.Initialize(true);
}

/* PLAYING AND THE COMMON OPERATIONS */

std::shared_ptr<engine::TrackEntry> StartSpineAni(engine::SkeletonRenderer& r, const SpineFileConfigItem& row,
                                                  int kind, bool loop) {
  // The name and the state are both settled before SetAnimation, so a throw from either leaves the
  // current animation running.
  std::string name = CommonUtils::GetSpineAniName(row, static_cast<SpineAniType>(kind));
  auto state = r.state();
  if (!state) throw std::runtime_error(std::string(engine::kSkeletonRuntimeName) + " 没有动画状态：" + name);
  return state->SetAnimation(0, name, loop);
}

float SpineAniDuration(engine::SkeletonRenderer* r, const SpineFileConfigItem& row, int kind) {
  std::string name = CommonUtils::GetSpineAniName(row, static_cast<SpineAniType>(kind));
  std::shared_ptr<engine::SkeletonData> data;
  // The asset's data is preferred, and the renderer's own skeletonData serves when there is no
  // asset or it does not read.
  if (r && r->skeletonDataAsset) data = r->skeletonDataAsset->GetSkeletonData(true);
  if (!data && r) data = r->skeletonData;
  if (!data) return 0;  // nothing shown: no animation to tell of
  const auto* a = data->FindAnimation(name);
  if (!a) {
    engine::LogError("Not found animation. file = " + std::string(row.FileName()) +
                     ", animation name = " + name + ".");
    return 0;
  }
  return a->duration;
}

void ApplySpineDirection(engine::SkeletonRenderer* r, bool negative) {
  if (!r || !r->skeleton()) return;
  // Working from the magnitude makes repeated calls harmless: a scaleX of -1.5 becomes 1.5 or
  // stays -1.5 according to the flag, and never flips by itself.
  float m = std::fabs(r->skeleton()->scaleX);
  r->skeleton()->scaleX = negative ? -m : m;
}

bool SpineSkeletonValid(bool recycled, const SpineFileConfigItem* row, engine::SkeletonRenderer* r) {
  if (recycled || !row || !r || !r->state() || !r->skeletonDataAsset) return false;
  return r->skeletonDataAsset->GetSkeletonData(true) != nullptr;
}

bool SetCharacterSkin(engine::SkeletonRenderer* r, const SpineFileConfigItem* row, const std::string& skin) {
  if (!r || !r->skeleton()) return false;
  auto data = r->skeleton()->data();
  if (!data) return false;
  const engine::SkinData* s = data->FindSkin(skin);
  if (!s) {
    engine::LogError(std::string(engine::kSkeletonRuntimeName) +
                     " 找不到 Skin。fileID = " + std::to_string(row ? row->Id() : 0) + ", skin = " + skin);
    return false;
  }
  // Asking for the skin already worn answers false without a log entry, so a false result does not
  // by itself mean failure.
  if (r->skeleton()->skin() == s) return false;
  r->skeleton()->SetSkin(s);
  // Slots keep the attachments they had when the skin changes; resetting them to the setup pose
  // makes them take the new skin's.
  r->skeleton()->SetSlotsToSetupPose();
  return true;
}

bool SetGenericSkin(engine::SkeletonRenderer* r, const std::string& skin) {
  if (!r || !r->skeleton()) return false;
  // Only an unknown name is turned into false here; other exceptions pass to the caller. Setting
  // the current skin again counts as success, unlike in SetCharacterSkin.
  try {
    r->skeleton()->SetSkin(skin);
  } catch (const engine::SkeletonNameError& e) {
    engine::LogError(std::string(engine::kSkeletonRuntimeName) + " " + e.what());
    return false;
  }
  r->skeleton()->SetSlotsToSetupPose();
  return true;
}

/* SHARED RUNTIME COPIES */

SharedSpineDataMap& SharedSpineDataCache() {
  // The map lives on the heap and is not deleted, so no destructor runs on it at program exit. The
  // hook is registered once, together with the map's creation, and empties the map but keeps the
  // object, so references to it stay valid.
  static SharedSpineDataMap* cache = [] {
    engine::Application::AddResetHook([] { SharedSpineDataCache().clear(); });
    return new SharedSpineDataMap;
  }();
  return *cache;
}

// Sources are compared by pointer, and the map key keeps the source alive as long as its copy. Two
// acquires of one source return the same copy with Users at 2; the first release leaves 1 and the
// second destroys it.
std::shared_ptr<SkeletonDataAsset> AcquireSpineData(const std::shared_ptr<SkeletonDataAsset>& source) {
  if (!source) return nullptr;
  auto& cache = SharedSpineDataCache();
  auto it = cache.find(source);
  if (it == cache.end()) {
    auto copy = SkeletonDataAsset::CreateRuntimeInstance(*source, 0.01f, false);
    // A copy that does not read is destroyed and not cached, so nothing is counted and a later
    // call tries again.
    if (!copy->GetSkeletonData(false)) {
      copy->Destroy();
      return nullptr;
    }
    // The record starts at 0 because the increment below counts new and existing records alike.
    it = cache.emplace(source, SharedSpineData{copy, 0}).first;
  }
  ++it->second.Users;
  return it->second.Asset;
}

void ReleaseSpineData(std::shared_ptr<SkeletonDataAsset>& sharedSource, engine::SkeletonGraphic* renderer) {
  // Emptying the caller's pointer first makes a second release through it a no-op, so one user
  // cannot be counted down twice.
  auto source = std::move(sharedSource);
  sharedSource.reset();
  if (!source) return;
  auto& cache = SharedSpineDataCache();
  auto it = cache.find(source);
  // The record can be gone already when a reset has emptied the cache.
  if (it == cache.end()) return;
  // The renderer is cleared only if it still shows this copy; one that has since been given other
  // data is left alone. This comes before the count drops, so the renderer lets go before Destroy
  // can run.
  if (renderer && renderer->skeletonDataAsset == it->second.Asset) {
    renderer->Clear();
    renderer->skeletonDataAsset.reset();
  }
  if (--it->second.Users <= 0) {
    // The local pointer keeps the copy alive past the erase, which invalidates `it`.
    auto asset = it->second.Asset;
    cache.erase(it);
    if (asset) asset->Destroy();
  }
}

/* RECORDS */

void CustomSpineData::Clear() {
  // Both fields are emptied before any Recycle runs, so code reached from there that looks at this
  // record finds no holders, and a second Clear does nothing.
  auto h = std::move(holder);
  auto h2 = std::move(holder2);
  holder.reset();
  holder2.reset();
  if (h) h->Recycle(true);
  if (h2) h2->Recycle(true);
}

}  // namespace GOHolder
