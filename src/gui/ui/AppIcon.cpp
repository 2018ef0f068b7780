/*
 * Builds the program's icon once from eight embedded PNG sizes, each read only when first drawn,
 * and installs it as every window's icon along with the desktop file name.
 */
#include "gui/ui/AppIcon.h"

#include "core/app/AppName.h"
#include "gui/ui/LazyIcon.h"

#include <QApplication>

QIcon AppIcon()
{
    // Read size by size as windows and task bars ask for them.
    static const QIcon icon = [] {
        QList<tLazyIconFile> files;
        const QString name = QString::fromLatin1(AppId);
        // Size 32, for example, names the file under hicolor/32x32/apps with the AppId as its base
        // name.
        for (int s : {16, 22, 24, 32, 48, 64, 128, 256})
            files.append({QStringLiteral(":/icons/hicolor/%1x%1/apps/%2.png").arg(s).arg(name), QSize(s, s)});
        return LazyIcon(files);
    }();
    return icon;
}

void InstallAppIcon()
{
    QApplication::setWindowIcon(AppIcon());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(AppId));
}
