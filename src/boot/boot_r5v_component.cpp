/*
 * Registers Boot_R5V as a component under the name its TypeName returns.
 */
#include "src/boot/boot_r5v.h"

ENGINE_REGISTER_COMPONENT(Boot_R5V, "Boot_R5V")
