// The UI toolkit in one include. How a game class plugs in: derive from
// GComponent (GButton for a button item), register it by the item's URL
// with UIObjectFactory::SetPackageItemExtension, and override
// ConstructFromXML, which runs once the children are built.
#pragma once

#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/gloader.h"
#include "engine/ui/gobject.h"
#include "engine/ui/gowrapper.h"
#include "engine/ui/groot.h"
#include "engine/ui/ui_object_factory.h"
#include "engine/ui/uipackage.h"
