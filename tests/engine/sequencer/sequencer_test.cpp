#include "engine/sequencer/sequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::sequencer::Fields;
using engine::sequencer::Sequence;

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

std::string Num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
  return b;
}

// Records every call as "<name>.<call>"; its fields choose a length, an
// answer of isValid and a throwing update.
template <class Base>
class Recording : public Base {
 public:
  float length() const override { return has_length_ ? length_ : Base::length(); }
  bool isValid() const override { return valid_; }
  void Enter() override { Calls().push_back(name_ + ".enter"); }
  void Update(float t, float p) override {
    Calls().push_back(name_ + ".update(" + Num(t) + "," + Num(p) + ")");
    if (throw_update_) throw std::runtime_error("update of " + name_ + " failed");
  }
  void Exit() override { Calls().push_back(name_ + ".exit"); }
  void ReverseEnter() override { Calls().push_back(name_ + ".reverseEnter"); }
  void Reverse() override { Calls().push_back(name_ + ".reverse"); }
  void ReadFields(Fields& f) override {
    f.Read("name", name_);
    f.Read("length", length_);
    has_length_ = length_ != -12345.0f;
    f.Read("valid", valid_);
    f.Read("throwUpdate", throw_update_);
  }
  std::string name_ = "?";
  float length_ = -12345.0f;
  bool has_length_ = false;
  bool valid_ = true;
  bool throw_update_ = false;
};

class RecordingClip : public Recording<engine::sequencer::Clip> {};
class RecordingTrack : public Recording<engine::sequencer::Track> {};
ENGINE_REGISTER_SEQUENCE_CLIP(RecordingClip, "RecordingClip")
ENGINE_REGISTER_SEQUENCE_TRACK(RecordingTrack, "RecordingTrack")

class SequencerTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Calls().clear();
  }
  std::vector<std::string> Take() {
    auto c = Calls();
    Calls().clear();
    return c;
  }
  static std::unique_ptr<Sequence> Load(const nlohmann::json& doc) {
    auto s = Sequence::Load(doc.dump());
    EXPECT_TRUE(s.ok()) << s.status();
    return s.ok() ? std::move(s.value()) : nullptr;
  }
  // Length 3; one track "T" in the director group holding `clips`.
  static nlohmann::json OneTrack(nlohmann::json clips) {
    return {{"length", 3},
            {"director",
             {{"name", "D"},
              {"tracks", {{{"type", "RecordingTrack"}, {"fields", {{"name", "T"}}}, {"clips", clips}}}}}}};
  }
  static nlohmann::json ClipAt1(std::string name, nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json f = {{"name", name}, {"length", 1}};
    f.update(extra);
    return {{"type", "RecordingClip"}, {"start", 1}, {"fields", f}};
  }
};

TEST_F(SequencerTest, ScrubForwardAndBackCallsInOrder) {
  auto seq = Load(OneTrack({ClipAt1("C")}));
  ASSERT_TRUE(seq);
  struct Case {
    float t;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {0, {"T.enter", "T.update(0,0)"}},
      {1, {"T.update(1,0)", "C.enter", "C.update(0,0)"}},
      {1.5, {"T.update(1.5,1)", "C.update(0.5,0)"}},
      {1.5, {"T.update(1.5,1.5)", "C.update(0.5,0.5)"}},
      {2.5, {"T.update(2.5,1.5)", "C.update(1,0.5)", "C.exit"}},
      {1.5, {"T.update(1.5,2.5)", "C.reverseEnter", "C.update(0.5,1)"}},
      {0.5, {"T.update(0.5,1.5)", "C.update(0,0.5)", "C.reverse"}},
      {2.5, {"T.update(2.5,0.5)", "C.enter", "C.update(1,0)", "C.exit"}},
      {0.5, {"T.update(0.5,2.5)", "C.reverseEnter", "C.update(0,1)", "C.reverse"}},
      {-1, {"T.update(0,0.5)", "T.reverse"}},
  };
  for (const auto& c : cases) {
    seq->SetTime(c.t);
    EXPECT_EQ(Take(), c.calls) << "set " << c.t;
  }
  // Past the end the track closes after its clips.
  seq->SetTime(4);
  EXPECT_EQ(Take(), (std::vector<std::string>{"T.enter", "T.update(3,0)", "C.enter", "C.update(1,0)",
                                              "C.exit", "T.exit"}));
}

TEST_F(SequencerTest, UnplayableClipsGetNoCalls) {
  auto seq = Load(OneTrack({ClipAt1("Zero", {{"length", 0}}), ClipAt1("Neg", {{"length", -1}}),
                            ClipAt1("Invalid", {{"valid", false}}), ClipAt1("C")}));
  ASSERT_TRUE(seq);
  // NaN cannot be written in JSON: the kind answers it.
  static_cast<RecordingClip*>(seq->director()->tracks()[0]->clips()[0].get())->length_ =
      std::numeric_limits<float>::quiet_NaN();
  for (float t : {1.5f, 2.5f, 0.5f}) seq->SetTime(t);
  for (const auto& call : Take()) {
    EXPECT_EQ(call.rfind("Zero.", 0), std::string::npos) << call;
    EXPECT_EQ(call.rfind("Neg.", 0), std::string::npos) << call;
    EXPECT_EQ(call.rfind("Invalid.", 0), std::string::npos) << call;
  }
  for (const auto& clip : seq->director()->tracks()[0]->clips()) {
    if (clip.get() != seq->director()->tracks()[0]->clips()[3].get()) {
      EXPECT_FALSE(clip->isOn());
    }
  }
}

TEST_F(SequencerTest, ThrowingUpdateIsLoggedAndTheSetGoesOn) {
  engine::LogCapture log;
  auto seq = Load(OneTrack({ClipAt1("Bad", {{"throwUpdate", true}}), ClipAt1("C")}));
  ASSERT_TRUE(seq);
  seq->SetTime(2.5);
  EXPECT_EQ(Take(), (std::vector<std::string>{"T.enter", "T.update(2.5,0)", "Bad.enter", "Bad.update(1,0)",
                                              "Bad.exit", "C.enter", "C.update(1,0)", "C.exit"}));
  auto ex = log.Texts(engine::LogType::Exception);
  ASSERT_EQ(ex.size(), 1u);
  EXPECT_NE(ex[0].find("update of Bad failed"), std::string::npos);
  EXPECT_FALSE(seq->director()->tracks()[0]->clips()[0]->isOn());
}

TEST_F(SequencerTest, GroupsRunAfterTheDirectorAndResolveActors) {
  auto* hero = engine::GameObject::Create("Hero");
  auto* other = engine::GameObject::Create("Other");
  nlohmann::json track = {{"type", "RecordingTrack"}, {"fields", {{"name", "G"}}}};
  auto doc = OneTrack(nlohmann::json::array());
  doc["groups"] = {{{"name", "g"}, {"actor", "Hero"}, {"tracks", {track}}},
                   {{"name", "none"}, {"actor", "Nobody"}}};
  auto seq = Load(doc);
  ASSERT_TRUE(seq);
  EXPECT_TRUE(seq->director()->isDirector());
  EXPECT_EQ(seq->director()->actor(), nullptr);
  EXPECT_EQ(seq->groups()[0]->actor(), hero);
  EXPECT_EQ(seq->groups()[0]->tracks()[0]->actor(), hero);
  EXPECT_EQ(seq->groups()[1]->actor(), nullptr);
  seq->SetTime(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"T.enter", "T.update(1,0)", "G.enter", "G.update(1,0)"}));
  EXPECT_TRUE(seq->SetActor("g", other));
  EXPECT_EQ(seq->groups()[0]->tracks()[0]->actor(), other);
  EXPECT_FALSE(seq->SetActor("missing", other));
  // A destroyed actor reads none.
  engine::GameObject::Destroy(other);
  EXPECT_EQ(seq->groups()[0]->actor(), nullptr);
}

TEST_F(SequencerTest, BadDocumentsFailWithAReason) {
  struct Case {
    std::string text;
    std::string reason;
  };
  std::string deep(2000, '[');
  const std::vector<Case> cases = {
      {"{", "not JSON"},
      {"[]", "not an object"},
      {deep, "nested deeper"},
      {R"({"length":"3"})", "\"length\""},
      {R"({"groups":{}})", "\"groups\""},
      {R"({"groups":[{"actor":3}]})", "\"actor\""},
      {R"({"groups":[{"tracks":[{"type":"NoSuchTrack"}]}]})", "unknown kind \"NoSuchTrack\""},
      {R"({"groups":[{"tracks":[{"type":"RecordingTrack","clips":[{"type":"NoSuchClip"}]}]}]})",
       "unknown kind \"NoSuchClip\""},
      {R"({"groups":[{"tracks":[{"type":"RecordingTrack","clips":[{"type":"RecordingClip","start":"1"}]}]}]})",
       "\"start\""},
      {R"({"groups":[{"tracks":[{"type":"RecordingTrack","fields":{"valid":1}}]}]})", "field \"valid\""},
      {R"({"groups":[{"tracks":[{"type":"RecordingTrack","clips":[{"type":"RecordingClip","fields":{"length":[1]}}]}]}]})",
       "field \"length\""},
  };
  for (const auto& c : cases) {
    auto s = Sequence::Load(c.text);
    ASSERT_FALSE(s.ok()) << c.text.substr(0, 80);
    EXPECT_NE(s.status().message().find(c.reason), std::string::npos) << s.status();
  }
}

TEST_F(SequencerTest, FieldsReadVectorsAndMixerGroups) {
  nlohmann::json f = {{"v", {1, 2, 3}}, {"c", {0.5, 0.25, 1, 1}}, {"m", "SFX"}, {"none", ""}};
  Fields fields(&f, "x");
  engine::Vector3 v;
  engine::Color c;
  std::shared_ptr<const engine::AudioMixerGroup> m, none = std::make_shared<engine::AudioMixerGroup>("old"),
                                                    missing;
  fields.Read("v", v);
  fields.Read("c", c);
  fields.Read("m", m);
  fields.Read("none", none);
  fields.Read("missing", missing);
  EXPECT_TRUE(fields.error().empty()) << fields.error();
  EXPECT_EQ(v.z, 3.0f);
  EXPECT_EQ(c.g, 0.25f);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->name(), "SFX");
  EXPECT_FALSE(none);
  EXPECT_FALSE(missing);
}

TEST_F(SequencerTest, SamplerOwnsItsSourcesAndSamplesWithoutPlaying) {
  auto clip = std::make_shared<engine::AudioClip>(1, 10, 20, std::make_shared<const std::string>());  // 2 s
  auto seq = Load(OneTrack(nlohmann::json::array()));
  ASSERT_TRUE(seq);
  auto& sampler = seq->sampler();
  int a = 0, b = 0;
  auto* sa = sampler.Take(&a);
  ASSERT_TRUE(sa);
  EXPECT_EQ(sampler.Take(&a), sa);
  EXPECT_EQ(sa->gameObject()->parent(), nullptr);
  auto* sb = sampler.Take(&b);
  EXPECT_NE(sb, sa);

  engine::sequencer::SampleSettings settings;
  settings.volume = 0.4f;
  sampler.Sample(sa, clip, 5.0f, 1.0f, settings);
  EXPECT_EQ(sa->clip(), clip);
  EXPECT_FLOAT_EQ(sa->volume(), 0.4f);
  EXPECT_FLOAT_EQ(sa->time(), 2.0f);
  EXPECT_FALSE(sa->isPlaying());
  ASSERT_TRUE(sampler.lastSample());
  EXPECT_FLOAT_EQ(sampler.lastSample()->time, 2.0f);
  EXPECT_FLOAT_EQ(sampler.lastSample()->settings.volume, 0.4f);
  // Without a clip or a source nothing is sampled.
  sampler.Sample(sb, nullptr, 1.0f, 0.0f, settings);
  sampler.Sample(nullptr, clip, 1.0f, 0.0f, settings);
  EXPECT_EQ(sb->clip(), nullptr);
  EXPECT_EQ(sampler.lastSample()->source.Get(), sa);

  // A source destroyed by someone else is made again.
  engine::GameObject::Destroy(sb->gameObject());
  auto* sb2 = sampler.Take(&b);
  ASSERT_TRUE(sb2);
  EXPECT_EQ(sampler.sourceCount(), 2u);
  auto hb = engine::Handle<engine::AudioSource>(sb2);
  sampler.Release(&b);
  EXPECT_FALSE(hb);
  EXPECT_EQ(sampler.sourceCount(), 1u);
  // The rest die with the director.
  auto ha = engine::Handle<engine::AudioSource>(sa);
  seq.reset();
  EXPECT_FALSE(ha);
}

}  // namespace
