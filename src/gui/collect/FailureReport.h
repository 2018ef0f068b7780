#pragma once
// The window that lists every file a job (or its undo) could not do: the
// file's name, its folder and the reason in the user's language, with the
// list to copy to the clipboard or to save as a text file.
#include "gui/util/KovrinWindow.h"

#include <QByteArray>
#include <QString>
#include <vector>

class QLabel;
class QPushButton;
class QTreeView;
class tFailuresModel;

struct tFailedFile {
    QByteArray Path; // native bytes
    QString Reason;
};

class TfrmFailures : public tFramedDialog {
    Q_OBJECT
public:
    TfrmFailures(QWidget *parent, const QString &heading, std::vector<tFailedFile> files);

    QLabel *imgTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QTreeView *ListView = nullptr; // name, folder, reason; a view over the list, so that
                                  // a hundred thousand files come up at once
    QPushButton *btnCopy = nullptr, *btnSave = nullptr, *btnClose = nullptr;

    void CopyClick();
    void SaveClick();

private:
    QString m_heading;
    tFailuresModel *m_list = nullptr; // owns the files; made after the view, so deleted after it
};

// The list as text: the heading, then one line per file with its name, its
// folder and the reason, separated by tabs. Names are kept byte for byte.
QByteArray FailureReportText(const QString &heading, const std::vector<tFailedFile> &files);

// Shows the window modally; returns when it is closed.
void ShowFailureReport(const QString &heading, const std::vector<tFailedFile> &files);
