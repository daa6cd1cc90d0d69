#pragma once

namespace platform {

// Lets pending window events run when called on the application's main thread; elsewhere it does
// nothing, so a worker's request never runs the window's work.
void ProcessEventsOnMainThread();

}  // namespace platform
