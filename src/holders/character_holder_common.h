// What the UI and the world-space character holders share beyond the common
// skeletal operations: the outfit change and its restoring, the saved
// attachments, and the title layout (one coroutine over either kind of
// frame-animation holder).
//
// Titles. Row k of a layout sits at index k of the list; an invalid id
// leaves none there (recycling the holder that sat there). A layout is
// overtaken when a newer one starts, the holder loads again, or the holder
// is recycled or destroyed while it waits; it then answers false and
// recycles the title it created meanwhile.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/skeleton/skeleton.h"
#include "engine/tasks/task.h"
#include "src/config/config_enums.h"

namespace GOHolder {

/// Attachments the outfit change replaced, one per part type (the first one
/// replaced), in the order they were first saved. Null: nothing changed yet.
using SourceAttachmentMap =
    std::optional<std::vector<std::pair<SpineBoneType, std::shared_ptr<engine::Attachment>>>>;

class CustomSpineData;

/// The extra skeletons of a character by type. A reference object, so the
/// script works on the holder's own dictionary, not a copy.
class CustomSpineDataDictionary : public engine::RefObject,
                                  public std::map<int, std::shared_ptr<CustomSpineData>> {
 public:
  std::string ToString() const override { return "CustomSpineDataDictionary"; }
};

namespace character_detail {

/// The texts of one holder class in the outfit messages.
struct OutfitTexts {
  const char* prefix;         // "CharacterHolder" or "CharacterHolder2"
  const char* rendererField;  // the renderer's field name in the exception
};

/// Raised when the renderer the outfit change works on is gone.
class RendererDestroyedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The outfit change: returns false (after the message) for a length
/// mismatch, a missing clip, bone or file row, source asset, skin, slot or
/// attachment; the parts changed before stay changed. `renderer` answers the
/// live renderer or null (raises RendererDestroyedError then); `invalid`
/// tells whether the holder was recycled by a call-back of the update.
bool ChangeSlot(int aniClipID, const OutfitTexts& texts,
                const std::function<engine::SkeletonRenderer*()>& renderer,
                const std::function<bool()>& invalid, SourceAttachmentMap& saved);

/// Puts saved attachments back (0: all, saved nulls included; another
/// part: its saved attachment unless null). A missing bone row or slot is
/// skipped.
void RestoreSourceSlot(int part, const OutfitTexts& texts, engine::SkeletonRenderer* renderer,
                       const SourceAttachmentMap& saved);

/// The slot named by the part type's bone row, or null.
engine::Slot* SlotOfPart(engine::SkeletonRenderer* renderer, SpineBoneType part, bool logMissingRow);

/// The title layout, shared by both holders. `Title` is the frame-animation
/// holder class; `init` starts the clip on a title; `place` parents a title
/// under the character and sets its scale and position for row k.
template <class Title>
struct TitleLayout {
  using List = std::vector<std::shared_ptr<Title>>;
  std::function<bool()> overtaken;
  std::function<std::optional<List>&()> list;
  std::function<engine::Task<bool>(const std::shared_ptr<Title>&, int id)> init;
  std::function<void(const std::shared_ptr<Title>&, int k)> place;

  engine::Task<bool> Run(std::optional<std::vector<int>> idsIn, bool clearInvalid) {
    if (!list()) list().emplace();
    std::vector<int> ids = idsIn ? std::move(*idsIn) : std::vector<int>{};
    auto valid = [](int id) { return id > 1; };
    if (clearInvalid)
      for (size_t i = ids.size(); i-- > 0;)
        if (!valid(ids[i])) ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
    const size_t count = ids.size();
    for (size_t k = 0; k < count; ++k) {
      const int id = ids[count - 1 - k];
      List& titles = *list();
      if (titles.size() <= k) titles.resize(k + 1);
      if (!valid(id)) {
        // Row k shows nothing: a title left there from an earlier layout goes.
        if (auto old = std::move(titles[k])) old->Recycle(false);
        titles[k] = nullptr;
        continue;
      }
      std::shared_ptr<Title> title = titles[k];
      if (title) {
        engine::LogInfo("已有称号");
      } else {
        title = co_await Title::Create();
        if (overtaken()) {
          if (title) title->Recycle(false);
          co_return false;
        }
        if (!title) continue;
        List& now = *list();
        if (now.size() <= k) now.resize(k + 1);
        now[k] = title;
        engine::LogInfo("称号创建");
      }
      try {
        co_await init(title, id);
      } catch (const std::exception& e) {
        // The title stays in place without its clip.
        engine::LogWarning(std::string("称号 InitSF 失败：") + e.what());
      }
      if (overtaken()) co_return false;
      place(title, static_cast<int>(k));
    }
    List& titles = *list();
    for (size_t i = titles.size(); i-- > count;) {
      if (auto old = std::move(titles[i])) old->Recycle(false);
      titles.erase(titles.begin() + static_cast<std::ptrdiff_t>(i));
    }
    co_return true;
  }
};

/// Recycles every title from the last to the first and drops the list.
template <class Title>
void RecycleTitles(std::optional<std::vector<std::shared_ptr<Title>>>& titles) {
  if (!titles) return;
  auto list = std::move(*titles);
  titles.reset();
  for (size_t i = list.size(); i-- > 0;)
    if (list[i]) list[i]->Recycle(false);
}

}  // namespace character_detail
}  // namespace GOHolder
