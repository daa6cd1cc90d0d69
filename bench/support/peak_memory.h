#pragma once

#include <QtGlobal>

namespace bench {

// The most memory process `pid` has held resident so far (VmHWM), in KiB; 0 when it is gone.
qint64 PeakKiB(qint64 pid);

}  // namespace bench
