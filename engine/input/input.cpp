/*
 * Replays queued touch and key reports, in the order they came, into one shared state that the
 * getters only read. The Inject methods just append to the queue, and the first of them hooks
 * BeginFrame and Reset into the application. BeginFrame ages the last frame's state before it
 * applies the queue, so one-frame facts such as a key going down last until the next call. Nothing
 * here locks.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/application.h"

namespace engine {
namespace {

enum class Report { Down, Move, Up, Cancel, KeyDown, KeyUp };

// `id` is a finger id or a KeyCode value depending on `kind`; `position` is filled for Down and
// Move only.
struct Pending {
  Report kind;
  int id;
  Vector2 position;
};

struct State {
  std::vector<Touch> touches;
  std::vector<Pending> pending;
  std::unordered_set<int> held, down, up;
  Vector3 pointer;
};

// Allocated once and never freed, so it stays usable while other statics are destroyed at exit.
State& S() {
  static State* s = new State();
  return *s;
}

// Installed on first use: input then follows the frame loop from the next
// frame start, and a reset forgets it.
void EnsureHooks() {
  // The static initialiser adds the hooks once; a second BeginFrame in a frame would clear `down`
  // and `up` before anyone read them.
  static bool done = [] {
    Application::Get().AddPhaseHook(FramePhase::FrameStart, [] { Input::BeginFrame(); });
    Application::AddResetHook([] { Input::Reset(); });
    return true;
  }();
  (void)done;
}

// The pointer goes into the vector, so use it before a touch is added or erased.
Touch* Find(int fingerId) {
  for (auto& t : S().touches)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

}  // namespace

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
  auto& t = S().touches;
  if (index < 0 || index >= static_cast<int>(t.size())) return {};
  return t[static_cast<size_t>(index)];
}

bool Input::GetKey(KeyCode key) { return S().held.count(static_cast<int>(key)) != 0; }
bool Input::GetKeyDown(KeyCode key) { return S().down.count(static_cast<int>(key)) != 0; }
bool Input::GetKeyUp(KeyCode key) { return S().up.count(static_cast<int>(key)) != 0; }
Vector3 Input::mousePosition() { return S().pointer; }

void Input::InjectTouchDown(int fingerId, Vector2 position) {
  EnsureHooks();
  S().pending.push_back({Report::Down, fingerId, position});
}
void Input::InjectTouchMove(int fingerId, Vector2 position) {
  EnsureHooks();
  S().pending.push_back({Report::Move, fingerId, position});
}
void Input::InjectTouchUp(int fingerId, bool cancelled) {
  EnsureHooks();
  S().pending.push_back({cancelled ? Report::Cancel : Report::Up, fingerId, {}});
}
void Input::InjectKeyDown(KeyCode key) {
  EnsureHooks();
  S().pending.push_back({Report::KeyDown, static_cast<int>(key), {}});
}
void Input::InjectKeyUp(KeyCode key) {
  EnsureHooks();
  S().pending.push_back({Report::KeyUp, static_cast<int>(key), {}});
}

void Input::BeginFrame() {
  State& s = S();
  // Last frame's ended touches leave; the others rest until reported again.
  std::erase_if(s.touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (auto& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  s.down.clear();
  s.up.clear();
  auto pending = std::move(s.pending);
  s.pending.clear();
  for (const auto& p : pending) {
    switch (p.kind) {
      case Report::Down:
        // A finger already listed restarts in place, so no id appears twice.
        if (Touch* t = Find(p.id)) {
          *t = Touch{p.id, p.position, {}, TouchPhase::Began};
        } else {
          s.touches.push_back(Touch{p.id, p.position, {}, TouchPhase::Began});
        }
        break;
      case Report::Move:
        if (Touch* t = Find(p.id)) {
          // Moves in one batch add up: from x 10 to 14 to 20 gives a delta of 4 + 6 = 10.
          t->deltaPosition = t->deltaPosition + (p.position - t->position);
          t->position = p.position;
          // A touch that begins and moves in the same batch stays Began, so readers don't miss its
          // start.
          if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        }
        break;
      case Report::Up:
      case Report::Cancel:
        if (Touch* t = Find(p.id)) t->phase = p.kind == Report::Up ? TouchPhase::Ended : TouchPhase::Canceled;
        break;
      case Report::KeyDown:
        // A repeated report for a held key inserts nothing, so GetKeyDown doesn't fire again.
        if (s.held.insert(p.id).second) s.down.insert(p.id);
        break;
      case Report::KeyUp:
        // A key pressed and released between two frames still reads as released.
        s.held.erase(p.id);
        s.up.insert(p.id);
        break;
    }
  }
  // Ended touches are still listed here, so the pointer takes the final position of a lifted first
  // finger.
  if (!s.touches.empty()) s.pointer = {s.touches.front().position.x, s.touches.front().position.y, 0};
}

void Input::Reset() {
  State& s = S();
  s.touches.clear();
  s.pending.clear();
  s.held.clear();
  s.down.clear();
  s.up.clear();
  s.pointer = {};
}

}  // namespace engine
