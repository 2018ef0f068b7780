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

// The folder chooser of "Add folder": the folder and the two choices that go with it.
struct tAddFolderTexts {
    QString Title, LookIn, FolderLabel, FileType, FilterLabel, FilterPlaceholder, IncludeHidden, Accept, Reject;
};
struct tAddFolderChoice {
    QByteArray Folder;          // native path
    QString Filter;             // shown first, then as the user left it
    bool IncludeHidden = false; // likewise
};

class tFileDialogs {
public:
    virtual ~tFileDialogs() = default;
    // Multi-select open dialog; the chosen files as native byte paths, empty
    // when the user cancels.
    virtual QList<QByteArray> chooseSourceFiles(QWidget *owner, const tOpenDialogTexts &texts) = 0;
    // Folder chooser; false when the user cancels.
    virtual bool chooseFolder(QWidget *owner, const QString &title, QString &folder) = 0;
    // Folder chooser with a name filter and a hidden-files choice; false
    // when the user cancels.
    virtual bool chooseFolderToAdd(QWidget *owner, const tAddFolderTexts &texts, tAddFolderChoice &choice);
    // A list file to open or to save under (filter as "Name (*.ext)"); empty
    // when the user cancels.
    virtual QString chooseListToOpen(QWidget *owner, const QString &title, const QString &filter);
    virtual QString chooseListToSave(QWidget *owner, const QString &title, const QString &filter);
};

// The dialogs in use (the real ones unless a test has set others).
tFileDialogs &FileDialogs();
// Replaces the dialogs (tests); nullptr restores the real ones.
void SetFileDialogs(tFileDialogs *dialogs);
