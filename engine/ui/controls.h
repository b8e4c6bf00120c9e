// The toolkit's controls: text fields and their text format, buttons,
// progress bars, groups, graphs and images, and a component's controllers
// and transitions. All of them keep state only (nothing is drawn).
//
// A game class for a button item derives from GButton (for any other
// component item from GComponent), registers it by the item's URL with
// UIObjectFactory::SetPackageItemExtension and overrides ConstructFromXML
// (see engine/ui/gobject.h).
//
// Timed things (a progress bar's value tween, a playing transition) are
// advanced by the frame loop's Update phase with the scaled frame time;
// they hold their objects weakly, so a disposed object simply stops.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/font.h"
#include "engine/core/mathf.h"
#include "engine/ui/gobject.h"

namespace engine::ui {

class GoWrapper;

/* TEXT */

enum class AlignType : int { Left = 0, Center = 1, Right = 2 };
enum class VertAlignType : int { Top = 0, Middle = 1, Bottom = 2 };

/// An 8-bit RGBA colour.
struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Color32&, const Color32&) = default;
};

/// How a text field shows its text. A field hands out its format by
/// reference; changes take effect when the field's text (or format) is set
/// next, as the toolkit applies the format then.
class TextFormat : public RefObject {
 public:
  int size = 12;
  std::string font;  // "" means UIConfig::defaultFont
  engine::Color color{0, 0, 0, 1};
  int lineSpacing = 3;
  int letterSpacing = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  AlignType align = AlignType::Left;
  VertAlignType verticalAlign = VertAlignType::Top;

  // The client's own options: a multi-stop colour gradient, the
  // character-width policy (letter spacing squeezed down to a minimum,
  // else the text stretched), and a forced alignment of multi-line text.
  std::vector<Color32> multiStops;
  bool CWP_Enabled = false;
  float CWP_MinLetterSpacing = 0;
  bool CWP_StretchEnabled = false;
  bool multiLineForceAlignEnabled = false;
  AlignType multiLineForceAlign = AlignType::Left;

  /// A copy with its own identity.
  std::shared_ptr<TextFormat> Clone() const { return std::make_shared<TextFormat>(*this); }
  void CopyFrom(const TextFormat& o);
  /// Equal options (identity aside).
  bool SameAs(const TextFormat& o) const;
  /// Reads the keys of a "format" object of a package description.
  void SetupFromDescription(const nlohmann::json& desc);
};

class GTextField : public GObject {
 public:
  GTextField();
  const std::string& text() const { return text_; }
  /// Sets the text and applies the current text format.
  virtual void SetText(std::string text);
  /// The format, by reference: edit it, then set the text again.
  const std::shared_ptr<TextFormat>& textFormat() const { return format_; }
  /// Takes `format` (by reference) and applies it at once; null is ignored.
  void SetTextFormat(std::shared_ptr<TextFormat> format);
  /// The options in effect since the text or format was last set.
  const TextFormat& appliedFormat() const { return applied_; }
  /// The font in effect: the applied format's, else UIConfig::defaultFont.
  std::string appliedFontName() const;
  /// Times the format was applied (tests).
  int applyCount() const { return apply_count_; }
  void SetupFromDescription(const nlohmann::json& desc) override;

 private:
  void ApplyFormat();
  std::string text_;
  std::shared_ptr<TextFormat> format_;
  TextFormat applied_;
  int apply_count_ = 0;
};

/// A text field whose text may hold markup (kept as given).
class GRichTextField : public GTextField {};

/* BUTTONS */

class GButton : public GComponent {
 public:
  GButton();
  const std::string& title() const { return title_; }
  void SetTitle(std::string t);
  /// "ui://" URL of the click sound item ("" uses UIConfig::buttonSound).
  const std::string& sound() const { return sound_; }
  void SetSound(std::string url) { sound_ = std::move(url); }
  float soundVolumeScale() const { return sound_volume_scale_; }
  void SetSoundVolumeScale(float v) { sound_volume_scale_ = v; }
  /// Whether the button is down (a toggle's state).
  bool selected() const { return selected_; }
  void SetSelected(bool s) { selected_ = s; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool e) { enabled_ = e; }
  /// A user's click: plays the click sound, then runs the click listeners.
  /// A disabled or disposed button does nothing. (The runner and tests
  /// click with this.)
  void FireClick(bool downEffect = true);
  /// Number of clicks that went through (tests).
  int clickCount() const { return click_count_; }
  void SetupFromDescription(const nlohmann::json& desc) override;

 private:
  void PlayClickSound();
  std::string title_;
  std::string sound_;
  float sound_volume_scale_ = 1;
  bool selected_ = false;
  bool enabled_ = true;
  int click_count_ = 0;
};

/* PROGRESS BARS */

enum class ProgressTitleType : int { Percent = 0, ValueAndMax = 1, Value = 2, Max = 3 };

class GProgressBar : public GComponent {
 public:
  double min() const { return min_; }
  void SetMin(double v);
  double max() const { return max_; }
  void SetMax(double v);
  /// The value shown (while a tween runs, the value reached so far).
  double value() const { return value_; }
  /// Sets the value at once; a running tween stops.
  void SetValue(double v);
  /// Tweens from the value reached so far to `value` in `duration` seconds
  /// (linear, scaled game time); a tween already running is replaced. A
  /// duration of 0 or less sets the value at once.
  void TweenValue(double value, float duration);
  bool isTweening() const { return tween_active_; }
  /// The tween's end value (the value when none runs).
  double tweenTarget() const { return tween_active_ ? tween_to_ : value_; }
  /// (value - min) / (max - min) clamped to 0..1; 0 when the range is empty
  /// or not a number (never divided by zero).
  double percent() const;
  ProgressTitleType titleType() const { return title_type_; }
  void SetTitleType(ProgressTitleType t) { title_type_ = t; }
  /// The bar's title text for its title type ("50%", "1/2", ...).
  std::string titleText() const;
  void SetupFromDescription(const nlohmann::json& desc) override;
  /// Advances the running tween by `dt` seconds (the frame loop calls it).
  void AdvanceTween(float dt);

 protected:
  void OnDispose() override;

 private:
  double min_ = 0, max_ = 100, value_ = 0;
  ProgressTitleType title_type_ = ProgressTitleType::Percent;
  bool tween_active_ = false;
  double tween_from_ = 0, tween_to_ = 0;
  float tween_duration_ = 0, tween_elapsed_ = 0;
};

/* GROUPS, GRAPHS, IMAGES */

/// Members by name; hiding the group hides them (internalVisible).
class GGroup : public GObject {
 public:
  void AddMember(const std::shared_ptr<GObject>& member);
  std::vector<std::shared_ptr<GObject>> members() const;
  int numMembers() const { return static_cast<int>(members_.size()); }

 private:
  std::vector<std::weak_ptr<GObject>> members_;
};

/// A shape; its native object may be a wrapped scene object.
class GGraph : public GObject {
 public:
  /// Shows `wrapper` in the graph's place; the previous one is disposed.
  /// Null clears it.
  void SetNativeObject(std::shared_ptr<GoWrapper> wrapper);
  const std::shared_ptr<GoWrapper>& nativeObject() const { return native_; }

 protected:
  void OnDispose() override;

 private:
  std::shared_ptr<GoWrapper> native_;
};

class GImage : public GObject {
 public:
  const std::string& url() const { return url_; }
  void SetupFromDescription(const nlohmann::json& desc) override;

 private:
  std::string url_;
};

/* CONTROLLERS */

/// A component's switch between pages (by index, name or id).
class Controller : public RefObject {
 public:
  std::string name;
  int pageCount() const { return static_cast<int>(pages_.size()); }
  void AddPage(std::string name, std::string id = "");
  /// -1 while the controller has no page.
  int selectedIndex() const { return selected_; }
  /// Selects page `index`; an index outside the pages is logged and ignored.
  void SetSelectedIndex(int index);
  /// The selected page's name, or "" without one.
  std::string selectedPage() const;
  /// Selects the page of that name; an unknown name is logged and ignored.
  void SetSelectedPage(const std::string& page);
  std::string selectedPageId() const;
  int previousIndex() const { return previous_; }
  std::string GetPageName(int index) const;
  std::string GetPageId(int index) const;
  /// Fired after the selection changed.
  EventListener& onChanged() { return on_changed_; }
  std::string ToString() const override { return name; }

 private:
  struct Page {
    std::string name, id;
  };
  std::vector<Page> pages_;
  int selected_ = -1;
  int previous_ = -1;
  EventListener on_changed_{"onChanged"};
};

/* TRANSITIONS */

/// A timed animation of a component. Only its timing is kept: Play starts
/// it, the frame loop advances it, and at its end the completion call-back
/// runs once.
class Transition : public RefObject {
 public:
  std::string name;
  /// Length of one play in seconds (from the package).
  float duration = 0;
  void Play(EventCallback0 onComplete = nullptr);
  /// Plays `times` times (-1: until stopped) after `delay` seconds.
  void Play(int times, float delay, EventCallback0 onComplete = nullptr);
  /// Stops; with setToComplete and processCallback the completion call-back runs.
  void Stop(bool setToComplete = true, bool processCallback = false);
  bool playing() const { return playing_; }
  /// Seconds played since Play (delay included).
  float elapsed() const { return elapsed_; }
  /// Number of completed plays since the transition was made (tests).
  int completedCount() const { return completed_; }
  /// Advances a playing transition by `dt` seconds (the frame loop calls it).
  void Advance(float dt);
  std::string ToString() const override { return name; }

 private:
  void Finish(bool callback);
  EventCallback0 on_complete_;
  float elapsed_ = 0, delay_ = 0;
  int times_ = 1;
  int completed_ = 0;
  bool playing_ = false;
};

}  // namespace engine::ui
