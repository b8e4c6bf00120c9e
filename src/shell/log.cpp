/*
 * Turns each message into text and passes it to the engine log at the same level.
 */
#include "src/shell/log.h"

#include "engine/core/log.h"

void Log::LogInfo(const engine::Object& message) { engine::LogInfo(message.ToString()); }
void Log::LogWarning(const engine::Object& message) { engine::LogWarning(message.ToString()); }
void Log::LogError(const engine::Object& message) { engine::LogError(message.ToString()); }
