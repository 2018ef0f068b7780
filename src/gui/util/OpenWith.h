#pragma once
// The program's own open-with chooser: a list of applications (the default
// first), Open and Cancel.
#include "gui/util/KovrinWindow.h"

#include <QString>
#include <QStringList>

class QListWidget;
class QPushButton;
class QLabel;
class tAppRegistry;

class tfrmOpenWith : public tFramedDialog {
    Q_OBJECT
public:
    // `ids` in the order to show; `defaultId` (may be empty) is marked and
    // preselected; `fileName` is shown above the list.
    tfrmOpenWith(QWidget *parent, const tAppRegistry &registry, const QStringList &ids, const QString &defaultId,
                 const QString &fileName);

    // The id of the selected application, empty when none.
    QString selectedId() const;

    QListWidget *lvApps;
    QLabel *lblFile;
    QPushButton *btnOpen;
    QPushButton *btnCancel;

private:
    void RefreshButtons();
};

// Runs the chooser modally; the chosen desktop id, or empty when cancelled.
QString ChooseApplication(QWidget *owner, const tAppRegistry &registry, const QStringList &ids, const QString &defaultId,
                          const QString &fileName);
