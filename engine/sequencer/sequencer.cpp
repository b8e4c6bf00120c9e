/*
 * Loads timed sequences from JSON and plays them by moving a time cursor. ReadGroup builds groups,
 * tracks and clips through the factories in KindRegistry, so their kinds must be registered before
 * loading; each track and clip reads its own settings through Fields, which keeps the first error.
 * SetTime compares the new time with the previous one and sends the items enter, update and exit
 * calls or their reverse forms. An item's on_ flag carries its state from one SetTime to the next.
 * AudioSampler keeps one audio source per key, and tracks reach it through their sequence.
 */
#include "engine/sequencer/sequencer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/core/json_nesting.h"
#include "engine/core/log.h"

namespace engine::sequencer {

/* FIELDS */

const nlohmann::json* Fields::Member(std::string_view name) {
  // A missing field, a null field and a missing object all give nullptr, and the Read overloads
  // then leave the output at the value it had.
  if (!fields_ || !fields_->is_object()) return nullptr;
  auto it = fields_->find(name);
  if (it == fields_->end() || it->is_null()) return nullptr;
  return &*it;
}

void Fields::Fail(std::string_view name, std::string_view wanted) {
  // The first error is kept, so the message names the earliest bad field even though reading goes
  // on after it.
  if (error_.empty()) error_ = where_ + ": field \"" + std::string(name) + "\" is not " + std::string(wanted);
}

void Fields::Read(std::string_view name, float& out) {
  const auto* m = Member(name);
  if (!m) return;
  if (!m->is_number()) return Fail(name, "a number");
  out = m->get<float>();
}

void Fields::Read(std::string_view name, int& out) {
  const auto* m = Member(name);
  if (!m) return;
  // A number written as 2.0 is stored as floating point and is refused here, although its value is
  // whole.
  if (!m->is_number_integer()) return Fail(name, "an integer");
  auto v = m->get<int64_t>();
  // Checked before narrowing: 2147483648 is reported as out of range, not wrapped to a negative
  // int.
  if (v < INT32_MIN || v > INT32_MAX) return Fail(name, "an integer in range");
  out = static_cast<int>(v);
}

void Fields::Read(std::string_view name, bool& out) {
  const auto* m = Member(name);
  if (!m) return;
  if (!m->is_boolean()) return Fail(name, "a boolean");
  out = m->get<bool>();
}

void Fields::Read(std::string_view name, std::string& out) {
  const auto* m = Member(name);
  if (!m) return;
  if (!m->is_string()) return Fail(name, "a string");
  out = m->get<std::string>();
}

// Returns true only if all n values were written. A missing field returns false without an error,
// and a wrong type or length returns false with one.
bool Fields::ReadFloats(std::string_view name, float* out, size_t n) {
  const auto* m = Member(name);
  if (!m) return false;
  if (!m->is_array() || m->size() != n) {
    Fail(name, "an array of " + std::to_string(n) + " numbers");
    return false;
  }
  // All elements are checked before any is written, so [1, "a", 3] leaves the output untouched.
  for (size_t i = 0; i < n; ++i) {
    if (!(*m)[i].is_number()) {
      Fail(name, "an array of " + std::to_string(n) + " numbers");
      return false;
    }
  }
  for (size_t i = 0; i < n; ++i) out[i] = (*m)[i].get<float>();
  return true;
}

void Fields::Read(std::string_view name, Vector2& out) {
  float v[2];
  if (ReadFloats(name, v, 2)) out = Vector2{v[0], v[1]};
}

void Fields::Read(std::string_view name, Vector3& out) {
  float v[3];
  if (ReadFloats(name, v, 3)) out = Vector3{v[0], v[1], v[2]};
}

void Fields::Read(std::string_view name, Color& out) {
  float v[4];
  if (ReadFloats(name, v, 4)) out = Color{v[0], v[1], v[2], v[3]};
}

void Fields::Read(std::string_view name, std::shared_ptr<const AudioMixerGroup>& out) {
  const auto* m = Member(name);
  if (!m) return;
  if (!m->is_string()) return Fail(name, "a mixer group name");
  auto n = m->get<std::string>();
  // An empty name clears the group, while a missing field keeps the one already set.
  out = n.empty() ? nullptr : std::make_shared<const AudioMixerGroup>(std::move(n));
}

// A wrong type is reported on the parent, and the child then reads as empty. Errors found inside
// the child stay there until Done passes them up.
Fields Fields::Child(std::string_view name) {
  const auto* m = Member(name);
  if (m && !m->is_object()) {
    Fail(name, "an object");
    m = nullptr;
  }
  return Fields(m, where_ + " \"" + std::string(name) + "\"");
}

void Fields::Done(const Fields& child) {
  // An error the parent already holds wins over the child's.
  if (error_.empty()) error_ = child.error_;
}

/* SAMPLER */

AudioSampler::~AudioSampler() {
  for (auto& [key, h] : sources_) GameObject::Destroy(h.Get());
}

// Finds or makes the source for a key. The key is compared by address alone, so Release has to be
// called with the same pointer.
AudioSource* AudioSampler::Take(const void* key) {
  auto it = sources_.find(key);
  if (it != sources_.end()) {
    // The map holds handles, so an object destroyed elsewhere shows up as null and is replaced.
    // One that has lost its AudioSource is destroyed first, so it isn't left behind in the scene.
    if (auto* go = it->second.Get()) {
      if (auto* s = go->GetComponent<AudioSource>()) return s;
      GameObject::Destroy(go);
    }
    sources_.erase(it);
  }
  auto* go = GameObject::Create("Audio Sample Source");
  auto* s = go->AddComponent<AudioSource>();
  // The source must not start on its own, because its position is set by Sample.
  s->SetPlayOnAwake(false);
  sources_[key] = go->handle();
  return s;
}

void AudioSampler::Release(const void* key) {
  auto it = sources_.find(key);
  if (it == sources_.end()) return;
  GameObject::Destroy(it->second.Get());
  sources_.erase(it);
}

// Volume is the one setting applied to the source here; the rest of the settings and previousTime
// go into the record alone.
void AudioSampler::Sample(AudioSource* source, std::shared_ptr<AudioClip> clip, float time,
                          float previousTime, const SampleSettings& settings) {
  if (!source || !clip) return;
  // Set only on a change, so repeated samples of one clip don't assign it again.
  if (source->clip() != clip) source->SetClip(clip);
  source->SetVolume(settings.volume);
  float len = clip->length();
  // NaN compares false with everything, so clamp could not bound it and 0 is used. The max keeps
  // the upper bound from falling below the lower, which clamp requires. For a clip of 2 seconds,
  // time 3 gives 2 and time -1 gives 0.
  float at = std::isnan(time) ? 0.0f : std::clamp(time, 0.0f, std::max(len, 0.0f));
  source->SetTime(at);
  last_ = SampleRecord{Handle<AudioSource>(source), std::move(clip), at, previousTime, settings};
  has_last_ = true;
}

/* BASES */

Group* Clip::group() const { return track_ ? track_->group() : nullptr; }
GameObject* Clip::actor() const { return track_ ? track_->actor() : nullptr; }
GameObject* Track::actor() const { return group_ ? group_->actor() : nullptr; }
AudioSampler* Track::sampler() const { return sequence_ ? &sequence_->sampler() : nullptr; }
// A track is as long as its whole sequence. Without a sequence the length is 0, and Plan gives an
// item of length 0 no calls.
float Track::length() const { return sequence_ ? sequence_->length() : 0.0f; }

/* REGISTRY */

namespace {

// A static inside a function is built on first use, so kinds can be registered from other static
// initializers in whatever order they run. std::less<> lets find take a string_view without
// building a string.
std::map<std::string, KindRegistry::ClipFactory, std::less<>>& ClipKinds() {
  static std::map<std::string, KindRegistry::ClipFactory, std::less<>> kinds;
  return kinds;
}
std::map<std::string, KindRegistry::TrackFactory, std::less<>>& TrackKinds() {
  static std::map<std::string, KindRegistry::TrackFactory, std::less<>> kinds;
  return kinds;
}

}  // namespace

void KindRegistry::RegisterClip(std::string name, ClipFactory f) {
  // Registering a name again replaces the earlier factory.
  ClipKinds()[std::move(name)] = std::move(f);
}
void KindRegistry::RegisterTrack(std::string name, TrackFactory f) {
  TrackKinds()[std::move(name)] = std::move(f);
}
std::unique_ptr<Clip> KindRegistry::CreateClip(std::string_view name) {
  auto it = ClipKinds().find(name);
  // An unknown name gives null, which ReadGroup reports together with the clip's place in the
  // document.
  return it == ClipKinds().end() ? nullptr : it->second();
}
std::unique_ptr<Track> KindRegistry::CreateTrack(std::string_view name) {
  auto it = TrackKinds().find(name);
  return it == TrackKinds().end() ? nullptr : it->second();
}

/* LOADING */

namespace {

Status Bad(const std::string& where, std::string_view what) {
  return InvalidArgument("sequence " + where + ": " + std::string(what));
}

// Members that must be arrays when present; missing reads empty.
const nlohmann::json* ArrayMember(const nlohmann::json& o, const char* name, bool& bad) {
  // On a wrong type this still returns the member, so callers must test bad before using the
  // pointer.
  auto it = o.find(name);
  if (it == o.end() || it->is_null()) return nullptr;
  if (!it->is_array()) bad = true;
  return &*it;
}

}  // namespace

StatusOr<std::unique_ptr<Sequence>> Sequence::Load(std::string_view text) {
  // Runs before the parser, so a refused text is not built into a document at all.
  if (auto e = JsonNestingError(text); !e.empty()) return InvalidArgument("sequence: " + e);
  // With exceptions turned off, the parser returns a discarded value for bad input, which the next
  // line tests.
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return InvalidArgument("sequence: not JSON");
  return LoadJson(doc);
}

// Builds one group with its tracks and clips, in document order. out is set at the very end, so a
// failure leaves it unchanged and frees the partly built group. Errors carry the place, such as
// "group 0 track 1 clip 2".
Status Sequence::ReadGroup(const nlohmann::json& g, bool director, const std::string& where,
                           std::unique_ptr<Group>& out) {
  if (!g.is_object()) return Bad(where, "is not an object");
  auto group = std::make_unique<Group>();
  group->director_ = director;
  if (auto it = g.find("name"); it != g.end() && !it->is_null()) {
    if (!it->is_string()) return Bad(where, "\"name\" is not a string");
    group->name_ = it->get<std::string>();
  }
  if (auto it = g.find("actor"); it != g.end() && !it->is_null()) {
    if (!it->is_string()) return Bad(where, "\"actor\" is not an object path");
    auto path = it->get<std::string>();
    // The path is looked up once, at load. An object that appears later isn't picked up, but
    // SetActor can supply it.
    if (!path.empty()) group->actor_ = Handle<GameObject>(GameObject::Find(path));
  }
  bool bad = false;
  const auto* tracks = ArrayMember(g, "tracks", bad);
  if (bad) return Bad(where, "\"tracks\" is not an array");
  if (tracks) {
    for (size_t i = 0; i < tracks->size(); ++i) {
      const auto& t = (*tracks)[i];
      std::string tw = where + " track " + std::to_string(i);
      if (!t.is_object()) return Bad(tw, "is not an object");
      auto type = t.find("type");
      if (type == t.end() || !type->is_string()) return Bad(tw, "has no \"type\"");
      auto track = KindRegistry::CreateTrack(type->get<std::string>());
      if (!track) return Bad(tw, "unknown kind \"" + type->get<std::string>() + "\"");
      // The links are set before ReadFields so that a track can already reach its group, actor and
      // sequence there. They are raw pointers and stay valid because moving a unique_ptr does not
      // move the object it owns.
      track->group_ = group.get();
      track->sequence_ = this;
      auto f = t.find("fields");
      if (f != t.end() && !f->is_null() && !f->is_object()) return Bad(tw, "\"fields\" is not an object");
      // A null "fields" is passed on as it is; Member treats it like a missing one.
      Fields tf(f == t.end() ? nullptr : &*f, tw);
      track->ReadFields(tf);
      if (!tf.error().empty()) return InvalidArgument("sequence " + tf.error());
      const auto* clips = ArrayMember(t, "clips", bad);
      if (bad) return Bad(tw, "\"clips\" is not an array");
      if (clips) {
        for (size_t j = 0; j < clips->size(); ++j) {
          const auto& c = (*clips)[j];
          std::string cw = tw + " clip " + std::to_string(j);
          if (!c.is_object()) return Bad(cw, "is not an object");
          auto ct = c.find("type");
          if (ct == c.end() || !ct->is_string()) return Bad(cw, "has no \"type\"");
          auto clip = KindRegistry::CreateClip(ct->get<std::string>());
          if (!clip) return Bad(cw, "unknown kind \"" + ct->get<std::string>() + "\"");
          // Set before ReadFields for the same reason as the track's links.
          clip->track_ = track.get();
          if (auto s = c.find("start"); s != c.end() && !s->is_null()) {
            if (!s->is_number()) return Bad(cw, "\"start\" is not a number");
            clip->start_ = s->get<float>();
          }
          auto cf = c.find("fields");
          if (cf != c.end() && !cf->is_null() && !cf->is_object())
            return Bad(cw, "\"fields\" is not an object");
          Fields ff(cf == c.end() ? nullptr : &*cf, cw);
          clip->ReadFields(ff);
          if (!ff.error().empty()) return InvalidArgument("sequence " + ff.error());
          track->clips_.push_back(std::move(clip));
        }
      }
      group->tracks_.push_back(std::move(track));
    }
  }
  out = std::move(group);
  return OkStatus();
}

StatusOr<std::unique_ptr<Sequence>> Sequence::LoadJson(const nlohmann::json& doc) {
  if (!doc.is_object()) return InvalidArgument("sequence: the document is not an object");
  std::unique_ptr<Sequence> seq(new Sequence());
  // Read before the groups, so a track that asks for its length while loading gets the final
  // value.
  if (auto it = doc.find("length"); it != doc.end() && !it->is_null()) {
    if (!it->is_number()) return InvalidArgument("sequence: \"length\" is not a number");
    seq->length_ = it->get<float>();
  }
  if (auto it = doc.find("director"); it != doc.end() && !it->is_null()) {
    if (auto s = seq->ReadGroup(*it, true, "director", seq->director_); !s.ok()) return s;
  } else {
    // Without a "director" entry an empty group stands in, so a loaded sequence has one either
    // way.
    seq->director_ = std::make_unique<Group>();
    seq->director_->director_ = true;
  }
  bool bad = false;
  const auto* groups = ArrayMember(doc, "groups", bad);
  if (bad) return InvalidArgument("sequence: \"groups\" is not an array");
  if (groups) {
    for (size_t i = 0; i < groups->size(); ++i) {
      std::unique_ptr<Group> g;
      if (auto s = seq->ReadGroup((*groups)[i], false, "group " + std::to_string(i), g); !s.ok()) return s;
      seq->groups_.push_back(std::move(g));
    }
  }
  return seq;
}

Sequence::~Sequence() {
  // Items may reach the sampler as they go; it goes after them.
  groups_.clear();
  director_.reset();
}

Group* Sequence::FindGroup(std::string_view name) const {
  // The director is tried first and then the groups in load order, so with duplicate names the
  // first match wins and SetActor changes that one alone.
  if (director_ && director_->name_ == name) return director_.get();
  for (auto& g : groups_)
    if (g->name_ == name) return g.get();
  return nullptr;
}

bool Sequence::SetActor(std::string_view group, GameObject* actor) {
  auto* g = FindGroup(group);
  if (!g) return false;
  // Replaces the actor found at load; clips and tracks look it up through the group, so they see
  // the new one at once.
  g->actor_ = Handle<GameObject>(actor);
  return true;
}

/* TIME */

namespace {

template <class F>
void Guarded(F&& f) {
  // An exception is logged and swallowed, so one failing item doesn't keep the others from getting
  // their calls.
  try {
    f();
  } catch (const std::exception& e) {
    LogException(e.what());
  } catch (...) {
    LogException("unknown exception in a sequence call");
  }
}

// The calls one item gets at a set, split so a track's closing call can
// follow its clips'.
struct Step {
  Item* item = nullptr;
  // Whether this is an enter or a reverse enter depends on backward, and the same goes for close.
  bool open = false;  // enter or reverse enter
  bool update = false;
  float local = 0, local_prev = 0;
  bool close = false;  // exit or reverse
  bool backward = false;
};

// Decides the calls for a move from p to t without making them. Take an item from 2 to 5. Moving 1
// to 3 opens it and updates at local 1 with previous 0; moving 3 to 6 updates at 3 and closes. A
// jump from 0 to 10 opens, updates at 3 and closes in one set, so a skipped item still gets its
// calls. Moving back from 7 to 4 opens it in reverse at 2.
Step Plan(Item& item, float t, float p) {
  Step s;
  s.item = &item;
  s.backward = t < p;
  float len = item.length();
  float start = item.start();
  float end = start + len;
  auto local = [&](float x) { return std::clamp(x - start, 0.0f, len); };
  // The end is excluded, so of two clips that touch at 5, only the second is in its span at 5.
  auto in = [&](float x) { return start <= x && x < end; };
  // Such an item has no usable span, and clamp needs a length that is not negative. This test
  // therefore comes before local is first called.
  if (!std::isfinite(len) || len <= 0.0f || !std::isfinite(start)) return s;
  if (!s.backward) {
    if (in(t)) {
      s.update = true;
      // Without a close, setting the same time again repeats the update, since t equal to p counts
      // as forward.
      s.local = local(t);
    } else if (t >= end && (item.isOn() || p < end)) {
      s.update = s.close = true;
      s.local = len;
    }
  } else {
    if (in(t)) {
      s.update = true;
      s.local = local(t);
    } else if (t < start && (item.isOn() || p >= start)) {
      // The test on p catches a backward jump over an item that was off. From 7 to 1, an item from
      // 2 to 5 gets its reverse enter, an update at 0 and its reverse.
      s.update = s.close = true;
      s.local = 0.0f;
    }
  }
  s.open = s.update && !item.isOn();
  s.local_prev = local(p);
  return s;
}

}  // namespace

void Sequence::SetGroupTime(Group& g, float t, float p) {
  for (auto& track : g.tracks_) {
    // Runs the calls for one item, with between placed after its update and before its closing
    // call. For a track, between plays its clips, giving track enter, track update, clip calls,
    // track exit. It also runs when the track itself gets no calls, so clips don't depend on the
    // track being on.
    auto step_calls = [&](Item& item, auto&& between) {
      // Stays true if isValid throws, so the item then goes on as valid.
      bool valid = true;
      Guarded([&] { valid = item.isValid(); });
      if (!valid) {
        // An item that turns invalid gets no closing call. If it becomes valid again, it is
        // entered anew.
        item.on_ = false;
        between();
        return;
      }
      Step s = Plan(item, t, p);
      if (!s.update) {
        // Covers an item whose span became unusable while it was on; its flag is cleared without a
        // closing call.
        if (!std::isfinite(item.length()) || item.length() <= 0.0f || !std::isfinite(item.start()))
          item.on_ = false;
        between();
        return;
      }
      if (s.open) {
        Guarded([&] { s.backward ? item.ReverseEnter() : item.Enter(); });
        // Set outside the guard, so an Enter that throws isn't repeated at each set, and the
        // closing call still follows. Inside Enter itself, isOn is still false.
        item.on_ = true;
      }
      Guarded([&] { item.Update(s.local, s.local_prev); });
      between();
      if (s.close) {
        Guarded([&] { s.backward ? item.Reverse() : item.Exit(); });
        // Cleared after the closing call even if that throws, so Exit and Reverse still see the
        // item as on.
        item.on_ = false;
      }
    };
    step_calls(*track, [&] {
      // Clips get the same t and p as the track, so a clip's start is counted from the start of
      // the sequence and not of its track.
      for (auto& clip : track->clips_) step_calls(*clip, [] {});
    });
  }
}

void Sequence::SetTime(float t) {
  // NaN would fail the comparisons in Plan and, once stored, spoil the next set as well.
  if (std::isnan(t)) return;
  float p = time_;
  // Stored before the calls go out, so the next move starts from t. The time isn't limited to the
  // sequence's length, which lets a value at or past the end close the items that are still on.
  time_ = t;
  if (director_) SetGroupTime(*director_, t, p);
  for (auto& g : groups_) SetGroupTime(*g, t, p);
}

}  // namespace engine::sequencer
