/*
 * Builds a read-only properties dialog for one path from a single stat call, and formats the raw
 * fields it shows. The constructor splits the path into name and parent folder. It then adds one
 * label row per fact, each under an object name that value() later finds, and lays them out above
 * a Close button. When stat fails only the name and folder rows appear. ShowPropertiesWindow opens
 * the dialog modeless and has Qt free it on close.
 */
#include "gui/util/PropertiesWindow.h"

#include "core/texts/LangTexts.h"
#include "core/texts/ShellTexts.h"
#include "core/util/SizeFormat.h"
#include "gui/util/WindowHelpers.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPushButton>
#include <QVBoxLayout>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

QString PermissionText(mode_t mode)
{
    // Example: mode 04755 on a regular file gives type '-', then "rws" for the owner because
    // setuid and execute are both set, so "-rwsr-xr-x (4755)".
    char type = '-';
    if (S_ISDIR(mode))
        type = 'd';
    else if (S_ISLNK(mode))
        type = 'l';
    else if (S_ISCHR(mode))
        type = 'c';
    else if (S_ISBLK(mode))
        type = 'b';
    else if (S_ISFIFO(mode))
        type = 'p';
    else if (S_ISSOCK(mode))
        type = 's';
    auto bit = [&](mode_t m, char c) { return (mode & m) ? c : '-'; };
    auto special = [&](mode_t x, mode_t s, char lower, char upper) {
        // A set-id or sticky bit with execute gives the lower-case letter, without execute the
        // upper-case one.
        if (mode & s)
            return (mode & x) ? lower : upper;
        return (mode & x) ? 'x' : '-';
    };
    const char text[] = {type,
                         bit(S_IRUSR, 'r'), bit(S_IWUSR, 'w'), special(S_IXUSR, S_ISUID, 's', 'S'),
                         bit(S_IRGRP, 'r'), bit(S_IWGRP, 'w'), special(S_IXGRP, S_ISGID, 's', 'S'),
                         bit(S_IROTH, 'r'), bit(S_IWOTH, 'w'), special(S_IXOTH, S_ISVTX, 't', 'T'), 0};
    // mode & 07777 keeps the permission and special bits, printed as four octal digits padded with
    // zeros: 0644 prints "0644".
    return QString::fromLatin1(text) + QStringLiteral(" (")
           + QStringLiteral("%1").arg(unsigned(mode & 07777), 4, 8, QLatin1Char('0')) + QLatin1Char(')');
}

namespace {

QString UserName(uid_t uid)
{
    // The reentrant lookup works in this fixed scratch buffer; an unknown id or a failed lookup
    // shows just the number, a found one "name (uid)".
    std::vector<char> buf(16384);
    passwd pw, *res = nullptr;
    if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &res) == 0 && res)
        return QString::fromLocal8Bit(res->pw_name) + QStringLiteral(" (%1)").arg(uid);
    return QString::number(uid);
}

QString GroupName(gid_t gid)
{
    // Same scheme as UserName for groups: "name (gid)", or the bare number.
    std::vector<char> buf(16384);
    group gr, *res = nullptr;
    if (::getgrgid_r(gid, &gr, buf.data(), buf.size(), &res) == 0 && res)
        return QString::fromLocal8Bit(res->gr_name) + QStringLiteral(" (%1)").arg(gid);
    return QString::number(gid);
}

QString TimeText(const timespec &t)
{
    // Seconds and nanoseconds are folded into milliseconds: 5 s and 250000000 ns give 5250 ms.
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
    // The default locale's long format.
    return QLocale().toString(dt, QLocale::LongFormat);
}

// "12.06 KB (12,345 bytes)", or "1,023 bytes" below a kilobyte.
QString SizeText(quint64 size)
{
    const QLocale locale;
    const QString bytes = Tr(txtBytes);
    const tSizeText t = FormatTotalSize(size, locale, bytes);
    QString exact = locale.toString(size);
    // The exact byte count in brackets appears only from 1024 bytes on; below that only the
    // formatted value and unit are shown.
    if (size >= 1024)
        return t.value + t.unit + QStringLiteral(" (") + exact + bytes + QLatin1Char(')');
    return t.value + t.unit;
}

} // namespace

tfrmProperties::tfrmProperties(QWidget *parent, const QByteArray &path) : tFramedDialog(parent, 0, false)
{
    setObjectName(QStringLiteral("frmProperties"));
    setWindowIcon(QApplication::windowIcon());

    QByteArray native = path;
    // A trailing slash marks a folder path and is dropped before splitting; "/" alone keeps it
    // because its size is 1.
    const bool isFolderPath = native.size() > 1 && native.endsWith('/');
    if (isFolderPath)
        native.chop(1);
    // "/home/a/x.txt" gives name "x.txt" and folder "/home/a"; "/etc" gives name "etc" and folder
    // "/"; "x.txt" without a slash gives an empty folder, so no Folder row.
    const qsizetype slash = native.lastIndexOf('/');
    const QString name = QFile::decodeName(slash >= 0 ? native.mid(slash + 1) : native);
    QString folder = QFile::decodeName(slash > 0 ? native.left(slash) : (slash == 0 ? QByteArray("/") : QByteArray()));
    // An empty name arises only for the root, which is titled "/".
    setWindowTitle(Tr(txtProperties) + QStringLiteral(" - ") + (name.isEmpty() ? QStringLiteral("/") : name));

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    // Each value label is plain, mouse-selectable text whose object name value() looks up.
    auto addRow = [&](const tLangText &caption, const char *objectName, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(objectName));
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(Tr(caption), label);
    };

    struct stat st {};
    // An empty native path is stat'ed as "/"; stat follows a symbolic link, so a link shows its
    // target's data.
    const bool ok = ::stat(native.isEmpty() ? "/" : native.constData(), &st) == 0;
    addRow(txtPropName, "lblName", name.isEmpty() ? QStringLiteral("/") : name);
    if (!folder.isEmpty())
        addRow(txtPropFolder, "lblFolder", folder);
    if (ok) {
        // A folder gets the directory type by name; for anything else the database judges from the
        // file.
        const QMimeType mime = S_ISDIR(st.st_mode)
                                   ? QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory"))
                                   : QMimeDatabase().mimeTypeForFile(QFile::decodeName(native));
        addRow(txtPropType, "lblType", mime.comment() + QStringLiteral(" (") + mime.name() + QLatin1Char(')'));
        // A folder's own size says nothing about its contents, so it is left out.
        if (!S_ISDIR(st.st_mode)) {
            addRow(txtPropSize, "lblSize", SizeText(quint64(st.st_size)));
            // st_blocks counts 512-byte units, so 8 blocks show as 4096 bytes on disk.
            addRow(txtPropSizeOnDisk, "lblSizeOnDisk", SizeText(quint64(st.st_blocks) * 512));
        }
        // Contents modified, last accessed and status changed, in that order.
        addRow(txtPropModified, "lblModified", TimeText(st.st_mtim));
        addRow(txtPropAccessed, "lblAccessed", TimeText(st.st_atim));
        addRow(txtPropChanged, "lblChanged", TimeText(st.st_ctim));
        addRow(txtPropPermissions, "lblPermissions", PermissionText(st.st_mode));
        addRow(txtPropOwner, "lblOwner", UserName(st.st_uid));
        addRow(txtPropGroup, "lblGroup", GroupName(st.st_gid));
    }

    auto *btnClose = new QPushButton(Tr(txtClose), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    // close rather than accept; with WA_DeleteOnClose set by ShowPropertiesWindow this also frees
    // the window.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addStretch(1);
    lay->addLayout(buttons);
    // The number of rows varies with the item, so the dialog is fitted to its contents before it
    // is centred.
    adjustSize();
    CenterWindow(this);
}

// Searches all descendants by object name; a row left out for this item gives null.
QLabel *tfrmProperties::value(const char *name) const { return findChild<QLabel *>(QLatin1String(name)); }

tfrmProperties *ShowPropertiesWindow(const QByteArray &path)
{
    // Parented to the active window, or to none when no window is active.
    auto *w = new tfrmProperties(QApplication::activeWindow(), path);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setModal(false);
    w->show();
    return w;
}
