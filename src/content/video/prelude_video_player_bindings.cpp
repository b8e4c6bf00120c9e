// Script bindings of PreludeVideoPlayer; its constants are not bound. The
// constructor makes the player as Create does (a component needs its
// object). The loader crosses as any toolkit object and must be a loader.
#include <memory>

#include "engine/js/bindings.h"
#include "src/content/video/prelude_video_player.h"

ENGINE_JS_CLASS(PreludeVideoPlayer, "PreludeVideoPlayer") {
  c.Constructor([]() { return PreludeVideoPlayer::Create(); });
  c.StaticMethod("Create", &PreludeVideoPlayer::Create);
  c.Method(
      "PlayFromStreamingAssets",
      [](PreludeVideoPlayer& self, const std::string& relativePath, std::shared_ptr<engine::RefObject> loader,
         int width, int height, PreludeVideoPlayer::FinishedCallback onFinished,
         PreludeVideoPlayer::ErrorCallback onError) {
        self.PlayFromStreamingAssets(relativePath, std::dynamic_pointer_cast<engine::ui::GLoader>(loader),
                                     width, height, std::move(onFinished), std::move(onError));
      },
      engine::js::Defaults(static_cast<int>(PreludeVideoPlayer::DefaultWidth),
                           static_cast<int>(PreludeVideoPlayer::DefaultHeight),
                           PreludeVideoPlayer::FinishedCallback{}, PreludeVideoPlayer::ErrorCallback{}));
  c.Method("SetSpeed", &PreludeVideoPlayer::SetSpeed);
  c.Method("Pause", &PreludeVideoPlayer::Pause);
  c.Method("Resume", &PreludeVideoPlayer::Resume);
  c.Method("SetMute", &PreludeVideoPlayer::SetMute);
  c.Method("Stop", &PreludeVideoPlayer::Stop);
  c.Method("Dispose", &PreludeVideoPlayer::Dispose);
}
