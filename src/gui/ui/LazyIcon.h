#pragma once
// An icon whose pictures are read from their files only when a size of it is
// first drawn. Most of the program's icons (menu pictures, the many sizes of
// the program's own icon) are never drawn in a run, or only long after
// start-up; reading them all while the first window is built cost more than
// building the window.
#include <QIcon>
#include <QList>
#include <QSize>
#include <QString>

struct tLazyIconFile {
    QString Path; // a resource path; "name@2x.png" beside it is used on dense screens
    QSize Size;   // the size the file holds
};

// The files, smallest first.
QIcon LazyIcon(QList<tLazyIconFile> files);
