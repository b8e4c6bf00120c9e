// Document name of the UI text.
#include "engine/render/text.h"

using engine::Text;

ENGINE_REGISTER_COMPONENT(Text, "Text")
