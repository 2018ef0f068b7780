#include "gui/collect/FailureReport.h"

#include "core/app/AppName.h"
#include "core/texts/LangTexts.h"
#include "core/util/Format.h"
#include "gui/texts/Messages.h"
#include "gui/ui/AppIcon.h"
#include "gui/ui/Look.h"
#include "gui/util/FileDialogs.h"
#include "gui/util/WindowHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
struct tSplitPath {
    QByteArray folder, name;
};

tSplitPath SplitPath(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    return {path.left(slash + 1), path.mid(slash + 1)};
}
} // namespace

QByteArray FailureReportText(const QString &heading, const std::vector<tFailedFile> &files)
{
    QByteArray text = heading.toUtf8() + '\n';
    for (const tFailedFile &f : files) {
        const tSplitPath p = SplitPath(f.Path);
        text += p.name + '\t' + p.folder + '\t' + f.Reason.toUtf8() + '\n';
    }
    return text;
}

TfrmFailures::TfrmFailures(QWidget *parent, const QString &heading, std::vector<tFailedFile> files)
    : tFramedDialog(parent, 0, true), m_heading(heading), m_files(std::move(files))
{
    setWindowIcon(AppIcon());
    setWindowTitle(AppNameText());
    ReduceSystemMenu(this);

    auto *v = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    imgTitle = new QLabel(this);
    imgTitle->setFixedSize(32, 32);
    imgTitle->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    lblTitle = new QLabel(heading, this);
    QFont tf(QStringLiteral("Times New Roman"));
    tf.setPixelSize(16);
    lblTitle->setFont(tf);
    QPalette blue = lblTitle->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    lblTitle->setPalette(blue);
    lblTitle->setWordWrap(true);
    top->addWidget(imgTitle, 0, Qt::AlignTop);
    top->addWidget(lblTitle, 1);
    v->addLayout(top);

    ListView = new QTreeWidget(this);
    ListView->setRootIsDecorated(false);
    ListView->setUniformRowHeights(true);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setHeaderLabels({Tr(txtColFileName), Tr(txtColFolder), Tr(txtColReason)});
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(m_files.size()));
    for (const tFailedFile &f : m_files) {
        const tSplitPath p = SplitPath(f.Path);
        auto *item = new QTreeWidgetItem({QFile::decodeName(p.name), QFile::decodeName(p.folder), f.Reason});
        item->setToolTip(2, f.Reason);
        items.append(item);
    }
    ListView->addTopLevelItems(items);
    ListView->header()->setStretchLastSection(true);
    ListView->setColumnWidth(0, 180);
    ListView->setColumnWidth(1, 220);
    v->addWidget(ListView, 1);

    auto *buttons = new QHBoxLayout;
    btnCopy = new QPushButton(Tr(txtCopyList), this);
    btnCopy->setToolTip(HintTooltip(Tr(txtHintCopyList)));
    btnSave = new QPushButton(Tr(txtSaveReport), this);
    btnSave->setToolTip(HintTooltip(Tr(txtHintSaveReport)));
    btnClose = new QPushButton(Tr(txtClose), this);
    btnClose->setToolTip(HintTooltip(Tr(txtHintClose)));
    btnClose->setDefault(true);
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnSave);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    v->addLayout(buttons);
    connect(btnCopy, &QPushButton::clicked, this, &TfrmFailures::CopyClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmFailures::SaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    resize(680, 360 + frame()->frameHeight());
    CenterWindow(this);
}

void TfrmFailures::CopyClick()
{
    QApplication::clipboard()->setText(QString::fromUtf8(FailureReportText(m_heading, m_files)));
}

void TfrmFailures::SaveClick()
{
    const QString file = FileDialogs().chooseListToSave(this, Tr(txtSaveReportAs), Tr(txtTextFiles) + QStringLiteral(" (*.txt)"));
    if (file.isEmpty())
        return;
    const QByteArray text = FailureReportText(m_heading, m_files);
    // Whole or not at all: a file of that name is replaced only by a complete list.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        ShowMsg(FormatMsg(Tr(txtListNotSaved), {file}) + QLatin1Char('\r') + out.errorString(), mkError);
}

void ShowFailureReport(const QString &heading, const std::vector<tFailedFile> &files)
{
    TfrmFailures w(QApplication::activeWindow(), heading, files);
    w.exec();
}
