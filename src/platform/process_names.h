#pragma once

#include <QStringList>

namespace platform {

// Ends at once (SIGKILL: no more writing after its output is removed) every process of this user started from a file named one of `names` (its first
// 15 characters, as the kernel keeps them), compared without regard to case; the number signalled.
enum class ProcessScope { AllOfThisUser, OwnChildren };
int TerminateProcessesNamed(const QStringList& names,
                            ProcessScope scope = ProcessScope::AllOfThisUser);

}  // namespace platform
