/*
 * Reads a layout group's padding, taking all four integers or none, so a malformed list leaves the
 * previous padding in place.
 */
#include "engine/render/layout_group.h"

namespace engine {

void LayoutGroup::Deserialize(const nlohmann::json& fields) {
  fields_ = fields;
  auto it = fields.find("padding");
  if (it == fields.end() || !it->is_array() || it->size() != 4) return;
  for (const auto& v : *it)
    if (!v.is_number_integer()) return;
  padding_ = {(*it)[0].get<int>(), (*it)[1].get<int>(), (*it)[2].get<int>(), (*it)[3].get<int>()};
}

}  // namespace engine
