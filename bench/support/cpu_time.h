#pragma once

namespace bench {

// User and system CPU seconds of this process (RUSAGE_SELF) or of its waited-for children
// (RUSAGE_CHILDREN).
double CpuSeconds(int who);

}  // namespace bench
