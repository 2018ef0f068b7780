// A small About box until the full About window with the system facts takes
// its place: the program's name and version, a close button.
#include "ui/About.h"

#include "app/Application.h"
#include "texts/LangTexts.h"
#include "ui/KovrinWindow.h"
#include "ui/QuorBitBtn.h"
#include "util/WindowHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#ifndef KOVRIN_VERSION
#define KOVRIN_VERSION "1.0.0"
#endif

static bool g_aboutShowing = false;

bool AboutWindowShowing() { return g_aboutShowing; }

void ShowAboutWindow()
{
    // F1 or a double click while the About box is up must not stack a second one.
    if (g_aboutShowing)
        return;
    g_aboutShowing = true;
    struct Reset {
        ~Reset() { g_aboutShowing = false; }
    } reset;

    const QString appName = QString::fromUtf8(AppName);
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(KOVRIN_VERSION);

    tFramedDialog dlg(QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("frmAbout"));
    dlg.setWindowTitle(appName);
    dlg.setWindowIcon(QApplication::windowIcon());
    ReduceSystemMenu(&dlg);
    // The About action of the About box itself does nothing more.
    dlg.frame()->setAboutAction([] {});
    auto *lay = new QVBoxLayout(&dlg);
    auto *name = new QLabel(appName, &dlg);
    QFont f = name->font();
    f.setPointSize(16);
    f.setBold(true);
    name->setFont(f);
    name->setAlignment(Qt::AlignCenter);
    auto *ver = new QLabel(version, &dlg);
    ver->setAlignment(Qt::AlignCenter);
    auto *btnClose = new TQuorBitBtn(TrL(txtClose), &dlg);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFontColor(Qt::red);
    btnClose->setFontColorMove(QColor(255, 0, 255));
    QObject::connect(btnClose, &QPushButton::clicked, &dlg, &QDialog::reject);
    lay->addWidget(name);
    lay->addWidget(ver);
    lay->addWidget(btnClose, 0, Qt::AlignCenter);
    dlg.resize(260, 150);
    CenterWindow(&dlg);
    dlg.exec();
}
