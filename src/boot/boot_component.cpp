/*
 * Registers Boot as a component under the name its TypeName returns.
 */
#include "src/boot/boot.h"

ENGINE_REGISTER_COMPONENT(Boot, "Boot")
