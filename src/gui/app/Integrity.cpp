#include "gui/app/Integrity.h"

#include "ResourceDigest.h"

#include <QCryptographicHash>
#include <QFile>

bool CheckResourceIntegrity(QString *problem)
{
    // Same recipe as the build: one line "<alias>:<sha256>\n" per resource in
    // the generated (sorted) order, and the SHA-256 of those lines.
    QByteArray lines;
    for (const char *const *name = kovrin::generated::ResourceNames; *name; ++name) {
        QFile f(QString::fromUtf8(*name));
        if (!f.open(QIODevice::ReadOnly)) {
            if (problem)
                *problem = QString::fromUtf8(*name);
            return false;
        }
        const QByteArray h = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        lines += QByteArray(*name + 2) + ':' + h + '\n';
    }
    const QByteArray total = QCryptographicHash::hash(lines, QCryptographicHash::Sha256).toHex();
    if (total != kovrin::generated::ResourceDigest) {
        if (problem)
            *problem = QStringLiteral("digest");
        return false;
    }
    return true;
}
