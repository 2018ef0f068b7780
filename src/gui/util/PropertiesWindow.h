#pragma once
// The program's own properties window, shown when no file manager takes the
// request: name, location, type, sizes, times, permissions, owner and group
// of one file or folder.
#include "gui/util/KovrinWindow.h"

#include <QByteArray>
#include <QString>
#include <sys/types.h>

class QLabel;

// "-rwxr-x--- (0750)": the type letter and the nine permission letters (s, S,
// t, T for the set-id and sticky bits) and the octal mode with those bits.
QString PermissionText(mode_t mode);

class tfrmProperties : public tFramedDialog {
    Q_OBJECT
public:
    // Reads the item at construction; a path ending with '/' is the folder.
    tfrmProperties(QWidget *parent, const QByteArray &path);

    // The value label of one row, by the row's object name ("lblSize", ...),
    // or null for a row the item does not have.
    QLabel *value(const char *name) const;
};

// Shows a modeless properties window for the path (freed when closed).
tfrmProperties *ShowPropertiesWindow(const QByteArray &path);
