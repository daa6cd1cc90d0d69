#pragma once

#include <QByteArray>

namespace engine {

// The parsing service's renewal address for a task: its renewal base signed with "&fsn=", the MD5
// of the salt followed by the base's "keyUrl=" value.
QByteArray ServiceRenewalRequest(const QByteArray& renewBase, const QByteArray& salt);

}  // namespace engine
