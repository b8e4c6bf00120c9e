#include "engine/media/render_texture.h"

#include <algorithm>

#include "engine/core/live_counters.h"

namespace engine {

namespace {
size_t g_created = 0;  // main thread only
}  // namespace

ENGINE_LIVE_COUNTER("render textures", [] { return g_created; });

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), depth_(depth), format_(format) {}

RenderTexture::~RenderTexture() { Release(); }

bool RenderTexture::Create() {
  if (destroyed_) return false;
  if (!created_) {
    created_ = true;
    ++g_created;
  }
  return true;
}

void RenderTexture::Release() {
  if (!created_) return;
  created_ = false;
  --g_created;
}

void RenderTexture::Destroy() {
  Release();
  destroyed_ = true;
}

size_t RenderTexture::CreatedCount() { return g_created; }

}  // namespace engine
