/*
 * Builds a modal chooser of desktop applications and returns the id the user picks. The
 * constructor fills the list from the registry in the given order, stores each row's id and bolds
 * the default. Open, Cancel and item activation are wired to accept or reject. ChooseApplication
 * runs the dialog and reads the current row's id after it is accepted.
 */
#include "gui/util/OpenWith.h"

#include "core/texts/LangTexts.h"
#include "core/util/DesktopEntries.h"
#include "gui/util/WindowHelpers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QIcon EntryIcon(const QString &icon)
{
    // No icon name gives the generic executable icon; an absolute path is loaded as a file; any
    // other name is a theme icon, with the generic icon as fallback.
    if (icon.isEmpty())
        return QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (icon.startsWith(QLatin1Char('/')))
        return QIcon(icon);
    return QIcon::fromTheme(icon, QIcon::fromTheme(QStringLiteral("application-x-executable")));
}
} // namespace

tfrmOpenWith::tfrmOpenWith(QWidget *parent, const tAppRegistry &registry, const QStringList &ids,
                           const QString &defaultId, const QString &fileName)
    : tFramedDialog(parent, 0, true)
{
    setObjectName(QStringLiteral("frmOpenWith"));
    setWindowTitle(Tr(txtOpenWith));
    setWindowIcon(QApplication::windowIcon());

    lblFile = new QLabel(fileName, this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setTextFormat(Qt::PlainText);
    lblFile->setWordWrap(true);

    lvApps = new QListWidget(this);
    lvApps->setObjectName(QStringLiteral("lvApps"));
    lvApps->setIconSize(QSize(24, 24));
    lvApps->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const QString &id : ids) {
        const tDesktopEntry *e = registry.entry(id);
        // Ids the registry does not know are skipped, so the list may be shorter than ids.
        if (!e)
            continue;
        auto *item = new QListWidgetItem(EntryIcon(e->Icon), e->displayName(LangIndex), lvApps);
        // The id travels with the row in UserRole, where selectedId reads it back.
        item->setData(Qt::UserRole, id);
        item->setToolTip(e->Exec);
        // The default row is only made bold; the selection below always goes to the first row.
        if (id == defaultId) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
    }
    // With no rows nothing is current, and RefreshButtons then leaves Open disabled.
    if (lvApps->count() > 0)
        lvApps->setCurrentRow(0);

    btnOpen = new QPushButton(Tr(txtOpen), this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->setDefault(true);
    btnCancel = new QPushButton(Tr(txtCancel), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(lblFile);
    lay->addWidget(lvApps, 1);
    lay->addLayout(buttons);
    resize(380, 420);
    CenterWindow(this);

    connect(btnOpen, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click or Enter on a row accepts the dialog at once.
    connect(lvApps, &QListWidget::itemActivated, this, [this](QListWidgetItem *) { accept(); });
    connect(lvApps, &QListWidget::currentRowChanged, this, [this] { RefreshButtons(); });
    RefreshButtons();
    lvApps->setFocus();
}

// Open is enabled exactly when a row is current.
void tfrmOpenWith::RefreshButtons() { btnOpen->setEnabled(lvApps->currentItem() != nullptr); }

QString tfrmOpenWith::selectedId() const
{
    const QListWidgetItem *item = lvApps->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QString ChooseApplication(QWidget *owner, const tAppRegistry &registry, const QStringList &ids,
                          const QString &defaultId, const QString &fileName)
{
    tfrmOpenWith dlg(owner, registry, ids, defaultId, fileName);
    // Cancel, Esc or closing the window gives an empty id.
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg.selectedId();
}
