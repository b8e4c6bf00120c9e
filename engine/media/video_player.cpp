#include "engine/media/video_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/media/mp4_header.h"

namespace engine {

namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr int kMaxTracks = 64;

// Calls each handler of a copy of `handlers` while the player lives: a
// handler may unsubscribe others or destroy the player.
template <class Map, class... A>
void Raise(VideoPlayer* self, const Map& handlers, const A&... args) {
  Handle<VideoPlayer> alive(self);
  std::vector<typename Map::mapped_type> copy;
  for (auto& [id, h] : handlers) copy.push_back(h);
  for (auto& h : copy) {
    if (!alive) return;
    if (h) h(self, args...);
  }
}

}  // namespace

std::string FileUri(const std::string& absolute_path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : absolute_path) {
    if (Unreserved(c) || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool FileUriToPath(const std::string& uri, std::string& path) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size() || uri.compare(0, kScheme.size(), kScheme) != 0) return false;
  std::string_view rest = std::string_view(uri).substr(kScheme.size());
  if (rest.rfind("localhost/", 0) == 0) rest.remove_prefix(9);
  if (rest.empty() || rest[0] != '/') return false;  // a host or a relative path
  path.clear();
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '%') {
      if (i + 2 >= rest.size()) return false;
      int hi = HexValue(rest[i + 1]), lo = HexValue(rest[i + 2]);
      if (hi < 0 || lo < 0) return false;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    if (c == '\0') return false;
    path += c;
  }
  return true;
}

void VideoPlayer::SetUrl(std::string url) {
  if (url == url_) return;
  Stop();
  url_ = std::move(url);
}

void VideoPlayer::SetControlledAudioTrackCount(int n) {
  controlled_tracks_ = std::clamp(n, 0, kMaxTracks);
  track_enabled_.resize(controlled_tracks_, true);
  track_source_.resize(controlled_tracks_);
}

void VideoPlayer::EnableAudioTrack(int track, bool on) {
  if (track >= 0 && track < controlled_tracks_) track_enabled_[track] = on;
}

bool VideoPlayer::IsAudioTrackEnabled(int track) const {
  return track >= 0 && track < controlled_tracks_ && track_enabled_[track];
}

void VideoPlayer::SetTargetAudioSource(int track, AudioSource* source) {
  if (track >= 0 && track < controlled_tracks_) track_source_[track] = Handle<AudioSource>(source);
}

AudioSource* VideoPlayer::GetTargetAudioSource(int track) const {
  if (track < 0 || track >= controlled_tracks_) return nullptr;
  return track_source_[track].Get();
}

void VideoPlayer::Prepare() {
  if (prepared_ || preparing_) return;
  preparing_ = true;
  prepare_frame_ = Time::frameCount;
}

void VideoPlayer::Play() {
  if (!prepared_) {
    play_requested_ = true;
    Prepare();
    return;
  }
  playing_ = true;
  paused_ = false;
}

void VideoPlayer::Pause() {
  play_requested_ = false;
  if (!playing_) return;
  playing_ = false;
  paused_ = true;
}

void VideoPlayer::Stop() {
  preparing_ = false;
  prepared_ = false;
  play_requested_ = false;
  playing_ = false;
  paused_ = false;
  time_ = 0.0;
}

void VideoPlayer::SetPlaybackSpeed(float speed) {
  if (std::isnan(speed) || speed < 0.0f) return;
  speed_ = speed;
}

int VideoPlayer::AddPrepareCompleted(Handler h) {
  on_prepared_[next_id_] = std::move(h);
  return next_id_++;
}
void VideoPlayer::RemovePrepareCompleted(int id) { on_prepared_.erase(id); }
int VideoPlayer::AddErrorReceived(ErrorHandler h) {
  on_error_[next_id_] = std::move(h);
  return next_id_++;
}
void VideoPlayer::RemoveErrorReceived(int id) { on_error_.erase(id); }
int VideoPlayer::AddLoopPointReached(Handler h) {
  on_end_[next_id_] = std::move(h);
  return next_id_++;
}
void VideoPlayer::RemoveLoopPointReached(int id) { on_end_.erase(id); }

void VideoPlayer::Start() {
  if (play_on_awake_ && !url_.empty() && !playing_) Play();
}

void VideoPlayer::RaiseError(const std::string& message) {
  Stop();
  Raise(this, on_error_, message);
}

void VideoPlayer::CompletePreparation() {
  preparing_ = false;
  if (source_ != VideoSource::Url) return RaiseError("No video clip assigned");
  std::string path;
  if (!FileUriToPath(url_, path))
    return RaiseError("Cannot read URL '" + url_ + "': not an absolute file URI");
  Mp4Header header;
  if (std::string e = ReadMp4HeaderFile(path, header); !e.empty())
    return RaiseError("Cannot read file " + path + ": " + e);
  length_ = header.length();
  time_ = 0.0;
  prepared_ = true;
  const bool play = play_requested_;
  play_requested_ = false;
  Handle<VideoPlayer> alive(this);
  Raise(this, on_prepared_);
  if (alive && play && prepared_ && !playing_) Play();
}

void VideoPlayer::Update() {
  if (preparing_ && Time::frameCount > prepare_frame_) {
    CompletePreparation();
    return;  // playback starts counting from the next frame
  }
  if (!playing_) return;
  time_ += static_cast<double>(Time::unscaledDeltaTime) * speed_;
  if (time_ < length_) return;
  if (looping_ && length_ > 0.0) {
    time_ = std::fmod(time_, length_);
  } else {
    time_ = length_;
    playing_ = false;
  }
  Raise(this, on_end_);
}

}  // namespace engine
