// Document name of the raycast filter that object templates carry.
#include "src/battle/fight/fight_input_mgr.h"

ENGINE_REGISTER_COMPONENT(PenetrateCom, "PenetrateCom")
