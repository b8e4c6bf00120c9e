// The intro video: copied from the streaming data into a cache in the
// persistent data folder (marked with the game version), then played from
// the copy into a render texture shown by a UI loader.
//
// The copy and the preparation run as a routine that holds the player only
// by handle: a player destroyed meanwhile ends the routine (its request is
// cancelled and the ".tmp" removed) without calling back.
#pragma once

#include <memory>
#include <string>

#include "engine/core/delegate.h"
#include "engine/core/scene.h"
#include "engine/media/audio_source.h"
#include "engine/media/render_texture.h"
#include "engine/media/video_player.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"
#include "engine/ui/gloader.h"

class PreludeVideoPlayer : public engine::Behaviour {
 public:
  static constexpr int DefaultWidth = 720;
  static constexpr int DefaultHeight = 1280;
  static constexpr const char* CacheFolder = "Video";

  using FinishedCallback = engine::Delegate<void()>;
  using ErrorCallback = engine::Delegate<void(const std::string&)>;

  std::string TypeName() const override { return "PreludeVideoPlayer"; }

  /// A new scene object "PreludeVideoPlayer" with the component.
  static PreludeVideoPlayer* Create();

  void PlayFromStreamingAssets(const std::string& relativePath, std::shared_ptr<engine::ui::GLoader> loader,
                               int width, int height, FinishedCallback onFinished, ErrorCallback onError);
  /// 0.5..4; NaN keeps the current speed.
  void SetSpeed(float speed);
  void Pause();
  void Resume();
  void SetMute(bool mute);
  /// Ends the play without calling back.
  void Stop();
  /// Releases everything and destroys the player's object.
  void Dispose();

  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  /* STATE (read by tests and tools) */

  const std::string& relativePath() const { return _relativePath; }
  int videoWidth() const { return _videoWidth; }
  int videoHeight() const { return _videoHeight; }
  float speed() const { return _speed; }
  bool prepared() const { return _prepared; }
  bool finished() const { return _finished; }
  bool failed() const { return _failed; }
  bool cleaned() const { return _cleaned; }
  bool muted() const { return _muted; }
  engine::VideoPlayer* videoPlayer() const { return _videoPlayer.Get(); }
  engine::AudioSource* audioSource() const { return _audioSource.Get(); }
  const std::shared_ptr<engine::RenderTexture>& renderTexture() const { return _renderTexture; }
  /// The cache file of a relative path (its file name in the folder "Video").
  static std::string CachePathFor(const std::string& relativePath);

 private:
  static engine::Task<void> PrepareRoutine(engine::Handle<PreludeVideoPlayer> self, std::string relativePath,
                                           engine::CancellationToken cancel);
  static engine::Task<std::string> CopyRoutine(std::string cachePath, std::string relativePath,
                                               engine::CancellationToken cancel);
  void StartPlayback(const std::string& cachePath);
  void Fail(const std::string& text);
  void Finish();
  void StopInternal();

  engine::Handle<engine::VideoPlayer> _videoPlayer;
  engine::Handle<engine::AudioSource> _audioSource;
  std::shared_ptr<engine::RenderTexture> _renderTexture;
  std::shared_ptr<engine::ui::NTexture> _nTexture;
  std::shared_ptr<engine::ui::GLoader> _loader;
  FinishedCallback _onFinished;
  ErrorCallback _onError;
  std::string _relativePath;
  int _videoWidth = DefaultWidth;
  int _videoHeight = DefaultHeight;
  float _speed = 1.0f;
  bool _prepared = false;
  bool _finished = false;
  bool _failed = false;
  bool _cleaned = false;
  bool _pausedBySystem = false;
  bool _muted = false;

  engine::CancellationTokenSource _cancel;
  int _preparedId = 0, _errorId = 0, _endId = 0;
};
