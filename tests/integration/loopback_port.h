#pragma once

namespace integration {

// A port on 127.0.0.1 that nothing listened on a moment ago.
int FreeLoopbackPort();

}  // namespace integration
