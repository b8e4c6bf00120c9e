// Dirty texts wait in one queue of handles, drained by a late-phase hook of
// the frame loop (installed with the first text that needs it, kept across
// resets like every phase hook). A text leaves the queue when drained; an
// inactive dirty text stays dirty and re-enters it when it is enabled. The
// queue keeps its storage, so a frame of rebuilds allocates nothing.
#include "engine/render/text.h"

#include <algorithm>

#include "engine/core/application.h"

namespace engine {

namespace {

struct TextQueue {
  std::vector<Handle<Text>> dirty;
  std::vector<Handle<Text>> draining;
  bool hooked = false;
};

TextQueue& Q() {
  static TextQueue q;
  return q;
}

void EnsureHooked() {
  TextQueue& q = Q();
  if (q.hooked) return;
  q.hooked = true;
  Application::Get().AddPhaseHook(FramePhase::LateUpdate, [] { Text::RebuildDirtyTexts(); });
  Application::AddResetHook([] {
    Q().dirty.clear();
    Q().draining.clear();
  });
}

// The next code point of UTF-8 `s` from `i` (advanced); U+FFFD for each
// byte that starts no valid sequence.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 <= 0xDF ? 2 : 0;
  if (len == 0 || b0 > 0xF4 || i + static_cast<size_t>(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = b0 & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (int k = 1; k < len; ++k) {
    uint8_t b = byte(i + static_cast<size_t>(k));
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<size_t>(len);
  return cp;
}

Vector4 Uv(float x, float y) { return {x, y, 0, 0}; }

}  // namespace

void Text::Deserialize(const nlohmann::json& fields) {
  fields_ = fields;
  if (auto it = fields.find("text"); it != fields.end() && it->is_string()) SetText(it->get<std::string>());
  if (auto it = fields.find("fontSize"); it != fields.end() && it->is_number_integer())
    SetFontSize(it->get<int>());
  if (auto it = fields.find("color"); it != fields.end() && it->is_array() && it->size() == 4) {
    float c[4];
    for (size_t k = 0; k < 4; ++k) c[k] = (*it)[k].is_number() ? (*it)[k].get<float>() : 0.0f;
    SetColor({c[0], c[1], c[2], c[3]});
  }
}

nlohmann::json Text::Serialize() const {
  nlohmann::json j = fields_;
  j["text"] = text_;
  j["fontSize"] = font_size_;
  j["color"] = {color_.r, color_.g, color_.b, color_.a};
  return j;
}

void Text::SetText(std::string_view t) {
  if (t == text_) return;
  text_.assign(t.data(), t.size());
  SetVerticesDirty();
}

void Text::SetFontSize(int size) {
  if (size == font_size_) return;
  font_size_ = size;
  SetVerticesDirty();
}

void Text::SetColor(Color c) {
  if (c == color_) return;
  color_ = c;
  SetVerticesDirty();
}

float Text::Advance(uint32_t codePoint, int fontSize) {
  float size = static_cast<float>(fontSize);
  return codePoint < 0x1100 ? 0.5f * size : size;
}

float Text::preferredWidth() const {
  float widest = 0, pen = 0;
  for (size_t i = 0; i < text_.size();) {
    uint32_t cp = NextCodePoint(text_, i);
    if (cp == '\n') {
      widest = std::max(widest, pen);
      pen = 0;
      continue;
    }
    pen += Advance(cp, font_size_);
  }
  return std::max(widest, pen);
}

void Text::SetVerticesDirty() {
  dirty_ = true;
  Enqueue();
}

void Text::Enqueue() {
  // Not on an object yet (fields read before it is attached): OnEnable queues it.
  if (queued_ || !gameObject()) return;
  EnsureHooked();
  queued_ = true;
  Q().dirty.emplace_back(this);
}

void Text::OnEnable() {
  if (dirty_) Enqueue();
}

const std::vector<UIVertex>& Text::vertices() {
  if (dirty_) Rebuild();
  return builder_.vertices();
}

void Text::Rebuild() {
  dirty_ = false;
  ++rebuild_count_;
  builder_.Clear();
  const float size = static_cast<float>(font_size_);
  const Color32 color = ToColor32(color_);
  float pen = 0;
  int line = 0;
  UIVertex quad[4];
  for (size_t i = 0; i < text_.size();) {
    uint32_t cp = NextCodePoint(text_, i);
    if (cp == '\n') {
      pen = 0;
      ++line;
      continue;
    }
    float advance = Advance(cp, font_size_);
    float x0 = pen, x1 = pen + advance;
    float top = -static_cast<float>(line) * size, bottom = -static_cast<float>(line + 1) * size;
    quad[0] = UIVertex{};
    quad[0].position = {x0, top, 0};
    quad[0].uv0 = Uv(0, 1);
    quad[1] = UIVertex{};
    quad[1].position = {x1, top, 0};
    quad[1].uv0 = Uv(1, 1);
    quad[2] = UIVertex{};
    quad[2].position = {x1, bottom, 0};
    quad[2].uv0 = Uv(1, 0);
    quad[3] = UIVertex{};
    quad[3].position = {x0, bottom, 0};
    quad[3].uv0 = Uv(0, 0);
    for (UIVertex& v : quad) v.color = color;
    builder_.AddUIVertexQuad(quad);
    pen = x1;
  }
  // Modifiers in component order; the list is read by index each step, as
  // a modifier may add or remove components.
  GameObject* go = gameObject();
  if (!go) return;
  const auto& components = go->components();
  for (size_t k = 0; k < components.size(); ++k) {
    Component* c = components[k].get();
    auto* modifier = dynamic_cast<IMeshModifier*>(c);
    if (!modifier) continue;
    auto* b = dynamic_cast<Behaviour*>(c);
    if (b && !b->enabled()) continue;
    modifier->ModifyMesh(builder_);
  }
}

void Text::RebuildDirtyTexts() {
  TextQueue& q = Q();
  // Rebuilds may dirty other texts: those join the next frame's queue.
  q.draining.swap(q.dirty);
  for (Handle<Text>& h : q.draining) {
    Text* t = h.Get();
    if (!t) continue;
    t->queued_ = false;
    if (t->dirty_ && t->isActiveAndEnabled()) t->Rebuild();
  }
  q.draining.clear();
}

void BaseMeshEffect::OnEnable() {
  if (Text* g = graphic()) g->SetVerticesDirty();
}

void BaseMeshEffect::OnDisable() {
  if (Text* g = graphic()) g->SetVerticesDirty();
}

}  // namespace engine
