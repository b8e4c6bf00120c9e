// Functions made for the script: collections it cannot build itself, moves
// and images of scene objects, and a few platform calls. All static; the
// instance has no state.
#pragma once

#include <memory>
#include <string>

#include "engine/assets/asset.h"
#include "engine/core/collections.h"
#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton.h"
#include "engine/tasks/task.h"
#include "engine/ui/gowrapper.h"

class CommonUtilityTSOnly {
 public:
  /// The one instance, made on first use.
  static std::shared_ptr<CommonUtilityTSOnly> Instance();

  static int SortingLayerNameToID(const std::string& layerName);
  /// Loads the texture and, when the image still exists once it arrives,
  /// sets a sprite of the whole texture (pivot at its centre) as the
  /// image's override sprite. A texture that does not load is ignored.
  static engine::Task<void> SetImage(engine::Image* image, std::string imagePath);
  /// A UI wrapper around the object at (0, 0, 0), scale (100, 100), with
  /// stencil support.
  static std::shared_ptr<engine::ui::GoWrapper> CreateTitleWrapper(engine::GameObject* obj);
  static void SetWrapperSupportStencil(engine::ui::GoWrapper* wrapper, bool value);
  static void TransformDoMove(engine::Transform* transform, engine::Vector3 target, float duration);
  static void RectTransformDoMove(engine::RectTransform* transform, engine::Vector2 target, float duration);
  static void AddOnDestroyComponentToGO(engine::GameObject* obj);
  static void CopyToClipboard(const std::string& value);
  static void CopyTextToClipboard(const std::string& text);
  /// Nothing in this build: no file is written, no process started.
  static void ExportText(const std::string& content, const std::string& path, bool showInNotepad);
  static void InvokeCmdForOpenFile(const std::string& path);

  static engine::ListString CreateListString() { return {}; }
  static engine::ListListString CreateListString_2() { return {}; }
  static engine::ListInt CreateListInt() { return {}; }
  static engine::ListListInt CreateListInt_2() { return {}; }
  static engine::DictIntInt CreateDictIntInt() { return {}; }
  static engine::DictIntFloat CreateDictIntFloat() { return {}; }
  static engine::DictIntString CreateDictIntString() { return {}; }
  static engine::DictIntBool CreateDictIntBool() { return {}; }
  static engine::DictStringString CreateDictStringString() { return {}; }

  /// MD5 of the UTF-8 bytes, 32 lower-case hexadecimal digits.
  static std::string MD5Code(const std::string& str);
  static void ManualGC();
  /// 0 none, 1 visible inside the mask, 2 visible outside it; nothing
  /// without a renderer.
  static void SetSpineSkeletonAnimationSpriteMaskInteraction(engine::SkeletonAnimation* skeleton, int value);
  /// GlobalVar.FGUIScale = x and y of the UI root's world scale.
  static void UpdateFGUIScale();
  static void QuitGame();
  static void OpenWeb(const std::string& url, bool inApp);
  /// A sprite of the whole texture with that pivot; none without a texture.
  static std::shared_ptr<engine::Sprite> CreateSprite(std::shared_ptr<engine::Texture2D> texture,
                                                      engine::Vector2 pivot);

  /// Forgets the instance (tests).
  static void ResetInst();
};
