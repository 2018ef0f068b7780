#pragma once
// Qt's own texts in the program's language: the file dialogs' buttons, column
// headers, sidebar and tooltips, the folder chooser, the edit fields' context
// menus. They come from the system's Qt catalogue "qtbase_<language>" in
// Qt's translations folder (Debian: qt6-translations-l10n) and are swapped
// live with the program's language; English needs no catalogue.

// Puts Qt's texts into that language (0 English, 1 Russian); the windows
// open at that moment are told by Qt and re-label themselves. False when the
// catalogue is missing: Qt's texts then stay English.
bool UseQtTranslations(int language);
