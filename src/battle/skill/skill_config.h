// Skill records: the skill, its hit zones and its timed actions. Plain
// serialisable data; the timeline clips create the default payloads below
// and read a few fields, nothing else here reads them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/mathf.h"

namespace GameConfig {

// The numbers are written out because records keep them as plain integers in serialisable data:
// renumbering a kind would change the meaning of stored actions. No kind uses 0, so a
// default-built base action, whose type is 0, matches none of them.
enum class SkillActionType : int32_t {
  SkillAttackAction = 1,
  SkillEffectAction = 2,
  SkillTrajectoryAction = 3,
  SkillTraceWeaponAction = 4,
  SkillPlayAnimationAction = 5,
  SkillPlayAudioAction = 6,
  SkillLoopAction = 7,  // a kind without a record of its own
};

enum class SkillTargetType : int32_t { None = 0, Self = 1, Target = 2 };

/// One hit area of a skill.
struct HitZone {
  int32_t id = 0;
  int32_t shape = 0;
  bool _showSizeWarnNegative = false;  // authoring tool: negative size
  bool _showSizeWarnEvenNum = false;   // authoring tool: even size
  // Has no initialiser here, unlike its neighbours, so its starting value is up to the default
  // constructor of Vector2Int.
  engine::Vector2Int size;
  bool rotatable = false;
  int32_t maxTarget = 0;
};

/// Base of every timed action: its kind and its place on the skill's time line.
struct AbstructTimelineAction {
  // Has to be asked for, since declaring the constructor below would otherwise suppress it. It
  // leaves every field at the 0 given by its initialiser.
  AbstructTimelineAction() = default;
  // The kind is whatever the caller passes; it isn't derived from the concrete struct. Whoever
  // builds a record must pair the two, as DefaultAttackPayload does by passing SkillAttackAction's
  // own number.
  AbstructTimelineAction(int32_t type, float startTime, float duration, float fadeIn, float fadeOut)
      : type(type), startTime(startTime), duration(duration), fadeIn(fadeIn), fadeOut(fadeOut) {}
  // Makes the records polymorphic: code holding a base pointer can find the concrete struct with
  // dynamic_cast, and deleting through that pointer runs the derived destructor.
  virtual ~AbstructTimelineAction() = default;

  // Being an integer, it can also hold a number outside the enum, so a switch over it needs a
  // default case.
  int32_t type = 0;  // a SkillActionType value
  // With duration it gives the action's span: the default payloads start at 0 and last 1, so they
  // cover 0 to 1. Values are stored as given, with no check for negative ones.
  float startTime = 0.0f;
  float duration = 0.0f;
  float fadeIn = 0.0f;
  float fadeOut = 0.0f;
};

/// One skill. Strings and lists start absent (null).
struct SkillConfig {
  // The optional keeps a missing comment apart from an empty one, so test it before reading the
  // text.
  std::optional<std::string> comment;
  // Independent of the durations in the actions; nothing in this struct keeps the two in step.
  float duration = 0.0f;
  float releaseTime = 0.0f;
  bool interruptable = false;
  // Null means no list at all, which differs from an empty list, so check before dereferencing.
  // Copying a SkillConfig copies only the pointer: an id appended through one copy shows up in the
  // other. The same holds for the two lists below.
  std::shared_ptr<std::vector<int32_t>> effectIds;
  // Both levels can be null, the list and each entry in it, so a reader has two checks to make.
  std::shared_ptr<std::vector<std::shared_ptr<HitZone>>> hitZones;
  // Entries are held by base pointer so that one list can mix kinds. The fields beyond the common
  // five are reached by downcasting, with type or dynamic_cast to tell which struct it is. The
  // list itself enforces no order by startTime.
  std::shared_ptr<std::vector<std::shared_ptr<AbstructTimelineAction>>> actions;
};

/* ACTIONS: each constructor takes the five base fields, then its own in order */

struct SkillAttackAction : AbstructTimelineAction {
  // This is the only constructor besides copy and move, so an attack action can't be made without
  // naming every value. Integers and bools convert into each other silently here: swapping
  // hitZoneId and hurtIndex, or a flag and an id, still compiles.
  SkillAttackAction(int32_t type, float startTime, float duration, float fadeIn, float fadeOut,
                    int32_t hitEffectId, int32_t hitZoneId, bool captureTargetOnly, int32_t hurtIndex,
                    bool usePreviouslyCapturedTarget)
      : AbstructTimelineAction(type, startTime, duration, fadeIn, fadeOut),
        hitEffectId(hitEffectId),
        hitZoneId(hitZoneId),
        captureTargetOnly(captureTargetOnly),
        hurtIndex(hurtIndex),
        usePreviouslyCapturedTarget(usePreviouslyCapturedTarget) {}

  // The fields of the derived actions carry no initialisers, unlike those of the base. A field
  // added here must also be added to the constructor, or it starts out indeterminate.
  int32_t hitEffectId;
  int32_t hitZoneId;
  bool captureTargetOnly;
  int32_t hurtIndex;
  bool usePreviouslyCapturedTarget;
};

struct SkillEffectAction : AbstructTimelineAction {
  // offset and size are neighbours of the same type, and the last four arguments are all bools, so
  // a wrong order among them gives no compile error.
  SkillEffectAction(int32_t type, float startTime, float duration, float fadeIn, float fadeOut,
                    int32_t effectId, engine::Vector2 offset, engine::Vector2 size,
                    float verticalFlipMultiplier, int32_t hitZoneId, bool showOnSelf, bool showOnlyHasTarget,
                    bool syncRoleDirection, bool isSingleEffect)
      : AbstructTimelineAction(type, startTime, duration, fadeIn, fadeOut),
        effectId(effectId),
        offset(offset),
        size(size),
        verticalFlipMultiplier(verticalFlipMultiplier),
        hitZoneId(hitZoneId),
        showOnSelf(showOnSelf),
        showOnlyHasTarget(showOnlyHasTarget),
        syncRoleDirection(syncRoleDirection),
        isSingleEffect(isSingleEffect) {}

  int32_t effectId;
  engine::Vector2 offset;
  engine::Vector2 size;
  float verticalFlipMultiplier;
  int32_t hitZoneId;
  bool showOnSelf;
  bool showOnlyHasTarget;
  bool syncRoleDirection;
  bool isSingleEffect;
};

// Holds two parallel groups: effectId, offset and size for the effect itself, and the hitEffect
// fields for the one tied to the hit. Take care to read from the right group, as the types are the
// same.
struct SkillTrajectoryAction : AbstructTimelineAction {
  // The last two arguments are a float and an integer that convert both ways in a parenthesised
  // call. Passing 2 and 0.5f in swapped order would store hurtInterval 2.0 and hurtIndex 0, the
  // fraction being dropped.
  SkillTrajectoryAction(int32_t type, float startTime, float duration, float fadeIn, float fadeOut,
                        int32_t effectId, engine::Vector2 offset, engine::Vector2 size, float speed,
                        bool penetrable, bool rotatable, float hitTestDis, int32_t hitZoneId,
                        int32_t hitEffectId, engine::Vector2 hitEffectOffset, engine::Vector2 hitEffectSize,
                        bool hitEffectIsSingleEffect, bool showOnAttackerEnabled, int32_t hitSound,
                        float hurtInterval, int32_t hurtIndex)
      : AbstructTimelineAction(type, startTime, duration, fadeIn, fadeOut),
        effectId(effectId),
        offset(offset),
        size(size),
        speed(speed),
        penetrable(penetrable),
        rotatable(rotatable),
        hitTestDis(hitTestDis),
        hitZoneId(hitZoneId),
        hitEffectId(hitEffectId),
        hitEffectOffset(hitEffectOffset),
        hitEffectSize(hitEffectSize),
        hitEffectIsSingleEffect(hitEffectIsSingleEffect),
        showOnAttackerEnabled(showOnAttackerEnabled),
        hitSound(hitSound),
        hurtInterval(hurtInterval),
        hurtIndex(hurtIndex) {}

  int32_t effectId;
  engine::Vector2 offset;
  engine::Vector2 size;
  float speed;
  bool penetrable;
  bool rotatable;
  float hitTestDis;
  int32_t hitZoneId;
  int32_t hitEffectId;
  engine::Vector2 hitEffectOffset;
  engine::Vector2 hitEffectSize;
  bool hitEffectIsSingleEffect;
  bool showOnAttackerEnabled;
  int32_t hitSound;
  float hurtInterval;
  int32_t hurtIndex;
};

// Has the fields of SkillTrajectoryAction except penetrable, rotatable and hurtInterval, but isn't
// related to it by inheritance. A cast between the two fails, and a change to a field they have in
// common must be made in both.
struct SkillTraceWeaponAction : AbstructTimelineAction {
  // After speed comes hitTestDis directly, where the trajectory constructor has two bools in
  // between, so an argument list can't be carried over from one to the other unchanged.
  SkillTraceWeaponAction(int32_t type, float startTime, float duration, float fadeIn, float fadeOut,
                         int32_t effectId, engine::Vector2 offset, engine::Vector2 size, float speed,
                         float hitTestDis, int32_t hitZoneId, int32_t hitEffectId,
                         engine::Vector2 hitEffectOffset, engine::Vector2 hitEffectSize,
                         bool hitEffectIsSingleEffect, bool showOnAttackerEnabled, int32_t hitSound,
                         int32_t hurtIndex)
      : AbstructTimelineAction(type, startTime, duration, fadeIn, fadeOut),
        effectId(effectId),
        offset(offset),
        size(size),
        speed(speed),
        hitTestDis(hitTestDis),
        hitZoneId(hitZoneId),
        hitEffectId(hitEffectId),
        hitEffectOffset(hitEffectOffset),
        hitEffectSize(hitEffectSize),
        hitEffectIsSingleEffect(hitEffectIsSingleEffect),
        showOnAttackerEnabled(showOnAttackerEnabled),
        hitSound(hitSound),
        hurtIndex(hurtIndex) {}

  int32_t effectId;
  engine::Vector2 offset;
  engine::Vector2 size;
  float speed;
  float hitTestDis;
  int32_t hitZoneId;
  int32_t hitEffectId;
  engine::Vector2 hitEffectOffset;
  engine::Vector2 hitEffectSize;
  bool hitEffectIsSingleEffect;
  bool showOnAttackerEnabled;
  int32_t hitSound;
  int32_t hurtIndex;
};

struct SkillPlayAnimationAction : AbstructTimelineAction {
  SkillPlayAnimationAction(int32_t type, float startTime, float duration, float fadeIn, float fadeOut,
                           int32_t animation, float speed)
      : AbstructTimelineAction(type, startTime, duration, fadeIn, fadeOut),
        animation(animation),
        speed(speed) {}

  // Keeping the number instead of the enum spares this header the include of the config enums; the
  // source file includes them and casts.
  int32_t animation;  // a SpineAniType value
  float speed;
};

struct SkillPlayAudioAction : AbstructTimelineAction {
  // Four floats in a row follow the audio id, and the compiler can't tell them apart.
  // DefaultAudioPayload passes 1, 1, 0, 1, so the 0 must stay in third place to land in stereoPan.
  SkillPlayAudioAction(int32_t type, float startTime, float duration, float fadeIn, float fadeOut,
                       int32_t audio, float volume, float pitch, float stereoPan, float speed)
      : AbstructTimelineAction(type, startTime, duration, fadeIn, fadeOut),
        audio(audio),
        volume(volume),
        pitch(pitch),
        stereoPan(stereoPan),
        speed(speed) {}

  int32_t audio;  // an audio id of the audio file table
  float volume;
  float pitch;
  float stereoPan;
  float speed;
};

/* DEFAULT PAYLOADS of the skill timeline clips */

/// Type 1, start 0, duration 1, no fades, every own field 0 or false.
std::shared_ptr<SkillAttackAction> DefaultAttackPayload();
/// Type 5, start 0, duration 1, no fades, animation 3 (attack) at speed 1.
std::shared_ptr<SkillPlayAnimationAction> DefaultAnimationPayload();
/// Type 6, start 0, duration 1, no fades, audio 0, volume 1, pitch 1, pan 0, speed 1.
std::shared_ptr<SkillPlayAudioAction> DefaultAudioPayload();

/* OLDER ACTION RECORDS: nothing creates or reads them */

struct AbstractTimeLineAction {
  // A separate root from AbstructTimelineAction, despite the similar name, so these records can't
  // be put into SkillConfig::actions. There is no default constructor: each derived struct has to
  // pass both times on.
  AbstractTimeLineAction(float startTime, float durTime) : startTime(startTime), durTime(durTime) {}
  // The records carry no common kind field, so the dynamic type that this virtual destructor
  // provides is what tells them apart behind a base pointer.
  virtual ~AbstractTimeLineAction() = default;

  float startTime;
  float durTime;
};

struct AddEffectAction : AbstractTimeLineAction {
  // The name is taken by value and moved into the field, so a caller passing a temporary pays for
  // no copy of the text.
  AddEffectAction(float startTime, float durTime, std::string effectName, engine::Vector2 position,
                  float eulerAngles, engine::Vector2 scale)
      : AbstractTimeLineAction(startTime, durTime),
        effectName(std::move(effectName)),
        position(position),
        eulerAngles(eulerAngles),
        scale(scale) {}

  std::string effectName;
  engine::Vector2 position;
  float eulerAngles;
  engine::Vector2 scale;
};

struct CameraRadialBlurAction : AbstractTimeLineAction {
  CameraRadialBlurAction(float startTime, float durTime, float fadeIn, float fadeOut, engine::Vector2 center,
                         float blurRadius, int32_t iteration)
      : AbstractTimeLineAction(startTime, durTime),
        fadeIn(fadeIn),
        fadeOut(fadeOut),
        center(center),
        blurRadius(blurRadius),
        iteration(iteration) {}

  // The fades are fields of this struct because the older base holds only the two times; code
  // working on base pointers can't read them.
  float fadeIn;
  float fadeOut;
  engine::Vector2 center;
  float blurRadius;
  int32_t iteration;
};

struct DoAttackAction : AbstractTimeLineAction {
  // The effect's name, position, angle and size are required even when showHitEffect is false; the
  // flag doesn't clear them, so a reader must test it first.
  DoAttackAction(float startTime, float durTime, int32_t hitzoneIdx, int32_t hitdataIdx, int32_t hitResult,
                 bool showHitEffect, std::string hitEffectName, engine::Vector2 hitEffectPosition,
                 float hitEffectEulerAngle, engine::Vector2 hitEffectSize)
      : AbstractTimeLineAction(startTime, durTime),
        hitzoneIdx(hitzoneIdx),
        hitdataIdx(hitdataIdx),
        hitResult(hitResult),
        showHitEffect(showHitEffect),
        hitEffectName(std::move(hitEffectName)),
        hitEffectPosition(hitEffectPosition),
        hitEffectEulerAngle(hitEffectEulerAngle),
        hitEffectSize(hitEffectSize) {}

  int32_t hitzoneIdx;
  int32_t hitdataIdx;
  int32_t hitResult;
  bool showHitEffect;
  std::string hitEffectName;
  engine::Vector2 hitEffectPosition;
  float hitEffectEulerAngle;
  engine::Vector2 hitEffectSize;
};

struct DoBuffAction : AbstractTimeLineAction {
  DoBuffAction(float startTime, float durTime, int32_t hitzoneIdx, int32_t buffID)
      : AbstractTimeLineAction(startTime, durTime), hitzoneIdx(hitzoneIdx), buffID(buffID) {}

  int32_t hitzoneIdx;
  int32_t buffID;
};

// Takes the same argument types as DoBuffAction, two floats and two integers, yet is a distinct
// type; only the meaning of the last number differs.
struct DoHealAction : AbstractTimeLineAction {
  DoHealAction(float startTime, float durTime, int32_t hitzoneIdx, int32_t healdataIdx)
      : AbstractTimeLineAction(startTime, durTime), hitzoneIdx(hitzoneIdx), healdataIdx(healdataIdx) {}

  int32_t hitzoneIdx;
  int32_t healdataIdx;
};

struct DoLogAction : AbstractTimeLineAction {
  DoLogAction(float startTime, float durTime, std::string logText)
      : AbstractTimeLineAction(startTime, durTime), logText(std::move(logText)) {}

  std::string logText;
};

struct PlayAudioAction : AbstractTimeLineAction {
  PlayAudioAction(float startTime, float durTime, std::string audioName, float fadeIn, float fadeOut)
      : AbstractTimeLineAction(startTime, durTime),
        audioName(std::move(audioName)),
        fadeIn(fadeIn),
        fadeOut(fadeOut) {}

  // Audio is named by text here, whereas SkillPlayAudioAction holds a numeric id, so the two can't
  // be exchanged without a lookup.
  std::string audioName;
  float fadeIn;
  float fadeOut;
};

/// Shake kinds; `Null` is the member the script knows as NULL (a macro name in C++).
enum class ShakeCameraType : int32_t { Null = -1, CameraMatrix = 0, LocalPosition = 1 };

struct ShakeCameraAction : AbstractTimeLineAction {
  /// The kind comes last in the constructor, first in the fields.
  ShakeCameraAction(float startTime, float durTime, int32_t num, engine::Vector3 amount,
                    engine::Vector3 rotationAmount, float distance, float speed, float decay, float type)
      : AbstractTimeLineAction(startTime, durTime),
        type(type),
        num(num),
        amount(amount),
        rotationAmount(rotationAmount),
        distance(distance),
        speed(speed),
        decay(decay) {}

  // The enum values -1, 0 and 1 are exact in a float, so casting back to ShakeCameraType loses
  // nothing. Because the enum is scoped, a caller needs a static_cast to pass one. Members are
  // initialised in declaration order, which is why the initialiser list starts with type although
  // the argument comes last.
  float type;  // a ShakeCameraType value stored as a float
  int32_t num;
  engine::Vector3 amount;
  engine::Vector3 rotationAmount;
  float distance;
  float speed;
  float decay;
};

struct SlowMotionAction : AbstractTimeLineAction {
  /// The time scale comes before the fades in the constructor.
  SlowMotionAction(float startTime, float durTime, float timeScale, float fadeIn, float fadeOut)
      : AbstractTimeLineAction(startTime, durTime), fadeIn(fadeIn), fadeOut(fadeOut), timeScale(timeScale) {}

  // For arguments 0, 2, 0.5, 0.1, 0.2 the record holds startTime 0, durTime 2, timeScale 0.5,
  // fadeIn 0.1 and fadeOut 0.2. All five are floats, so following the field order in a call
  // compiles but puts the fades in the wrong places.
  float fadeIn;
  float fadeOut;
  float timeScale;
};

}  // namespace GameConfig
