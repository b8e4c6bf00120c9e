// Render textures: a target the video player draws into. There are no
// pixels (nothing is rendered); a texture keeps its description and whether
// its surface is created, so users see sizes and life-cycle.
#pragma once

#include <cstddef>

#include "engine/assets/asset.h"

namespace engine {

enum class RenderTextureFormat : int {
  ARGB32 = 0,
  Depth = 1,
  ARGBHalf = 2,
  RGB565 = 4,
  ARGB4444 = 5,
  Default = 7
};
enum class FilterMode : int { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode : int { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

class RenderTexture : public Asset {
 public:
  static constexpr const char* kTypeName = "RenderTexture";
  /// Sizes below 1 are raised to 1; depth is the depth buffer's bits (0, 16, 24 or 32).
  RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::Default);
  ~RenderTexture() override;
  const char* TypeName() const override { return kTypeName; }

  int width() const { return width_; }
  int height() const { return height_; }
  int depth() const { return depth_; }
  RenderTextureFormat format() const { return format_; }
  bool useMipMap() const { return use_mip_map_; }
  void SetUseMipMap(bool on) { use_mip_map_ = on; }
  FilterMode filterMode() const { return filter_mode_; }
  void SetFilterMode(FilterMode m) { filter_mode_ = m; }
  TextureWrapMode wrapMode() const { return wrap_mode_; }
  void SetWrapMode(TextureWrapMode m) { wrap_mode_ = m; }

  /// Creates the surface; false once destroyed.
  bool Create();
  bool IsCreated() const { return created_; }
  /// Lets go of the surface; the description stays and Create works again.
  void Release();
  /// Releases and makes the texture unusable.
  void Destroy();
  bool destroyed() const { return destroyed_; }

  /// Surfaces created and not released (tests check none is left).
  static size_t CreatedCount();

 private:
  int width_, height_, depth_;
  RenderTextureFormat format_;
  bool use_mip_map_ = false;
  FilterMode filter_mode_ = FilterMode::Bilinear;
  TextureWrapMode wrap_mode_ = TextureWrapMode::Repeat;
  bool created_ = false;
  bool destroyed_ = false;
};

}  // namespace engine
