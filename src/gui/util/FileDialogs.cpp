/*
 * Provides the Qt choosers behind the tFileDialogs interface and the switch to a test's own set.
 * Each chooser uses Qt's non-native dialog. The open and add-folder choosers relabel it through
 * prepare, start in the folder last accepted there, and turn the chosen paths back into native
 * bytes through NativePathOf. FileDialogs returns the set instance, or else the one static real
 * instance, whose remembered folder lasts as long as the program. The base class's optional
 * choosers report a cancel by default.
 */
#include "gui/util/FileDialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <array>
#include <dirent.h>
#include <sys/stat.h>

namespace {
// The dialog hands back names as text; a name that is not valid UTF-8 did not
// survive that. Find the real entry in its folder so it is kept byte for byte.
QByteArray NativePathOf(const QString &path)
{
    // The path is encoded as a file name; if lstat finds it (so a dangling symlink counts too), it
    // is returned as it is.
    QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::lstat(native.constData(), &st) == 0)
        return native;
    // The folder keeps its trailing slash: "/a/b" gives "/a/" and the name "b". With no slash,
    // slash is -1, the folder is empty and "." is scanned.
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder = native.left(slash + 1);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (DIR *d = ::opendir(folder.isEmpty() ? "." : folder.constData())) {
        while (dirent *e = ::readdir(d)) {
            // Each entry is decoded and compared with the name the dialog returned; the first
            // match wins. With no match, the encoded path is returned unchanged.
            if (QFile::decodeName(e->d_name) == name) {
                native = folder + e->d_name;
                break;
            }
        }
        ::closedir(d);
    }
    return native;
}

class tRealFileDialogs : public tFileDialogs {
public:
    QList<QByteArray> chooseSourceFiles(QWidget *owner, const tOpenDialogTexts &t) override
    {
        QFileDialog dlg(owner, t.Title);
        // ExistingFiles lets several existing files be chosen at once.
        dlg.setFileMode(QFileDialog::ExistingFiles);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setOption(QFileDialog::DontUseNativeDialog, true); // so the labels can be set
        dlg.setOption(QFileDialog::ReadOnly, false);
        dlg.setNameFilter(t.Filter);
        // The order of these labels must match the order of the label kinds in prepare.
        prepare(dlg, {t.LookIn, t.FileName, t.FileType, t.Accept, t.Reject});
        if (dlg.exec() != QDialog::Accepted)
            return {};
        // The folder is remembered only when the user accepts.
        m_lastFolder = dlg.directory().absolutePath();
        QList<QByteArray> out;
        const QStringList files = dlg.selectedFiles();
        out.reserve(files.size());
        for (const QString &f : files)
            out.append(NativePathOf(f));
        return out;
    }

    bool chooseFolder(QWidget *owner, const QString &title, QString &folder) override
    {
        // Starts with no given folder, and neither uses nor updates the remembered folder; an
        // empty result means a cancel.
        const QString dir = QFileDialog::getExistingDirectory(owner, title, QString(),
                                                              QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        if (dir.isEmpty())
            return false;
        folder = dir;
        return true;
    }

    bool chooseFolderToAdd(QWidget *owner, const tAddFolderTexts &t, tAddFolderChoice &choice) override
    {
        QFileDialog dlg(owner, t.Title);
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        // The folder label takes the slot of the file-name label.
        prepare(dlg, {t.LookIn, t.FolderLabel, t.FileType, t.Accept, t.Reject});
        // The two choices go below the dialog's own rows (Qt's own dialog
        // lays itself out on a grid).
        auto *filter = new QLineEdit(choice.Filter, &dlg);
        filter->setObjectName(QStringLiteral("edNameFilter"));
        filter->setPlaceholderText(t.FilterPlaceholder);
        filter->setClearButtonEnabled(true);
        auto *hidden = new QCheckBox(t.IncludeHidden, &dlg);
        hidden->setObjectName(QStringLiteral("chkIncludeHidden"));
        hidden->setChecked(choice.IncludeHidden);
        // If the layout is not a grid, the two controls are still made and read but are not
        // placed.
        if (auto *grid = qobject_cast<QGridLayout *>(dlg.layout())) {
            // They go into new rows below the existing ones and span every column but the first.
            const int row = grid->rowCount();
            auto *label = new QLabel(t.FilterLabel, &dlg);
            label->setBuddy(filter);
            grid->addWidget(label, row, 0);
            grid->addWidget(filter, row, 1, 1, grid->columnCount() - 1);
            grid->addWidget(hidden, row + 1, 1, 1, grid->columnCount() - 1);
        }
        // A cancel, or no selection, leaves the choice as it was.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return false;
        m_lastFolder = dlg.directory().absolutePath();
        choice.Folder = NativePathOf(dlg.selectedFiles().constFirst());
        // The filter is stored trimmed of surrounding white space.
        choice.Filter = filter->text().trimmed();
        choice.IncludeHidden = hidden->isChecked();
        return true;
    }

    QString chooseListToOpen(QWidget *owner, const QString &title, const QString &filter) override
    {
        // Not relabelled and not started in the remembered folder; empty on cancel.
        return QFileDialog::getOpenFileName(owner, title, QString(), filter, nullptr, QFileDialog::DontUseNativeDialog);
    }

    QString chooseListToSave(QWidget *owner, const QString &title, const QString &filter) override
    {
        QFileDialog dlg(owner, title);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        dlg.setNameFilter(filter);
        // "uris" is appended when the typed name has no suffix.
        dlg.setDefaultSuffix(QStringLiteral("uris"));
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return {};
        return dlg.selectedFiles().constFirst();
    }

private:
    // The dialog's own labels in the program's language, a size grip, and
    // the folder the user was last in.
    void prepare(QFileDialog &dlg, const std::array<QString, 5> &labels) const
    {
        // Label kinds paired by position with the five texts passed in.
        const QFileDialog::DialogLabel which[] = {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType,
                                                  QFileDialog::Accept, QFileDialog::Reject};
        for (size_t i = 0; i < labels.size(); ++i)
            dlg.setLabelText(which[i], labels[i]);
        dlg.setSizeGripEnabled(true);
        // Until a folder has been accepted, the dialog keeps its own starting folder.
        if (!m_lastFolder.isEmpty())
            dlg.setDirectory(m_lastFolder);
    }

    QString m_lastFolder;
};

// The real choosers, a single instance for the program; g_current stays null until a test sets its
// own.
tRealFileDialogs g_real;
tFileDialogs *g_current = nullptr;
} // namespace

// Default answers for choosers a test need not provide: each reports a cancel.
bool tFileDialogs::chooseFolderToAdd(QWidget *, const tAddFolderTexts &, tAddFolderChoice &) { return false; }
QString tFileDialogs::chooseListToOpen(QWidget *, const QString &, const QString &) { return {}; }
QString tFileDialogs::chooseListToSave(QWidget *, const QString &, const QString &) { return {}; }

tFileDialogs &FileDialogs() { return g_current ? *g_current : g_real; }
void SetFileDialogs(tFileDialogs *dialogs) { g_current = dialogs; }
