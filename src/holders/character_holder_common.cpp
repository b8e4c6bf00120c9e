// The outfit change of both character holders. It never waits; the only
// re-entrancy is the renderer's zero step after each part, whose completion
// call-backs may recycle the holder or destroy the renderer: the renderer is
// fetched anew for each part and the change stops once the holder is gone.
#include "src/holders/character_holder_common.h"

#include <algorithm>
#include <cctype>

#include "src/config/config_mgr.h"
#include "src/content/assets/asset_mgr.h"
#include "src/holders/spine_mgr.h"

namespace GOHolder::character_detail {

namespace {

// Puts attachments named by a clip row onto the slots of a live skeleton and later puts the
// earlier ones back. ChangeSlot fills the caller's saved list as it goes and RestoreSourceSlot
// reads it, so both must be given the same list. Config rows link the steps: a bone row turns a
// part type into a slot name, and a file row leads to the source skeleton and its default skin.
// The text helpers serve the log messages.
std::string Lower(std::string s) {
  // The cast matters for non-ASCII bytes: tolower is undefined for negative values other than EOF,
  // which a signed char could yield.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Fills numbered placeholders in argument order: "{0} != {1}" with 3 and 2 becomes "3 != 2". An
// argument without a placeholder is ignored.
std::string Format(std::string text, const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string key = "{" + std::to_string(i) + "}";
    // The search resumes behind the inserted text, so an argument that contains its own
    // placeholder cannot loop forever.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + args[i].size()))
      text.replace(at, key.size(), args[i]);
  }
  return text;
}

}  // namespace

// A missing table, row, renderer or skeleton gives null, as does a name the skeleton lacks, so
// callers need one check only.
engine::Slot* SlotOfPart(engine::SkeletonRenderer* renderer, SpineBoneType part, bool logMissingRow) {
  const auto* bones = ConfigMgr::SpineBoneConfig();
  const SpineBoneConfigItem* bone = bones ? bones->Get(part, logMissingRow) : nullptr;
  if (!bone || !renderer || !renderer->skeleton()) return nullptr;
  return renderer->skeleton()->FindSlot(bone->Name().str());
}

bool ChangeSlot(int aniClipID, const OutfitTexts& texts,
                const std::function<engine::SkeletonRenderer*()>& renderer,
                const std::function<bool()>& invalid, SourceAttachmentMap& saved) {
  const auto* clips = ConfigMgr::SpineClipConfig();
  const SpineClipConfigItem* clip = clips ? clips->Get(aniClipID, true) : nullptr;
  if (!clip) return false;
  // An absent list counts as empty.
  const size_t parts = clip->PartType() ? clip->PartType()->size() : 0;
  const size_t names = clip->ResName() ? clip->ResName()->size() : 0;
  // Index i pairs a part type with a resource name, so unequal lists are refused before any slot
  // is touched: 3 types with 2 names change nothing.
  if (parts != names) {
    engine::LogError(
        Format(std::string(texts.prefix) + " 换装配置 id = {0}，部位类型长度与资源名称长度不符！{1} != {2}",
               {std::to_string(aniClipID), std::to_string(parts), std::to_string(names)}));
    return false;
  }
  for (size_t i = 0; i < parts; ++i) {
    const int partType = (*clip->PartType())[i];
    // Type 0 marks an unused entry; its name is ignored and the remaining parts still run.
    if (partType == 0) continue;
    const std::string resName = (*clip->ResName())[i].str();
    const auto part = static_cast<SpineBoneType>(partType);
    const auto* bones = ConfigMgr::SpineBoneConfig();
    const SpineBoneConfigItem* bone = bones ? bones->Get(part, true) : nullptr;
    if (!bone) return false;
    const std::string slotName = bone->Name().str();
    engine::SkeletonRenderer* r = renderer();
    if (!r) throw RendererDestroyedError(std::string(texts.rendererField) + " 已被销毁，请检查代码逻辑！");
    engine::Slot* slot = r->skeleton() ? r->skeleton()->FindSlot(slotName) : nullptr;
    if (!slot) {
      engine::LogWarning(std::string(texts.prefix) + " 找不到插槽。slotName = " + slotName + "。");
      return false;
    }
    // The source skeleton: the clip's file row, its data and its default skin.
    const auto* files = ConfigMgr::SpineFileConfig();
    const SpineFileConfigItem* file = files ? files->Get(clip->File(), true) : nullptr;
    if (!file) return false;
    const std::string location = SpineDataLocation(*file);
    auto asset = AssetMgr::Inst()->LoadAssetSync<engine::SkeletonDataAsset>(location);
    std::shared_ptr<engine::SkeletonData> data = asset ? asset->GetSkeletonData(true) : nullptr;
    // A missing asset or unreadable data carries through as null, so the single skin test below
    // covers all three failures.
    const engine::SkinData* skin = data ? data->FindSkin(file->DftSkin().str()) : nullptr;
    if (!skin) return false;
    const engine::SkinEntry* entry = nullptr;
    // The match is by attachment name, and the first entry in skin order wins.
    for (const auto& e : skin->entries)
      if (e.attachmentName == resName) {
        entry = &e;
        break;
      }
    if (!entry) {
      engine::LogWarning(
          Format("有" + Lower(engine::kSkeletonRuntimeName) +
                     "模型上面没对应的slot槽位 {0} path={1} ,SpineClipConfig={2} ,SpineFileConfig={3} "
                     "slot index={4} resName={5}",
                 {resName, location, std::to_string(aniClipID), std::to_string(clip->File()),
                  std::to_string(slot->index()), resName}));
      return false;
    }
    // The slot gets a new object built from the entry's name, so it does not share the attachment
    // held by the source skin.
    auto copy = std::make_shared<engine::Attachment>(entry->attachmentName);
    // Created only after every lookup for this part succeeded; a change that fails on its first
    // part leaves the list as it was.
    if (!saved) saved.emplace();
    // Keeps the first attachment per part. If a slot goes from A to B and then to C, the list
    // still holds A, and restoring gives A rather than B.
    const bool known =
        std::any_of(saved->begin(), saved->end(), [&](const auto& p) { return p.first == part; });
    // Must run before SetAttachment, or the new attachment would be saved as the old one. An empty
    // slot is saved as null.
    if (!known) saved->emplace_back(part, slot->attachment());
    slot->SetAttachment(std::move(copy));
    r->UpdateBy(0);
    // Checked after the last part too, so true also means the holder outlived the call-backs. The
    // renderer pointer is not used past this point, since the update may have destroyed it.
    if (invalid()) return false;
  }
  return true;
}

// With nothing saved it returns before looking at the renderer, so a destroyed one raises only
// when there is something to restore. The list is left intact, and a restore can be repeated.
void RestoreSourceSlot(int part, const OutfitTexts& texts, engine::SkeletonRenderer* renderer,
                       const SourceAttachmentMap& saved) {
  if (!saved) return;
  if (!renderer)
    throw RendererDestroyedError(std::string(texts.rendererField) + " 已被销毁，请检查代码逻辑！");
  for (const auto& [type, attachment] : *saved) {
    // With A saved for part 2 and null for part 5, part 0 writes both and empties the slot of 5,
    // part 2 writes A, and part 5 writes nothing.
    if (part != 0 && (static_cast<int>(type) != part || !attachment)) continue;
    if (engine::Slot* slot = SlotOfPart(renderer, type, true)) slot->SetAttachment(attachment);
  }
}

}  // namespace GOHolder::character_detail
