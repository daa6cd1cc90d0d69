#pragma once

#include <QString>

namespace engine {

// Why a file could not be created or written, for the log: the common causes in words, any other
// as the system tells it.
QString FileErrorReason(int errorNumber);

}  // namespace engine
