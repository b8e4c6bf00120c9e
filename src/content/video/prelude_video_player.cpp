/*
 * Plays one video per player: it checks the request, brings the file into a versioned cache,
 * renders it into a texture on the caller's loader and tears everything down once. Control runs
 * from PlayFromStreamingAssets to the spawned PrepareRoutine, which awaits CopyRoutine when the
 * cache is stale, and on to StartPlayback, whose event handlers lead to Finish or Fail. Every
 * ending passes through StopInternal, which sets _cleaned; that flag turns away late events, a
 * resumed routine and further play requests.
 */
#include "src/content/video/prelude_video_player.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/net/http/http.h"
#include "src/content/audio/audio_mgr.h"
#include "src/shell/game_settings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "PreludeVideoPlayer: ";

std::string Version() {
  auto s = GameSettings::Inst;
  return s && s->Ver ? *s->Ver : std::string();
}

// The file name of a slash-separated path: what follows the last slash.
std::string FileName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A path that could leave the streaming data or names no file.
bool InvalidPath(const std::string& path) {
  // Segments are compared whole, so "a/../b.mp4" is refused while "a..b/c.mp4" passes, and "a/" is
  // refused below for its empty file name. Only '/' separates segments here, so callers must
  // convert backslashes first.
  size_t begin = 0;
  while (true) {
    size_t end = path.find('/', begin);
    std::string_view seg(path.data() + begin, (end == std::string::npos ? path.size() : end) - begin);
    if (seg == "..") return true;
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  std::string name = FileName(path);
  return name.empty() || name == ".";
}

// Reads a whole small file; throws with the system's reason.
std::string ReadText(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) throw std::runtime_error(std::strerror(errno));
  std::string out;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.append(buf, n);
  // fread returns 0 both at the end of the file and on an error; only ferror tells a complete text
  // from a truncated one.
  if (std::ferror(f.get())) throw std::runtime_error(std::strerror(errno));
  return out;
}

void WriteText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose stands first in the && so that the file is closed even after a short write. Its result
  // counts too, because buffered data may reach the disk only now.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

// Copy and marker exist and the marker names the current version.
bool CacheValid(const std::string& cachePath) {
  std::error_code ec;
  const std::string marker = cachePath + ".ver";
  if (!fs::exists(cachePath, ec) || !fs::exists(marker, ec)) return false;
  try {
    // The marker must match exactly. One that cannot be read counts as stale, which costs a fresh
    // copy instead of failing the play.
    return ReadText(marker) == Version();
  } catch (const std::exception& e) {
    engine::LogWarning(std::string(kPrefix) + "read cache marker failed -> " + e.what());
    return false;
  }
}

// The streaming data's URL of a relative path; a local folder as a file URL.
std::string SourceUrl(const std::string& relativePath) {
  const std::string full = engine::Application::Get().streamingAssetsPath() + "/" + relativePath;
  // A streaming folder that already carries a URL scheme is passed on unchanged; only a plain path
  // is made absolute and turned into a file URI.
  if (full.find("://") != std::string::npos) return full;
  return engine::FileUri(fs::absolute(full).string());
}

bool AudioManagerMuted() { return AudioMgr::Instance()->mute(); }

}  // namespace

PreludeVideoPlayer* PreludeVideoPlayer::Create() {
  auto* go = engine::GameObject::Create("PreludeVideoPlayer");
  return go->AddComponent<PreludeVideoPlayer>();
}

std::string PreludeVideoPlayer::CachePathFor(const std::string& relativePath) {
  std::string path = relativePath;
  for (char& c : path)
    if (c == '\\') c = '/';
  return (fs::path(engine::Application::Get().persistentDataPath()) / CacheFolder / FileName(path)).string();
}

void PreludeVideoPlayer::PlayFromStreamingAssets(const std::string& relativePath,
                                                 std::shared_ptr<engine::ui::GLoader> loader, int width,
                                                 int height, FinishedCallback onFinished,
                                                 ErrorCallback onError) {
  // Refusals go to the callback of this very call and leave the members untouched, so a refused
  // second request does not disturb the play in progress or mark it failed.
  auto refuse = [&](const std::string& text) {
    if (onError) onError(text);
  };
  if (_cleaned) return refuse("PreludeVideoPlayer already disposed");
  if (!loader || relativePath.empty()) return refuse(std::string(kPrefix) + "relativePath or loader is null");
  // _relativePath doubles as the "started" mark and is not cleared at the end, so a player serves
  // one accepted request; another video needs a new player.
  if (!_relativePath.empty()) return refuse(std::string(kPrefix) + "already playing");
  std::string path = relativePath;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (InvalidPath(path)) return refuse(std::string(kPrefix) + "invalid relativePath");

  _relativePath = path;
  _loader = std::move(loader);
  // Each dimension falls back on its own: width 0 with height 640 gives 720 x 640.
  _videoWidth = width < 1 ? DefaultWidth : width;
  _videoHeight = height < 1 ? DefaultHeight : height;
  _onFinished = std::move(onFinished);
  _onError = std::move(onError);
  // The routine receives its own copies of the path and the token, because it can outlive this
  // call and even the player.
  engine::Spawn(PrepareRoutine(engine::Handle<PreludeVideoPlayer>(this), _relativePath, _cancel.Token()));
}

engine::Task<void> PreludeVideoPlayer::PrepareRoutine(engine::Handle<PreludeVideoPlayer> self,
                                                      std::string relativePath,
                                                      engine::CancellationToken cancel) {
  const std::string cachePath = CachePathFor(relativePath);
  std::error_code ec;
  fs::create_directories(fs::path(cachePath).parent_path(), ec);
  if (ec) {
    if (auto* p = self.Get())
      p->Fail(std::string(kPrefix) + "copy video exception -> cannot create " +
              fs::path(cachePath).parent_path().string() + ": " + ec.message());
    co_return;
  }
  if (!CacheValid(cachePath)) {
    std::string error = co_await CopyRoutine(cachePath, relativePath, cancel);
    auto* p = self.Get();
    // The player may have been destroyed or stopped during the await, so the handle is resolved
    // again. This test also covers cancellation, which CopyRoutine reports as an empty error:
    // StopInternal sets _cleaned before it cancels the token.
    if (!p || p->_cleaned) co_return;
    if (!error.empty()) {
      p->Fail(error);
      co_return;
    }
  }
  if (auto* p = self.Get(); p && !p->_cleaned) p->StartPlayback(cachePath);
}

engine::Task<std::string> PreludeVideoPlayer::CopyRoutine(std::string cachePath, std::string relativePath,
                                                          engine::CancellationToken cancel) {
  // The download goes to a sibling of the cache file, so the later rename stays within one folder
  // and a partial download never bears the final name.
  const std::string tmp = cachePath + ".tmp";
  std::string error;
  bool cancelled = false;
  try {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link left under this name is found and
    // removed as well. A file that vanished in between is no error: remove then answers false with
    // ec clear.
    if (fs::exists(fs::symlink_status(tmp, ec)) && !fs::remove(tmp, ec) && ec)
      throw std::runtime_error("cannot delete " + tmp + ": " + ec.message());
    engine::http::Request req;
    req.url = SourceUrl(relativePath);
    req.local_file = true;
    req.file = tmp;
    req.sync_file = false;
    req.cancel = cancel;
    engine::http::Response resp = co_await engine::http::Send(std::move(req));
    if (!resp.ok()) {
      error = std::string(kPrefix) + "copy video failed -> " + resp.error;
    } else {
      // One rename replaces the older copy, so a failure before it keeps
      // that copy; the marker follows the copy it describes.
      fs::rename(tmp, cachePath);
      WriteText(cachePath + ".ver", Version());
    }
  } catch (const engine::OperationCanceledError&) {
    cancelled = true;
  } catch (const std::exception& e) {
    error = std::string(kPrefix) + "copy video exception -> " + e.what();
  }
  // Covers a failed response, an exception and a cancellation alike. After a successful rename the
  // temporary name no longer exists and the removal does nothing.
  if (cancelled || !error.empty()) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
  }
  co_return error;
}

void PreludeVideoPlayer::StartPlayback(const std::string& cachePath) {
  if (_cleaned || _finished || _failed) return;
  engine::GameObject* go = gameObject();
  auto* vp = go->GetOrAddComponent<engine::VideoPlayer>();
  auto* source = go->GetOrAddComponent<engine::AudioSource>();
  _videoPlayer = vp;
  _audioSource = source;

  vp->SetSource(engine::VideoSource::Url);
  vp->SetUrl(engine::FileUri(fs::absolute(cachePath).string()));
  vp->SetPlayOnAwake(false);
  vp->SetLooping(false);
  vp->SetRenderMode(engine::VideoRenderMode::RenderTexture);
  vp->SetAudioOutputMode(engine::VideoAudioOutputMode::AudioSource);
  vp->SetControlledAudioTrackCount(1);
  vp->EnableAudioTrack(0, true);
  vp->SetTargetAudioSource(0, source);

  source->SetPlayOnAwake(false);
  source->SetLoop(false);
  source->SetVolume(1.0f);
  // Either source of muting silences the start: a SetMute(true) made before the audio source
  // existed, or the audio manager's own mute.
  source->SetMute(_muted || AudioManagerMuted());

  _renderTexture = std::make_shared<engine::RenderTexture>(_videoWidth, _videoHeight, 0,
                                                           engine::RenderTextureFormat::ARGB32);
  _renderTexture->SetName("PreludeVideoRT");
  _renderTexture->SetUseMipMap(false);
  _renderTexture->SetFilterMode(engine::FilterMode::Bilinear);
  _renderTexture->SetWrapMode(engine::TextureWrapMode::Clamp);
  _renderTexture->Create();
  vp->SetTargetTexture(_renderTexture);

  _nTexture = std::make_shared<engine::ui::NTexture>(_renderTexture, _videoWidth, _videoHeight);
  // The wrapper must not destroy the render texture, which StopInternal releases and destroys
  // itself after disposing the wrapper.
  _nTexture->SetDestroyMethod(engine::ui::DestroyMethod::None);
  if (_loader && !_loader->isDisposed()) {
    _loader->SetTexture(_nTexture);
    _loader->SetFill(engine::ui::FillType::Scale);
    _loader->SetAlign(engine::ui::AlignType::Center);
    _loader->SetVerticalAlign(engine::ui::VertAlignType::Middle);
  }

  // The handlers capture a handle instead of this, so an event that arrives after the player is
  // gone finds null. They are registered before Prepare so that no event it raises can be missed.
  engine::Handle<PreludeVideoPlayer> self(this);
  _preparedId = vp->AddPrepareCompleted([self](engine::VideoPlayer* player) {
    auto* p = self.Get();
    if (!p || p->_cleaned || p->_finished || p->_failed) return;
    p->_prepared = true;
    // A speed chosen during the copy or the preparation was only stored in _speed; it takes effect
    // here, before the first frame plays.
    player->SetPlaybackSpeed(p->_speed);
    player->Play();
  });
  _errorId = vp->AddErrorReceived([self](engine::VideoPlayer*, const std::string& message) {
    if (auto* p = self.Get()) p->Fail(kPrefix + message);
  });
  _endId = vp->AddLoopPointReached([self](engine::VideoPlayer*) {
    if (auto* p = self.Get()) p->Finish();
  });
  vp->Prepare();
}

void PreludeVideoPlayer::SetSpeed(float speed) {
  // std::clamp would let NaN through, since both of its comparisons are false. Ordinary values are
  // bounded: 0.1 becomes 0.5 and 10 becomes 4.
  if (std::isnan(speed)) return;  // the clock would never reach the end
  _speed = std::clamp(speed, 0.5f, 4.0f);
  if (auto* vp = _videoPlayer.Get()) vp->SetPlaybackSpeed(_speed);
}

void PreludeVideoPlayer::Pause() {
  if (auto* vp = _videoPlayer.Get(); vp && vp->isPlaying()) vp->Pause();
}

void PreludeVideoPlayer::Resume() {
  auto* vp = _videoPlayer.Get();
  // Without the _prepared test, a Resume during preparation would start the video ahead of the
  // handler that sets its speed.
  if (vp && _prepared && !_finished && !_failed && !vp->isPlaying()) vp->Play();
}

void PreludeVideoPlayer::SetMute(bool mute) {
  _muted = mute;
  if (auto* source = _audioSource.Get()) source->SetMute(mute);
}

void PreludeVideoPlayer::Stop() {
  // Set directly instead of through Finish, which would call back; StopInternal then drops both
  // callbacks.
  _finished = true;
  StopInternal();
}

void PreludeVideoPlayer::Dispose() {
  StopInternal();
  engine::GameObject::Destroy(gameObject());
}

void PreludeVideoPlayer::Fail(const std::string& text) {
  if (_failed || _cleaned) return;
  _failed = true;
  // The callback is moved out first because StopInternal clears the member. It runs last, when the
  // resources are released, and no member is touched after it, so it may dispose of the player.
  ErrorCallback cb = std::move(_onError);
  StopInternal();
  engine::LogError(text);
  if (cb) cb(text);
}

void PreludeVideoPlayer::Finish() {
  if (_finished || _failed || _cleaned) return;
  _finished = true;
  FinishedCallback cb = std::move(_onFinished);
  StopInternal();
  if (cb) cb();
}

void PreludeVideoPlayer::StopInternal() {
  if (_cleaned) return;
  // Set before any other step, so a call that re-enters from the teardown, or a later one from
  // OnDestroy, returns at once.
  _cleaned = true;
  _onFinished = nullptr;
  _onError = nullptr;
  _cancel.Cancel();
  if (auto* vp = _videoPlayer.Get()) {
    // The handlers are removed before Stop, so events raised by stopping do not come back into
    // this player.
    vp->RemovePrepareCompleted(_preparedId);
    vp->RemoveErrorReceived(_errorId);
    vp->RemoveLoopPointReached(_endId);
    try {
      vp->Stop();
    } catch (const std::exception& e) {
      engine::LogWarning(std::string(kPrefix) + "stop failed -> " + e.what());
    }
    // The video player and then the loader let go of the texture before it is released and
    // destroyed below; otherwise they would still refer to a dead one.
    vp->SetTargetTexture(nullptr);
  }
  if (_loader && !_loader->isDisposed()) _loader->SetTexture(nullptr);
  if (_nTexture) _nTexture->Dispose();
  _nTexture.reset();
  if (_renderTexture) {
    _renderTexture->Release();
    _renderTexture->Destroy();
  }
  _renderTexture.reset();
  _loader.reset();
  _prepared = false;
}

void PreludeVideoPlayer::OnApplicationPause(bool paused) {
  auto* vp = _videoPlayer.Get();
  if (!vp || _finished || _failed || _cleaned) return;
  if (paused) {
    // Remembers whether the video was running, so one that the user had paused stays paused when
    // the application returns.
    _pausedBySystem = vp->isPlaying();
    vp->Pause();
  } else if (_pausedBySystem) {
    _pausedBySystem = false;
    vp->Play();
  }
}

void PreludeVideoPlayer::OnDestroy() { StopInternal(); }
