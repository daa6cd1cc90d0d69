#pragma once

namespace windows {

// Qt's own texts (file dialogs, standard buttons) in the user's language, for as long as the
// application runs.
void InstallQtTranslations();

}  // namespace windows
