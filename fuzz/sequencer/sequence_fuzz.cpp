// Arbitrary text as a sequence document with the skill's clip and track
// kinds, scrubbed forward, backward and past both ends. A bad document must
// fail the load with a reason; a loaded one may call anything, but nothing
// may crash, and every object it made must go with it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/application.h"
#include "engine/core/live_counters.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_private.h"
#include "engine/sequencer/sequencer.h"
#include "src/battle/skill/skill_timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (engine::SetLogToStderr(false), R5VTimelineEditor::RegisterTimelineKinds(), true);
  (void)ready;
  engine::Application::Get().Reset();
  // An actor the document may name by path, with an audio source on it.
  auto* hero = engine::GameObject::Create("Hero");
  hero->AddComponent<engine::AudioSource>();
  {
    auto loaded =
        engine::sequencer::Sequence::Load(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!loaded.ok()) {
      if (loaded.status().message().empty()) __builtin_trap();
    } else {
      auto& s = *loaded.value();
      const float len = s.length();
      for (float t : {0.0f, len * 0.5f, len, len * 2 + 1, len * 0.25f, -1.0f, len * 0.75f}) s.SetTime(t);
    }
  }
  engine::detail::DestroyAllObjects();
  if (!engine::LiveCountReport().empty()) __builtin_trap();
  engine::Application::Get().Reset();
  return 0;
}
