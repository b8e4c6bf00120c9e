// Script bindings of the holder base; concrete holders chain to it with
// Base<AbstractGameObjectHolder>() and bind their own Create and Recycle.
// Holders reach the script as shared pointers: the wrapper owns a share.
// FindTransform and FindComponent are for the holders themselves, and Start
// is called by Init only.
#include "engine/js/bindings.h"
#include "src/holders/abstract_game_object_holder.h"

using GOHolder::AbstractGameObjectHolder;
using H = AbstractGameObjectHolder;

ENGINE_JS_CLASS(AbstractGameObjectHolder, "AbstractGameObjectHolder") {
  c.Base<engine::RefObject>();
  c.Property("GameObject", &H::GameObject);
  c.Property("Transform", &H::Transform);
  c.Property("Recycled", &H::Recycled);
  c.Property("GameObjectInvalid", &H::GameObjectInvalid);
  c.Method("Destroy", [](H& h) { h.Destroy(); });
  c.Method("OnRecycled", [](H& h) { h.OnRecycled(); });
  c.Method("ParsePropertys", [](H& h) { h.ParsePropertys(); });
  c.Method("SetActive", [](H& h, bool value) { h.SetActive(value); });
  c.Method("Init", &H::Init);
  c.Method("SetLayer", &H::SetLayer);
  c.Property("Name", &H::Name, &H::SetName);
  c.Property("Active", &H::Active, [](H& h, bool value) { h.SetActive(value); });
  c.Property("ActiveInHierarchy", &H::ActiveInHierarchy);
  c.Property("Parent", &H::Parent, &H::SetParent);
  c.Property("LocalPosition", &H::LocalPosition, &H::SetLocalPosition);
  c.Property("LocalPosition_V2", &H::LocalPosition_V2, &H::SetLocalPosition_V2);
  c.Property("Position", &H::Position, &H::SetPosition);
  c.Property("Position_V2", &H::Position_V2, &H::SetPosition_V2);
  c.Property("LocalScale", &H::LocalScale, &H::SetLocalScale);
  c.Property("LocalScale_V2", &H::LocalScale_V2, &H::SetLocalScale_V2);
  c.Property("LossyScale", &H::LossyScale);
  c.Property("LossyScale_V2", &H::LossyScale_V2);
  c.Property("LocalEulerAngles", &H::LocalEulerAngles, &H::SetLocalEulerAngles);
  c.Property("EulerAngles", &H::EulerAngles, &H::SetEulerAngles);
}
