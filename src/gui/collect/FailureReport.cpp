/*
 * Shows the files a job could not handle in a modal window, as a three-column list of name, folder
 * and reason. The list lives in tFailuresModel, which keeps the whole vector and splits a path
 * only when the view asks for that row. The same vector feeds FailureReportText, the plain-text
 * form used both for the clipboard and for a saved report, so what is copied and what is saved
 * match.
 */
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
#include <QAbstractTableModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
struct tSplitPath {
    QByteArray folder, name;
};

tSplitPath SplitPath(const QByteArray &path)
{
    // For "/a/b.txt" the last slash is at 2, giving folder "/a/" and name "b.txt". With no slash,
    // lastIndexOf gives −1, so the folder is empty and the name is the whole path.
    const int slash = path.lastIndexOf('/');
    return {path.left(slash + 1), path.mid(slash + 1)};
}

} // namespace

// The window's list of failed files. The view asks for rows as it shows
// them: only the rows on screen are ever decoded.
class tFailuresModel : public QAbstractTableModel {
public:
    tFailuresModel(std::vector<tFailedFile> files, QObject *parent) : QAbstractTableModel(parent), m_files(std::move(files)) {}
    const std::vector<tFailedFile> &files() const { return m_files; }

    // A flat table: no index has children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_files.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        // The view's row r is m_files[r].
        const tFailedFile &f = m_files[size_t(index.row())];
        if (index.column() == 2)
            return f.Reason;
        // Only the reason column gives a tooltip, with the same text as its cell.
        if (role == Qt::ToolTipRole)
            return {};
        const tSplitPath p = SplitPath(f.Path);
        // Paths stay raw bytes until they are shown; decodeName turns them into text using the
        // file name encoding.
        return QFile::decodeName(index.column() == 0 ? p.name : p.folder);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const tLangText *const captions[] = {&txtColFileName, &txtColFolder, &txtColReason};
        // Sections outside 0 to 2 get an empty caption.
        return section >= 0 && section < 3 ? Tr(*captions[section]) : QString();
    }

private:
    std::vector<tFailedFile> m_files;
};

QByteArray FailureReportText(const QString &heading, const std::vector<tFailedFile> &files)
{
    // The heading goes on the first line, then one line per file with name, folder and reason
    // separated by tabs.
    QByteArray text = heading.toUtf8() + '\n';
    for (const tFailedFile &f : files) {
        const tSplitPath p = SplitPath(f.Path);
        // Name and folder go in as the path's own bytes, while the reason is converted to UTF-8.
        text += p.name + '\t' + p.folder + '\t' + f.Reason.toUtf8() + '\n';
    }
    return text;
}

TfrmFailures::TfrmFailures(QWidget *parent, const QString &heading, std::vector<tFailedFile> files)
    : tFramedDialog(parent, 0, true), m_heading(heading)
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

    ListView = new QTreeView(this);
    ListView->setRootIsDecorated(false);
    ListView->setUniformRowHeights(true);
    ListView->setItemsExpandable(false);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The files are moved into the model, which owns them from here on.
    m_list = new tFailuresModel(std::move(files), this);
    ListView->setModel(m_list);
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
    // The default button, so Enter closes the window.
    btnClose->setDefault(true);
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnSave);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    v->addLayout(buttons);
    connect(btnCopy, &QPushButton::clicked, this, &TfrmFailures::CopyClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmFailures::SaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // 360 pixels of content plus the frame's own height.
    resize(680, 360 + frame()->frameHeight());
    CenterWindow(this);
}

void TfrmFailures::CopyClick()
{
    // Copies the whole list, not just the selected rows.
    QApplication::clipboard()->setText(QString::fromUtf8(FailureReportText(m_heading, m_list->files())));
}

void TfrmFailures::SaveClick()
{
    const QString file = FileDialogs().chooseListToSave(this, Tr(txtSaveReportAs), Tr(txtTextFiles) + QStringLiteral(" (*.txt)"));
    // An empty name means the save dialog was cancelled.
    if (file.isEmpty())
        return;
    const QByteArray text = FailureReportText(m_heading, m_list->files());
    // Whole or not at all: a file of that name is replaced only by a complete list.
    QSaveFile out(file);
    // The three steps stop at the first one that fails. errorString then gives that step's reason,
    // after a carriage return in the message.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        ShowMsg(FormatMsg(Tr(txtListNotSaved), {file}) + QLatin1Char('\r') + out.errorString(), mkError);
}

void ShowFailureReport(const QString &heading, const std::vector<tFailedFile> &files)
{
    // files binds to a by-value parameter, so the window works on its own copy of the list.
    TfrmFailures w(QApplication::activeWindow(), heading, files);
    w.exec();
}
