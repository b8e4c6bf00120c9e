// The UI root, the stage camera, fonts and the toolkit's global options.
//
// GRoot::inst() is made on first use. It has a scene object of its own,
// "GRoot" (kept across scene loads; made again if something destroyed
// it), whose scale is the content scale factor: a design size scaled to
// the screen with a screen match mode. The root's width and height are the
// screen's size in design units. Objects with relations to the root follow
// when its size changes (a new screen size or scale).
//
// Nothing is drawn or heard: the screen size is set by the host (or a
// test), and a played click sound is recorded on the root.
//
// How a game class plugs in: see engine/ui/uipackage.h (item classes by
// URL, the ConstructFromXML hook).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/assets/asset.h"
#include "engine/core/font.h"
#include "engine/core/scene.h"
#include "engine/ui/gobject.h"

namespace engine::ui {

class GButton;

enum class ScreenMatchMode : int { MatchWidthOrHeight = 0, MatchWidth = 1, MatchHeight = 2 };

class GRoot : public GComponent {
 public:
  /// The root, made on first use.
  static std::shared_ptr<GRoot> inst();
  /// Whether the root exists (without making it).
  static bool exists();

  /* SCREEN AND SCALE */

  /// The screen in pixels (default 1080 x 1920). Non-finite or non-positive
  /// sizes are ignored.
  static void SetScreenSize(int width, int height);
  static int screenWidth();
  static int screenHeight();
  /// Scales the design size (designWidth x designHeight) to the screen:
  /// MatchWidthOrHeight takes the smaller of the two ratios (the whole
  /// design fits), MatchWidth the width's, MatchHeight the height's. A
  /// non-positive design size sets the factor 1.
  void SetContentScaleFactor(int designWidth, int designHeight,
                             ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight);
  /// Sets the factor itself (a non-finite or non-positive one is taken as 1).
  void SetContentScaleFactor(float factor);
  float contentScaleFactor() const { return scale_factor_; }
  /// The root's scene object (made again when it was destroyed).
  engine::GameObject* gameObject();
  /// x and y of the world scale of the root's scene object.
  engine::Vector2 worldScale();

  /// The first button named `name` below the root that is shown to the
  /// user (depth first, in display order), or null. The runner clicks
  /// buttons it is told to with this.
  std::shared_ptr<GButton> FindShownButton(const std::string& name) const;

  /* SOUND */

  /// Records a played sound (nothing is heard): the clip and its volume.
  void PlayOneShotSound(const std::shared_ptr<engine::AudioClip>& clip, float volumeScale = 1);
  const std::shared_ptr<engine::AudioClip>& lastSound() const { return last_sound_; }
  float lastSoundVolume() const { return last_sound_volume_; }
  int soundsPlayed() const { return sounds_played_; }

  /// Makes the root anew (tests; Application::Reset does it).
  static void ResetInst();

 private:
  void ApplyScreen();
  engine::Handle<engine::GameObject> go_;
  float scale_factor_ = 1;
  int design_width_ = 0, design_height_ = 0;
  ScreenMatchMode match_mode_ = ScreenMatchMode::MatchWidthOrHeight;
  std::shared_ptr<engine::AudioClip> last_sound_;
  float last_sound_volume_ = 0;
  int sounds_played_ = 0;
};

/// The camera the UI is seen through: a scene object "Stage Camera", made
/// on first use and kept across scene loads (again when destroyed). Canvas
/// objects that show in the UI name it as their camera.
class StageCamera {
 public:
  static engine::GameObject* main();
  static constexpr const char* kName = "Stage Camera";
};

/* FONTS */

class BaseFont : public RefObject {
 public:
  std::string name;
};

/// A font rendered from an engine font (any size).
class DynamicFont : public BaseFont {
 public:
  DynamicFont(std::string name, engine::Font font) : nativeFont(std::move(font)) {
    this->name = std::move(name);
  }
  engine::Font nativeFont;
};

class FontManager {
 public:
  /// Registers `font` under its name (and `alias` when given); a later one
  /// under the same name replaces the earlier.
  static void RegisterFont(std::shared_ptr<BaseFont> font, const std::string& alias = "");
  static void UnregisterFont(const std::shared_ptr<BaseFont>& font);
  /// The font of that name, or null.
  static std::shared_ptr<BaseFont> GetFont(const std::string& name);
  static void Clear();
};

/// The toolkit's global options.
struct UIConfig {
  /// Font of text fields whose format names none.
  static std::string defaultFont;
  /// "ui://" URL of the click sound of buttons that name none ("" none).
  static std::string buttonSound;
  static float buttonSoundVolumeScale;
  /// Back to the defaults (tests; Application::Reset does it).
  static void Reset();
};

}  // namespace engine::ui
