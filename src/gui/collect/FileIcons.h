#pragma once
#include <QIcon>
#include <QString>

// The desktop theme's icon for a MIME type (e.g. "text/plain"), falling back to
// the type's generic icon and then to the plain file icon, so the result is
// never null. Looked up once per type name and kept; the file itself is never
// touched, so listing many files on a slow disk costs nothing here.
QIcon FileIconForMime(const QString &mimeTypeName);
