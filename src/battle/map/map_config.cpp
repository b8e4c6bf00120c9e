/*
 * Copies and compares authored cell records in depth. Clone builds new tables, offsets and
 * triggers, so edits to the copy leave the source as it was; DataEqual goes from the cheap fields
 * to the tables and ends with the triggers, stopping at the first difference. Both leave out the
 * index lists, which say where a record applies and not what it holds. The comparison helpers
 * treat two nulls as equal and a null against a value as different.
 */
#include "src/battle/map/map_config.h"

#include <cmath>

namespace GameConfig {
namespace {

// Two offsets within this distance of each other are the same placement.
constexpr float kOffsetTolerance = 0.0001f;

float Distance(engine::Vector2 a, engine::Vector2 b) {
  float dx = a.x - b.x, dy = a.y - b.y;
  return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

// Order does not count, unlike in the dictionary's own ==: {1: 5, 2: 7} matches {2: 7, 1: 5}. Keys
// are unique, so equal counts and a one-way look-up are enough.
template <typename Dict>
bool SameEntries(const Ref<Dict>& a, const Ref<Dict>& b) {
  if (!a || !b) return a == b;
  if (a->Count() != b->Count()) return false;
  for (const auto& [key, value] : *a) {
    const auto* other = b->Find(key);
    if (!other || *other != value) return false;
  }
  return true;
}

bool SameOffset(const Ref<CellOffset>& a, const Ref<CellOffset>& b) {
  if (!a || !b) return a == b;
  // Written as "not greater", so a NaN distance counts as the same placement; 0.5 against 0.50005
  // also passes, 0.501 does not.
  return !(Distance(a->Offset, b->Offset) > kOffsetTolerance) &&
         !(Distance(a->Scale, b->Scale) > kOffsetTolerance);
}

bool SameTrigger(const Ref<TriggerConfig>& a, const Ref<TriggerConfig>& b) {
  if (!a || !b) return a == b;
  return a->Owner == b->Owner && a->ID == b->ID && a->Enabled == b->Enabled;
}

}  // namespace

Ref<CellConfig> CellConfig::Clone() const {
  // The tables are dereferenced below, so a null one has to stop the copy before it starts.
  if (!Content || !ContentFlip || !ContentOffset)
    throw MapDataError("cell record has a null Content, ContentFlip or ContentOffset");
  auto clone = std::make_shared<CellConfig>();
  clone->PassType = PassType;
  if (Portal) clone->Portal = std::make_shared<PortalConfig>(*Portal);
  if (Bubble) clone->Bubble = std::make_shared<BubbleConfig>(*Bubble);
  *clone->Content = *Content;
  *clone->ContentFlip = *ContentFlip;
  clone->ContentOffset->Reserve(ContentOffset->Count());
  for (const auto& [type, offset] : *ContentOffset)
    clone->ContentOffset->Set(type, offset ? offset->Clone() : nullptr);
  // The new record already owns an empty list, so a null list comes out empty, not null.
  if (TriggerList) {
    clone->TriggerList->reserve(TriggerList->size());
    for (const auto& trigger : *TriggerList) {
      if (!trigger) throw MapDataError("cell record has a null trigger");
      clone->TriggerList->push_back(std::make_shared<TriggerConfig>(*trigger));
    }
  }
  return clone;
}

bool CellConfig::DataEqual(const CellConfig& another) const {
  if (PassType != another.PassType) return false;

  if ((Portal == nullptr) != (another.Portal == nullptr)) return false;
  if (Portal &&
      (Portal->Type != another.Portal->Type || Portal->MoveCellIndex != another.Portal->MoveCellIndex ||
       Portal->MoveLevelID != another.Portal->MoveLevelID))
    return false;

  if ((Bubble == nullptr) != (another.Bubble == nullptr)) return false;
  if (Bubble && (Bubble->Owner != another.Bubble->Owner || Bubble->ID != another.Bubble->ID)) return false;

  if (!SameEntries(Content, another.Content)) return false;
  if (!SameEntries(ContentFlip, another.ContentFlip)) return false;

  if (!ContentOffset || !another.ContentOffset) {
    if (ContentOffset != another.ContentOffset) return false;
  } else {
    if (ContentOffset->Count() != another.ContentOffset->Count()) return false;
    for (const auto& [type, offset] : *ContentOffset) {
      const auto* other = another.ContentOffset->Find(type);
      if (!other || !SameOffset(offset, *other)) return false;
    }
  }

  // One-way: each of our triggers needs a match in the other list; the other
  // list may hold duplicates, so equal counts do not make the test symmetric.
  if (!TriggerList || !another.TriggerList) return TriggerList == another.TriggerList;
  if (TriggerList->size() != another.TriggerList->size()) return false;
  // With ours [A, A] and theirs [A, B] the answer is true; asked the other way round, B finds no
  // match.
  for (const auto& trigger : *TriggerList) {
    bool found = false;
    for (const auto& other : *another.TriggerList) {
      if (SameTrigger(trigger, other)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace GameConfig
