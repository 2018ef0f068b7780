#include "gui/ui/AppIcon.h"

#include "core/app/AppName.h"

#include <QApplication>

QIcon AppIcon()
{
    static const QIcon icon = [] {
        QIcon i;
        const QString name = QString::fromLatin1(AppId);
        for (int s : {16, 22, 24, 32, 48, 64, 128, 256})
            i.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/%2.png").arg(s).arg(name), QSize(s, s));
        return i;
    }();
    return icon;
}

void InstallAppIcon()
{
    QApplication::setWindowIcon(AppIcon());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(AppId));
}
