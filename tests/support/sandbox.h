#pragma once

#include <QString>

namespace testing_support {

// The temporary folder that stands for HOME in this test process; XDG folders and the registry
// file lie inside it.
QString SandboxHome();

// Removes everything inside the sandbox home and lays out the empty XDG folders again.
void ResetSandbox();

}  // namespace testing_support
