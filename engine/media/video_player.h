// The video player: plays a video file named by a URL into a render
// texture, its audio routed to audio sources. Nothing is decoded: the
// length comes from the file's own movie header, and playback is a clock
// that advances once per frame, in Update, by the frame's unscaled time
// times the playback speed.
//
// Prepare reads the header and completes at the earliest in the next
// frame: the prepared event, or the error event with a message when the
// file is missing or unreadable. Play before preparation prepares first.
// Reaching the end raises the end event; a looping video wraps, any other
// stops there.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/media/audio_source.h"
#include "engine/media/render_texture.h"

namespace engine {

enum class VideoSource : int { VideoClip = 0, Url = 1 };
enum class VideoRenderMode : int {
  CameraFarPlane = 0,
  CameraNearPlane = 1,
  RenderTexture = 2,
  MaterialOverride = 3,
  APIOnly = 4
};
enum class VideoAudioOutputMode : int { None = 0, AudioSource = 1, Direct = 2, APIOnly = 3 };

/// An absolute path as a file URI ("file:///a/b%20c.mp4"): every byte but
/// unreserved characters and "/" percent-encoded.
std::string FileUri(const std::string& absolute_path);
/// The path a "file:" URI names (percent-decoded); false when `uri` is not
/// an absolute local file URI or decodes to a NUL byte.
bool FileUriToPath(const std::string& uri, std::string& path);

class VideoPlayer : public Behaviour {
 public:
  using Handler = std::function<void(VideoPlayer*)>;
  using ErrorHandler = std::function<void(VideoPlayer*, const std::string& message)>;

  std::string TypeName() const override { return "VideoPlayer"; }

  VideoSource source() const { return source_; }
  void SetSource(VideoSource s) { source_ = s; }
  /// A percent-encoded absolute file URI. A new URL stops the player and
  /// drops its preparation.
  const std::string& url() const { return url_; }
  void SetUrl(std::string url);
  bool playOnAwake() const { return play_on_awake_; }
  /// On when added: the player starts playing at its first frame.
  void SetPlayOnAwake(bool on) { play_on_awake_ = on; }
  bool isLooping() const { return looping_; }
  void SetLooping(bool on) { looping_ = on; }

  VideoRenderMode renderMode() const { return render_mode_; }
  void SetRenderMode(VideoRenderMode m) { render_mode_ = m; }
  const std::shared_ptr<RenderTexture>& targetTexture() const { return target_texture_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> t) { target_texture_ = std::move(t); }

  VideoAudioOutputMode audioOutputMode() const { return audio_output_mode_; }
  void SetAudioOutputMode(VideoAudioOutputMode m) { audio_output_mode_ = m; }
  /// Tracks routed under the audio-source mode (0..64).
  int controlledAudioTrackCount() const { return controlled_tracks_; }
  void SetControlledAudioTrackCount(int n);
  void EnableAudioTrack(int track, bool on);
  bool IsAudioTrackEnabled(int track) const;
  void SetTargetAudioSource(int track, AudioSource* source);
  /// The track's source, or null (also once that source is destroyed).
  AudioSource* GetTargetAudioSource(int track) const;

  /// Starts reading the file's header; see above.
  void Prepare();
  bool isPrepared() const { return prepared_; }
  void Play();
  void Pause();
  /// Stops, rewinds and drops the preparation.
  void Stop();
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return prepared_ && !playing_ && paused_; }
  /// 0 and above; NaN and negative values are ignored.
  float playbackSpeed() const { return speed_; }
  void SetPlaybackSpeed(float speed);
  /// Seconds into the video.
  double time() const { return time_; }
  /// Seconds, from the movie header; 0 until prepared.
  double length() const { return length_; }

  /// Event subscriptions; each answers an id for the matching Remove.
  int AddPrepareCompleted(Handler h);
  void RemovePrepareCompleted(int id);
  int AddErrorReceived(ErrorHandler h);
  void RemoveErrorReceived(int id);
  int AddLoopPointReached(Handler h);
  void RemoveLoopPointReached(int id);

  void Start() override;
  void Update() override;

 private:
  void CompletePreparation();
  void RaiseError(const std::string& message);

  VideoSource source_ = VideoSource::VideoClip;
  std::string url_;
  bool play_on_awake_ = true;
  bool looping_ = false;
  VideoRenderMode render_mode_ = VideoRenderMode::CameraFarPlane;
  std::shared_ptr<RenderTexture> target_texture_;
  VideoAudioOutputMode audio_output_mode_ = VideoAudioOutputMode::Direct;
  int controlled_tracks_ = 1;
  std::vector<bool> track_enabled_ = std::vector<bool>(1, true);
  std::vector<Handle<AudioSource>> track_source_ = std::vector<Handle<AudioSource>>(1);

  bool preparing_ = false;
  int prepare_frame_ = 0;
  bool prepared_ = false;
  bool play_requested_ = false;
  bool playing_ = false;
  bool paused_ = false;
  float speed_ = 1.0f;
  double time_ = 0.0;
  double length_ = 0.0;

  int next_id_ = 1;
  std::map<int, Handler> on_prepared_;
  std::map<int, ErrorHandler> on_error_;
  std::map<int, Handler> on_end_;
};

}  // namespace engine
