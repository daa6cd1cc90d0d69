#pragma once

#include <QString>
#include <optional>

namespace platform {

// Secrets of the program in the user's keyring (Secret Service), never in a file in the clear.
// Each call blocks until the keyring answers.

// Nothing when the keyring cannot be reached; an empty text when it holds no such secret.
std::optional<QString> ReadSecret(const QString& name);
// False when the keyring cannot store it.
bool WriteSecret(const QString& name, const QString& value);
bool DeleteSecret(const QString& name);

}  // namespace platform
