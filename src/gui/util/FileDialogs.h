#pragma once
// The file and folder choosers the windows use, behind a small interface so
// that tests can hand the windows a list of paths without a modal dialog.
#include <QByteArray>
#include <QList>
#include <QString>

class QWidget;

struct tOpenDialogTexts {
    QString Title, Filter, LookIn, FileName, FileType, Accept, Reject;
};

class tFileDialogs {
public:
    virtual ~tFileDialogs() = default;
    // Multi-select open dialog; the chosen files as native byte paths, empty
    // when the user cancels.
    virtual QList<QByteArray> chooseSourceFiles(QWidget *owner, const tOpenDialogTexts &texts) = 0;
    // Folder chooser; false when the user cancels.
    virtual bool chooseFolder(QWidget *owner, const QString &title, QString &folder) = 0;
};

// The dialogs in use (the real ones unless a test has set others).
tFileDialogs &FileDialogs();
// Replaces the dialogs (tests); nullptr restores the real ones.
void SetFileDialogs(tFileDialogs *dialogs);
