// Script bindings of the small shared records of the skeletal holders.
// The skeleton file row crosses as an opaque object: the script keeps and
// hands back what the holders stored.
#include "engine/js/bindings.h"
#include "src/holders/common_spine_holder.h"
#include "src/holders/spine_mgr.h"

using GOHolder::ChangeSlotCancelToken;
using GOHolder::CommonSpine2Holder;
using GOHolder::CommonSpineHolder;
using GOHolder::CustomSpineData;

namespace {
// Wraps a row pointer so that it can travel as an engine object. It does not own the row, which
// has to outlive the wrapper.
class SpineFileRowRef : public engine::RefObject {
 public:
  explicit SpineFileRowRef(const SpineFileConfigItem* row) : row(row) {}
  // The getter below makes a new wrapper at each read, so equality goes by row address; otherwise
  // two reads of the same field would compare as different. Hash uses the same address to stay
  // consistent with this.
  bool Equals(const engine::RefObject& other) const override {
    auto* o = dynamic_cast<const SpineFileRowRef*>(&other);
    return o && o->row == row;
  }
  size_t Hash() const override { return std::hash<const void*>{}(row); }
  // Reads through the pointer, so the row must not be null; the getter below ensures that by
  // wrapping only a row that is set.
  std::string ToString() const override { return "SpineFileConfigItem(" + std::to_string(row->Id()) + ")"; }
  const SpineFileConfigItem* row;
};
}  // namespace

ENGINE_JS_CLASS(CustomSpineData, "CustomSpineData") {
  c.Base<engine::RefObject>();
  c.Constructor<>();
  c.Property("type", &CustomSpineData::type);
  c.Property("spineFileId", &CustomSpineData::spineFileId);
  c.Property(
      "spineFileCfg",
      [](CustomSpineData& d) -> engine::Object {
        if (!d.spineFileCfg) return {};
        return engine::Object(std::make_shared<SpineFileRowRef>(d.spineFileCfg));
      },
      [](CustomSpineData& d, engine::Object v) {
        // An empty value or an object of another type clears the field. spineFileId is not
        // touched, so the script sets the two separately.
        auto ref = v.As<SpineFileRowRef>();
        d.spineFileCfg = ref ? ref->row : nullptr;
      });
  c.Property("holder", &CustomSpineData::holder);
  c.Property("holder2", &CustomSpineData::holder2);
  c.Method("Clear", &CustomSpineData::Clear);
}

ENGINE_JS_CLASS(ChangeSlotCancelToken, "ChangeSlotCancelToken") {
  c.Base<engine::RefObject>();
  c.Constructor<>();
  c.Property("IsCancel", &ChangeSlotCancelToken::IsCancel);
}
