// Script bindings of CommonUtilityTSOnly: every function, static, and the
// lazily made instance. The collections cross as copies (arrays and plain
// objects) that the script fills and hands back.
#include "engine/js/bindings.h"
#include "src/utility/common_utility_ts_only.h"

using C = CommonUtilityTSOnly;

// Each entry pairs a name the script uses with a member function, so renaming a C++ function
// leaves the script name as it is, while changing a string here breaks the scripts that call it.
// ResetInst has no entry.
ENGINE_JS_CLASS(CommonUtilityTSOnly, "CommonUtilityTSOnly") {
  // An object built by the script is as good as the shared one, because the class holds no state.
  c.Constructor<>();
  // Goes through a callable instead of a stored pointer, so a read after ResetInst can reach the
  // new instance.
  c.StaticProperty("Instance", [] { return C::Instance(); });
  c.StaticMethod("SortingLayerNameToID", &C::SortingLayerNameToID);
  c.StaticMethod("SetImage", &C::SetImage);
  c.StaticMethod("CreateTitleWrapper", &C::CreateTitleWrapper);
  c.StaticMethod("SetWrapperSupportStencil", &C::SetWrapperSupportStencil);
  c.StaticMethod("TransformDoMove", &C::TransformDoMove);
  c.StaticMethod("RectTransformDoMove", &C::RectTransformDoMove);
  c.StaticMethod("AddOnDestroyComponentToGO", &C::AddOnDestroyComponentToGO);
  c.StaticMethod("CopyToClipboard", &C::CopyToClipboard);
  c.StaticMethod("CopyTextToClipboard", &C::CopyTextToClipboard);
  // This entry and the next stay bound although their bodies do nothing, so scripts that call them
  // still find a function.
  c.StaticMethod("ExportText", &C::ExportText);
  c.StaticMethod("InvokeCmdForOpenFile", &C::InvokeCmdForOpenFile);
  c.StaticMethod("CreateListString", &C::CreateListString);
  // The _2 names make lists of lists.
  c.StaticMethod("CreateListString_2", &C::CreateListString_2);
  c.StaticMethod("CreateListInt", &C::CreateListInt);
  c.StaticMethod("CreateListInt_2", &C::CreateListInt_2);
  c.StaticMethod("CreateDictIntInt", &C::CreateDictIntInt);
  c.StaticMethod("CreateDictIntFloat", &C::CreateDictIntFloat);
  c.StaticMethod("CreateDictIntString", &C::CreateDictIntString);
  c.StaticMethod("CreateDictIntBool", &C::CreateDictIntBool);
  c.StaticMethod("CreateDictStringString", &C::CreateDictStringString);
  c.StaticMethod("MD5Code", &C::MD5Code);
  c.StaticMethod("ManualGC", &C::ManualGC);
  c.StaticMethod("SetSpineSkeletonAnimationSpriteMaskInteraction",
                 &C::SetSpineSkeletonAnimationSpriteMaskInteraction);
  c.StaticMethod("UpdateFGUIScale", &C::UpdateFGUIScale);
  c.StaticMethod("QuitGame", &C::QuitGame);
  c.StaticMethod("OpenWeb", &C::OpenWeb);
  c.StaticMethod("CreateSprite", &C::CreateSprite);
}
