// Main-thread dispatcher: other threads post work that the frame loop runs at
// the start of the next frame, in posting order.
#pragma once

#include <functional>

namespace engine {

/// Marks the calling thread as the main thread (the Application does this).
void SetMainThread();
bool IsMainThread();

/// Queues `fn` for the main thread; safe from any thread.
void PostToMainThread(std::function<void()> fn);

/// Runs everything posted so far (main thread). Answers how many ran.
int RunPostedWork();

}  // namespace engine
