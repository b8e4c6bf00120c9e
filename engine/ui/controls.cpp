/*
 * Holds the state and behaviour of the UI controls, from text formats and buttons to page
 * controllers and transitions. Descriptions are JSON objects laid over the current values, so a
 * missing or wrongly typed scalar keeps what was there. Progress bars and transitions register
 * themselves for ticking when a run starts and then move on by the time steps they are given.
 * Listeners and completion call-backs run synchronously, after the state they may read has been
 * updated.
 */
#include "engine/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/gowrapper.h"
#include "engine/ui/groot.h"
#include "engine/ui/uipackage.h"
#include "engine/ui/ui_private.h"

namespace engine::ui {

namespace {

// The type is tested before get, which would throw on a mismatch. A number written as a string is
// not converted and yields def.
float Num(const nlohmann::json& d, const char* key, float def) {
  auto it = d.find(key);
  return it != d.end() && it->is_number() ? detail::ToFloat(it->get<double>()) : def;
}
double Dbl(const nlohmann::json& d, const char* key, double def) {
  auto it = d.find(key);
  return it != d.end() && it->is_number() ? it->get<double>() : def;
}
bool Bool(const nlohmann::json& d, const char* key, bool def) {
  auto it = d.find(key);
  return it != d.end() && it->is_boolean() ? it->get<bool>() : def;
}
std::string Str(const nlohmann::json& d, const char* key, const std::string& def) {
  auto it = d.find(key);
  return it != d.end() && it->is_string() ? it->get<std::string>() : def;
}
// The match is exact and lower-case, so "Center" leaves the alignment at def.
AlignType Align(const nlohmann::json& d, const char* key, AlignType def) {
  std::string s = Str(d, key, "");
  if (s == "left") return AlignType::Left;
  if (s == "center") return AlignType::Center;
  if (s == "right") return AlignType::Right;
  return def;
}
uint8_t Byte(const nlohmann::json& v) {
  if (!v.is_number()) return 0;
  double d = v.get<double>();
  if (!std::isfinite(d)) return 0;
  // Clamping comes before the cast because converting an out-of-range double is undefined; 300
  // becomes 255 and 200.9 is cut to 200. NaN would pass through clamp, hence the test above.
  return static_cast<uint8_t>(std::clamp(d, 0.0, 255.0));
}

}  // namespace

/* TEXT FORMAT */

void TextFormat::CopyFrom(const TextFormat& o) {
  if (&o != this) *this = o;
}

// A field added to the format has to be compared here too, or formats differing only in it count
// as the same.
bool TextFormat::SameAs(const TextFormat& o) const {
  return size == o.size && font == o.font && color == o.color && lineSpacing == o.lineSpacing &&
         letterSpacing == o.letterSpacing && bold == o.bold && italic == o.italic &&
         underline == o.underline && align == o.align && verticalAlign == o.verticalAlign &&
         multiStops == o.multiStops && CWP_Enabled == o.CWP_Enabled &&
         CWP_MinLetterSpacing == o.CWP_MinLetterSpacing && CWP_StretchEnabled == o.CWP_StretchEnabled &&
         multiLineForceAlignEnabled == o.multiLineForceAlignEnabled &&
         multiLineForceAlign == o.multiLineForceAlign;
}

void TextFormat::SetupFromDescription(const nlohmann::json& d) {
  if (!d.is_object()) return;
  size = detail::ToInt(Dbl(d, "size", size));
  font = Str(d, "font", font);
  // A colour is replaced as a whole, not merged by channel: [1, "x", 0.5] gives 1, 0, 0.5 and
  // alpha 1. Arrays shorter than three leave the old colour.
  if (auto it = d.find("color"); it != d.end() && it->is_array() && it->size() >= 3) {
    auto c = [&](size_t i, float def) {
      return i < it->size() && (*it)[i].is_number() ? detail::ToFloat((*it)[i].get<double>()) : def;
    };
    color = {c(0, 0), c(1, 0), c(2, 0), c(3, 1)};
  }
  lineSpacing = detail::ToInt(Dbl(d, "lineSpacing", lineSpacing));
  letterSpacing = detail::ToInt(Dbl(d, "letterSpacing", letterSpacing));
  bold = Bool(d, "bold", bold);
  italic = Bool(d, "italic", italic);
  underline = Bool(d, "underline", underline);
  align = Align(d, "align", align);
  // An array replaces the earlier stops, so an empty one clears them, while a missing key keeps
  // them. Entries with fewer than three channels are skipped, and alpha defaults to 255.
  if (auto it = d.find("multiStops"); it != d.end() && it->is_array()) {
    multiStops.clear();
    for (auto& s : *it)
      if (s.is_array() && s.size() >= 3)
        multiStops.push_back({Byte(s[0]), Byte(s[1]), Byte(s[2]), s.size() > 3 ? Byte(s[3]) : uint8_t{255}});
  }
  CWP_Enabled = Bool(d, "CWP_Enabled", CWP_Enabled);
  CWP_MinLetterSpacing = Num(d, "CWP_MinLetterSpacing", CWP_MinLetterSpacing);
  CWP_StretchEnabled = Bool(d, "CWP_StretchEnabled", CWP_StretchEnabled);
  multiLineForceAlignEnabled = Bool(d, "multiLineForceAlignEnabled", multiLineForceAlignEnabled);
  multiLineForceAlign = Align(d, "multiLineForceAlign", multiLineForceAlign);
}

/* TEXT FIELDS */

GTextField::GTextField() : format_(std::make_shared<TextFormat>()) {}

void GTextField::SetText(std::string text) {
  text_ = std::move(text);
  ApplyFormat();
}

void GTextField::SetTextFormat(std::shared_ptr<TextFormat> format) {
  // Ignoring null keeps format_ non-null, which ApplyFormat relies on when it dereferences it.
  if (!format) return;
  format_ = std::move(format);
  ApplyFormat();
}

void GTextField::ApplyFormat() {
  // applied_ is a copy, so edits made through the shared format do not show until the text or
  // format is set again. The count rises even when nothing differs.
  applied_.CopyFrom(*format_);
  ++apply_count_;
}

std::string GTextField::appliedFontName() const {
  // The default is looked up at each call, so a later change of UIConfig::defaultFont reaches
  // fields that name no font.
  return applied_.font.empty() ? UIConfig::defaultFont : applied_.font;
}

void GTextField::SetupFromDescription(const nlohmann::json& desc) {
  GObject::SetupFromDescription(desc);
  if (!desc.is_object()) return;
  // This edits the format object in place, so other fields sharing it pick up the change when they
  // next apply it. SetText below then applies it here, even if the description has no text.
  if (auto it = desc.find("format"); it != desc.end()) format_->SetupFromDescription(*it);
  SetText(Str(desc, "text", text_));
}

/* BUTTONS */

GButton::GButton() = default;

void GButton::SetTitle(std::string t) { title_ = std::move(t); }

void GButton::FireClick(bool downEffect) {
  (void)downEffect;
  if (isDisposed() || !enabled_) return;
  auto self = weak_from_this().lock();  // a listener may dispose the button
  PlayClickSound();
  // Counted before the listeners run, so they see a number that includes this click.
  ++click_count_;
  onClick().Call(std::static_pointer_cast<GObject>(self));
}

void GButton::PlayClickSound() {
  const std::string& url = sound_.empty() ? UIConfig::buttonSound : sound_;
  if (url.empty()) return;
  float volume = sound_volume_scale_ * UIConfig::buttonSoundVolumeScale;
  // Written as a negation so that a NaN volume is rejected along with zero and negative ones.
  if (!(volume > 0)) return;
  auto item = UIPackage::GetItemByURL(url);
  if (!item || item->type != PackageItemType::Sound) return;
  auto pkg = item->package();
  if (!pkg) return;
  if (auto clip = pkg->GetSound(item)) GRoot::inst()->PlayOneShotSound(clip, volume);
}

void GButton::SetupFromDescription(const nlohmann::json& desc) {
  GObject::SetupFromDescription(desc);
  if (!desc.is_object()) return;
  title_ = Str(desc, "title", title_);
  // An empty or missing sound keeps the present one, so a description cannot clear it.
  if (auto s = Str(desc, "sound", ""); !s.empty()) sound_ = UIPackage::NormalizeURL(s);
  sound_volume_scale_ = Num(desc, "volume", sound_volume_scale_);
  enabled_ = Bool(desc, "enabled", enabled_);
  selected_ = Bool(desc, "selected", selected_);
}

/* PROGRESS BARS */

void GProgressBar::SetMin(double v) { min_ = v; }
void GProgressBar::SetMax(double v) { max_ = v; }

void GProgressBar::SetValue(double v) {
  // Setting a value directly cancels a running tween, which would otherwise overwrite it at the
  // next tick. The value is not limited to min and max here; percent does that.
  tween_active_ = false;
  value_ = v;
}

void GProgressBar::TweenValue(double value, float duration) {
  if (isDisposed()) return;
  auto self = std::static_pointer_cast<GProgressBar>(weak_from_this().lock());
  // Only a shared bar can be ticked (weakly); any other takes the value at once.
  if (!(duration > 0) || !std::isfinite(duration) || !self) {
    SetValue(value);
    return;
  }
  // Starting from the current value lets a bar be retargeted midway without a jump.
  tween_from_ = value_;
  tween_to_ = value;
  tween_duration_ = duration;
  tween_elapsed_ = 0;
  bool was_active = tween_active_;
  tween_active_ = true;
  // A bar whose tween is still running was registered when that tween began, so it only takes the
  // new target.
  if (!was_active) detail::TickProgress(self);
}

void GProgressBar::AdvanceTween(float dt) {
  if (!tween_active_) return;
  if (std::isfinite(dt) && dt > 0) tween_elapsed_ += dt;
  // TweenValue admits only positive finite durations, so the division is sound. Going from 20 to
  // 60 in 2 seconds, after 0.5 seconds t is 0.25 and the value 30.
  double t = std::min(1.0, static_cast<double>(tween_elapsed_) / tween_duration_);
  if (t >= 1) {
    value_ = tween_to_;
    tween_active_ = false;
  } else {
    value_ = tween_from_ + (tween_to_ - tween_from_) * t;
  }
}

double GProgressBar::percent() const {
  double range = max_ - min_;
  // An empty or reversed range reads as 0 instead of dividing by it. With min 50 and max 150, a
  // value of 75 gives 0.25 and a value of 200 is held at 1.
  if (!(range > 0) || !std::isfinite(range) || !std::isfinite(value_)) return 0;
  return std::clamp((value_ - min_) / range, 0.0, 1.0);
}

std::string GProgressBar::titleText() const {
  switch (title_type_) {
    case ProgressTitleType::Percent:
      return std::to_string(detail::SafeRound(percent() * 100)) + "%";
    case ProgressTitleType::ValueAndMax:
      // Unlike the percentage, these figures are not clamped: a value of 200 with a max of 150
      // reads "200/150".
      return std::to_string(detail::SafeRound(value_)) + "/" + std::to_string(detail::SafeRound(max_));
    case ProgressTitleType::Value:
      return std::to_string(detail::SafeRound(value_));
    case ProgressTitleType::Max:
      return std::to_string(detail::SafeRound(max_));
  }
  return "";
}

void GProgressBar::SetupFromDescription(const nlohmann::json& desc) {
  GObject::SetupFromDescription(desc);
  if (!desc.is_object()) return;
  min_ = Dbl(desc, "min", min_);
  max_ = Dbl(desc, "max", max_);
  // Going through SetValue also ends a running tween, so the described value stays.
  SetValue(Dbl(desc, "value", value_));
  std::string t = Str(desc, "titleType", "");
  if (t == "percent") title_type_ = ProgressTitleType::Percent;
  if (t == "valueAndMax") title_type_ = ProgressTitleType::ValueAndMax;
  if (t == "value") title_type_ = ProgressTitleType::Value;
  if (t == "max") title_type_ = ProgressTitleType::Max;
}

// Clearing the flag makes later AdvanceTween calls return at once.
void GProgressBar::OnDispose() { tween_active_ = false; }

/* GROUPS, GRAPHS, IMAGES */

void GGroup::AddMember(const std::shared_ptr<GObject>& member) {
  if (!member || member.get() == this) return;
  // Adding the same member twice has no effect; expired entries lock to null and so never match.
  for (auto& m : members_)
    if (m.lock() == member) return;
  auto self = std::static_pointer_cast<GGroup>(weak_from_this().lock());
  if (!self) return;  // members hold their group weakly: it must be shared
  members_.push_back(member);
  member->SetGroup(self);
}

std::vector<std::shared_ptr<GObject>> GGroup::members() const {
  std::vector<std::shared_ptr<GObject>> out;
  // Members that no longer exist are left out of the result, but their entries stay in members_.
  for (auto& m : members_)
    if (auto s = m.lock()) out.push_back(s);
  return out;
}

void GGraph::SetNativeObject(std::shared_ptr<GoWrapper> wrapper) {
  // Without this test, setting the same wrapper again would dispose the very object being kept.
  // Passing null just disposes and detaches the old one.
  if (wrapper == native_) return;
  if (native_) native_->Dispose();
  native_ = std::move(wrapper);
}

void GGraph::OnDispose() {
  if (native_) native_->Dispose();
  native_.reset();
}

void GImage::SetupFromDescription(const nlohmann::json& desc) {
  GObject::SetupFromDescription(desc);
  url_ = Str(desc, "url", url_);
}

/* CONTROLLERS */

void Controller::AddPage(std::string page_name, std::string id) {
  pages_.push_back({std::move(page_name), std::move(id)});
  // The first page added becomes the selected one without a change event.
  if (selected_ < 0) selected_ = 0;
}

void Controller::SetSelectedIndex(int index) {
  if (index < 0 || index >= pageCount()) {
    engine::LogError("Controller " + name + ": no page " + std::to_string(index) +
                     " (pages: " + std::to_string(pageCount()) + ")");
    return;
  }
  if (index == selected_) return;
  // Both indices are updated before the event, so listeners can read the old and the new page.
  // Selecting the current page again raises nothing.
  previous_ = selected_;
  selected_ = index;
  on_changed_.Call(nullptr);
}

std::string Controller::selectedPage() const { return GetPageName(selected_); }
std::string Controller::selectedPageId() const { return GetPageId(selected_); }

void Controller::SetSelectedPage(const std::string& page) {
  // Where several pages share a name, the first one added wins.
  for (int i = 0; i < pageCount(); ++i)
    if (pages_[static_cast<size_t>(i)].name == page) {
      SetSelectedIndex(i);
      return;
    }
  engine::LogError("Controller " + name + ": no page \"" + page + "\"");
}

std::string Controller::GetPageName(int index) const {
  // An index outside the pages gives an empty name, which is also what selectedPage returns while
  // there are no pages.
  return index >= 0 && index < pageCount() ? pages_[static_cast<size_t>(index)].name : "";
}

std::string Controller::GetPageId(int index) const {
  return index >= 0 && index < pageCount() ? pages_[static_cast<size_t>(index)].id : "";
}

/* TRANSITIONS */

void Transition::Play(EventCallback0 onComplete) { Play(1, 0, std::move(onComplete)); }

void Transition::Play(int times, float delay, EventCallback0 onComplete) {
  // Playing again replaces the earlier call-back without running it and restarts the clock. A
  // count of 0 means once; a negative count runs until Stop.
  on_complete_ = std::move(onComplete);
  times_ = times == 0 ? 1 : times;
  delay_ = std::isfinite(delay) && delay > 0 ? delay : 0;
  elapsed_ = 0;
  auto self = std::static_pointer_cast<Transition>(weak_from_this().lock());
  if (!self) return;  // ticked weakly: only a shared transition can play
  bool was_playing = playing_;
  playing_ = true;
  if (!was_playing) detail::TickTransition(self);
}

void Transition::Stop(bool setToComplete, bool processCallback) {
  if (!playing_) return;
  playing_ = false;
  auto cb = std::move(on_complete_);
  // A moved-from function has an unspecified state, so it is emptied explicitly. This happens
  // before the call, so a call-back that plays the transition again keeps the one it sets.
  on_complete_ = nullptr;
  // The call-back runs only when both flags are set; otherwise it is dropped. A stopped run does
  // not add to completed_.
  if (setToComplete && processCallback && cb) cb();
}

void Transition::Advance(float dt) {
  if (!playing_) return;
  if (std::isfinite(dt) && dt > 0) elapsed_ += dt;
  if (times_ < 0) return;  // plays until stopped
  // The delay counts once, not per repeat: a delay of 0.5, a duration of 2 and 3 times end at 6.5
  // seconds. An unusable duration counts as 0, leaving just the delay.
  float length =
      delay_ + (duration > 0 && std::isfinite(duration) ? duration : 0) * static_cast<float>(times_);
  if (elapsed_ >= length) Finish(true);
}

void Transition::Finish(bool callback) {
  // Cleared before the call-back so that a Play from inside it counts as a new start and registers
  // for ticking again.
  playing_ = false;
  ++completed_;
  auto cb = std::move(on_complete_);
  on_complete_ = nullptr;
  if (callback && cb) cb();
}

}  // namespace engine::ui
