/*
 * Reads freedesktop desktop entries and mimeapps.list files and answers which applications can
 * open a MIME type and how to start one on a file. AppDirsFromEnvironment supplies the folders,
 * and tAppRegistry::load turns them into an ordered list of levels (config folders first, then
 * each applications folder) plus a map of entries keyed by desktop id. associationsFor, defaultFor
 * and applicationsFor walk those levels in that order, so earlier folders outrank later ones.
 * ExecArguments then expands an entry's Exec line into a program and its arguments for one file.
 * load clears all registry state, so every query reflects only the most recent load.
 */
#include "core/util/DesktopEntries.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace {

// The string escapes of desktop-entry values. An unknown escape is kept as
// it stands, so that the Exec quoting rules still see it.
QString UnescapeValue(const QString &v)
{
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c != QLatin1Char('\\') || i + 1 >= v.size()) {
            out += c;
            continue;
        }
        const QChar n = v[i + 1];
        switch (n.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default:
            out += c;
            out += n;
            break;
        }
        // Skips the escape letter that was just consumed.
        ++i;
    }
    return out;
}

// A list value: items separated by ';', "\;" stands for a ';' in an item.
QStringList SplitList(const QString &raw)
{
    // "\;" is resolved before the other escapes are, so "a\;b; c ;;" gives the items "a;b", "c"
    // and "", and the empty item is dropped. The result is ["a;b","c"]. Each item is trimmed.
    QStringList items;
    QString cur;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == QLatin1Char('\\') && i + 1 < raw.size() && raw[i + 1] == QLatin1Char(';')) {
            cur += QLatin1Char(';');
            ++i;
        } else if (c == QLatin1Char(';')) {
            items << UnescapeValue(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    items << UnescapeValue(cur);
    QStringList out;
    for (const QString &s : items)
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    return out;
}

// Only the exact word "true" counts, so "True" or "1" are read as false.
bool IsTrue(const QString &v) { return v.trimmed() == QLatin1String("true"); }

// A value containing '/' is taken as a path that must be an executable file. A bare name is looked
// up in PATH.
bool ProgramFound(const QString &program)
{
    if (program.isEmpty())
        return false;
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo fi(program);
        return fi.isFile() && fi.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// A group of lines of an INI-like file; calls f(group, key, value).
template <typename F> void ForEachKey(const QByteArray &data, F f)
{
    // Keys found before the first [group] line are reported with an empty group name. Lines
    // without '=' or starting with '=' are skipped, as are '#' comments. trimmed() also removes a
    // trailing '\r' from files with CRLF line endings.
    QString group;
    for (const QByteArray &rawLine : data.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        f(group, line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

} // namespace

// The Russian name is used only for language 1. Otherwise the fallback order is Name, then the
// desktop id.
QString tDesktopEntry::displayName(int language) const
{
    if (language == 1 && !NameRu.isEmpty())
        return NameRu;
    return Name.isEmpty() ? Id : Name;
}

// Requires type Application and an entry that is not Hidden. If TryExec is given it must be found,
// and the first word of Exec must name a program that can be found.
bool tDesktopEntry::startable() const
{
    if (Type != QLatin1String("Application") || Hidden)
        return false;
    if (!TryExec.isEmpty() && !ProgramFound(TryExec))
        return false;
    QStringList words;
    return SplitExecLine(Exec, words) && !words.isEmpty() && ProgramFound(words.first());
}

// True if any Exec word carries %f, %F, %u or %U. A word that cannot be parsed counts as not
// accepting files.
bool tDesktopEntry::acceptsFiles() const
{
    QStringList words;
    if (!SplitExecLine(Exec, words))
        return false;
    for (const QString &w : words)
        for (qsizetype i = 0; i + 1 < w.size(); ++i)
            if (w[i] == QLatin1Char('%')) {
                const char c = w[i + 1].toLatin1();
                if (c == 'f' || c == 'F' || c == 'u' || c == 'U')
                    return true;
                ++i; // skip the code, so "%%f" is a literal "%f"
            }
    return false;
}

// Only keys in the [Desktop Entry] group are read. The result says whether that group held any key
// at all. For a repeated key, the later line wins. Name[ru] always wins over Name[ru_RU], which is
// taken only while no Russian name is set yet. Other localized keys are ignored.
bool ParseDesktopEntry(const QByteArray &data, tDesktopEntry &e)
{
    bool seen = false;
    ForEachKey(data, [&](const QString &group, const QString &key, const QString &value) {
        if (group != QLatin1String("Desktop Entry"))
            return;
        seen = true;
        if (key == QLatin1String("Type"))
            e.Type = UnescapeValue(value);
        else if (key == QLatin1String("Name"))
            e.Name = UnescapeValue(value);
        else if (key == QLatin1String("Name[ru]") || (key == QLatin1String("Name[ru_RU]") && e.NameRu.isEmpty()))
            e.NameRu = UnescapeValue(value);
        else if (key == QLatin1String("Exec"))
            e.Exec = UnescapeValue(value);
        else if (key == QLatin1String("TryExec"))
            e.TryExec = UnescapeValue(value);
        else if (key == QLatin1String("Path"))
            e.Path = UnescapeValue(value);
        else if (key == QLatin1String("Icon"))
            e.Icon = UnescapeValue(value);
        else if (key == QLatin1String("MimeType"))
            e.MimeTypes = SplitList(value);
        else if (key == QLatin1String("Hidden"))
            e.Hidden = IsTrue(value);
        else if (key == QLatin1String("NoDisplay"))
            e.NoDisplay = IsTrue(value);
        else if (key == QLatin1String("Terminal"))
            e.Terminal = IsTrue(value);
    });
    return seen;
}

bool SplitExecLine(const QString &exec, QStringList &words)
{
    words.clear();
    QStringList out;
    QString cur;
    bool inWord = false;
    const qsizetype n = exec.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = exec[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (inWord)
                out << cur;
            cur.clear();
            inWord = false;
            continue;
        }
        // Set before the quote is handled, so "" on its own still yields an empty argument.
        inWord = true;
        if (c == QLatin1Char('"')) {
            bool closed = false;
            for (++i; i < n; ++i) {
                const QChar q = exec[i];
                if (q == QLatin1Char('"')) {
                    closed = true;
                    break;
                }
                if (q == QLatin1Char('\\') && i + 1 < n) {
                    const QChar e = exec[i + 1];
                    if (e == QLatin1Char('"') || e == QLatin1Char('`') || e == QLatin1Char('$') || e == QLatin1Char('\\')) {
                        cur += e;
                        ++i;
                        continue;
                    }
                }
                cur += q;
            }
            if (!closed)
                return false;
        } else if (c == QLatin1Char('\'')) {
            const qsizetype end = exec.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0)
                return false;
            cur += exec.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 >= n)
                return false;
            cur += exec[++i];
        } else {
            cur += c;
        }
    }
    if (inWord)
        out << cur;
    words = out;
    return true;
}

// Returns an empty list if Exec cannot be split or is empty; otherwise the first element is the
// program. %f/%F become the decoded path and %u/%U the file URL. %c becomes the display name and
// %k the entry's own file. A standalone %i becomes "--icon" followed by the Icon value, or nothing
// if there is no icon.
QStringList ExecArguments(const tDesktopEntry &entry, const QByteArray &nativePath, int language)
{
    QStringList words;
    if (!SplitExecLine(entry.Exec, words) || words.isEmpty())
        return {};
    const QString path = QFile::decodeName(nativePath);
    // The URL from the bytes themselves, so a name that is not valid UTF-8
    // still reaches the program exactly.
    const QByteArray absolute = nativePath.startsWith('/') ? nativePath
                                                           : QFile::encodeName(QDir::currentPath()) + '/' + nativePath;
    const QString url = QStringLiteral("file://") + QString::fromLatin1(absolute.toPercentEncoding("/"));
    QStringList args;
    bool fileGiven = false;
    for (const QString &w : std::as_const(words)) {
        if (w == QLatin1String("%i")) {
            if (!entry.Icon.isEmpty())
                args << QStringLiteral("--icon") << entry.Icon;
            continue;
        }
        QString out;
        bool hadCode = false, hadLiteral = false;
        for (qsizetype i = 0; i < w.size(); ++i) {
            if (w[i] != QLatin1Char('%')) {
                out += w[i];
                hadLiteral = true;
                continue;
            }
            // A '%' at the very end of a word reads as code 0 and falls into the default case,
            // adding nothing.
            const char code = i + 1 < w.size() ? w[i + 1].toLatin1() : 0;
            ++i;
            hadCode = true;
            switch (code) {
            case 'f':
            case 'F':
                out += path;
                fileGiven = true;
                break;
            case 'u':
            case 'U':
                out += url;
                fileGiven = true;
                break;
            case 'c':
                out += entry.displayName(language);
                break;
            case 'k':
                out += entry.FilePath;
                break;
            case '%':
                out += QLatin1Char('%');
                hadLiteral = true;
                break;
            default:
                // %i inside a word, the deprecated %d %D %n %N %v %m and
                // unknown codes give nothing
                break;
            }
        }
        // A word made only of codes that expanded to nothing, such as "%d" alone or "%c" with an
        // empty name, is dropped instead of being passed as an empty argument. "%%" counts as
        // literal text, so it survives as "%".
        if (hadCode && !hadLiteral && out.isEmpty())
            continue;
        args << out;
    }
    // An Exec line with no file code still receives the file. "viewer --x" gives
    // ["viewer","--x",path].
    if (!fileGiven)
        args << path;
    return args;
}

// Keys in other groups are ignored. Repeated keys append to the same list rather than replacing
// it.
tMimeAppsList ParseMimeAppsList(const QByteArray &data)
{
    tMimeAppsList l;
    ForEachKey(data, [&](const QString &group, const QString &key, const QString &value) {
        QHash<QString, QStringList> *target = nullptr;
        if (group == QLatin1String("Default Applications"))
            target = &l.Default;
        else if (group == QLatin1String("Added Associations"))
            target = &l.Added;
        else if (group == QLatin1String("Removed Associations"))
            target = &l.Removed;
        if (target)
            (*target)[key] += SplitList(value);
    });
    return l;
}

// The XDG variables give the folders, and entries that are not absolute paths are discarded. If
// nothing usable remains, the standard defaults are used. XDG_CURRENT_DESKTOP names are lowercased
// to build "<desktop>-mimeapps.list" file names.
tAppDirs AppDirsFromEnvironment()
{
    // A variable that is set but holds only relative paths falls back exactly as if it were unset.
    auto dirList = [](const char *var, const QString &fallback) {
        QStringList out;
        for (const QString &d : qEnvironmentVariable(var).split(QLatin1Char(':'), Qt::SkipEmptyParts))
            if (QDir::isAbsolutePath(d))
                out << d;
        if (out.isEmpty())
            out = fallback.split(QLatin1Char(':'));
        return out;
    };
    auto dir = [](const char *var, const QString &fallback) {
        const QString v = qEnvironmentVariable(var);
        return QDir::isAbsolutePath(v) ? v : fallback;
    };
    const QString home = QDir::homePath();
    tAppDirs d;
    d.ConfigHome = dir("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    d.ConfigDirs = dirList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    d.DataHome = dir("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    d.DataDirs = dirList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString &desk : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        d.Desktops << desk.toLower();
    return d;
}

void tAppRegistry::load(const tAppDirs &dirs)
{
    m_levels.clear();
    m_appDirs.clear();
    m_entries.clear();
    m_entryDir.clear();
    m_order.clear();

    auto readFile = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto addLevel = [&](const QString &folder, int appDir) {
        Level level;
        level.appDir = appDir;
        // Desktop-specific files may only name defaults.
        for (const QString &desk : dirs.Desktops) {
            // Desktop-specific defaults are merged first, so they rank ahead of the same folder's
            // plain mimeapps.list defaults.
            const tMimeAppsList l = ParseMimeAppsList(readFile(folder + QLatin1Char('/') + desk + QStringLiteral("-mimeapps.list")));
            for (auto it = l.Default.cbegin(); it != l.Default.cend(); ++it)
                level.list.Default[it.key()] += it.value();
        }
        const tMimeAppsList l = ParseMimeAppsList(readFile(folder + QStringLiteral("/mimeapps.list")));
        for (auto it = l.Default.cbegin(); it != l.Default.cend(); ++it)
            level.list.Default[it.key()] += it.value();
        level.list.Added = l.Added;
        level.list.Removed = l.Removed;
        m_levels << level;
    };

    // An appDir of -1 marks a config level, which has associations but no entries of its own.
    addLevel(dirs.ConfigHome, -1);
    for (const QString &d : dirs.ConfigDirs)
        addLevel(d, -1);
    QStringList dataDirs{dirs.DataHome};
    dataDirs += dirs.DataDirs;
    for (const QString &d : std::as_const(dataDirs)) {
        // Folders are compared after cleanPath, so "/usr/share/" and "/usr/share" add only one
        // level.
        const QString apps = QDir::cleanPath(d + QStringLiteral("/applications"));
        if (m_appDirs.contains(apps))
            continue;
        const int index = int(m_appDirs.size());
        m_appDirs << apps;
        addLevel(apps, index);
        QDirIterator it(apps, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        QStringList found;
        while (it.hasNext())
            found << it.next();
        found.sort(); // the folder's own order is arbitrary
        for (const QString &file : std::as_const(found)) {
            // The id is the path relative to the applications folder with '/' turned into '-'. For
            // example, kde/foo.desktop becomes "kde-foo.desktop".
            QString id = file.mid(apps.size() + 1);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (m_entries.contains(id))
                continue; // an earlier folder's entry hides this one
            tDesktopEntry e;
            // Files without a [Desktop Entry] group are left out of the registry.
            if (!ParseDesktopEntry(readFile(file), e))
                continue;
            e.Id = id;
            e.FilePath = file;
            m_entries.insert(id, e);
            m_entryDir.insert(id, index);
            m_order << id;
        }
    }
}

// Hidden entries are treated as absent. The pointer points into m_entries and is valid only until
// the next load.
const tDesktopEntry *tAppRegistry::entry(const QString &id) const
{
    const auto it = m_entries.constFind(id);
    if (it == m_entries.cend() || it->Hidden)
        return nullptr;
    return &*it;
}

// Levels are walked in load order. For each level, its Added ids come first, then its Removed ids,
// which filter everything after, including that level's own entries. Entries listing the MIME type
// are then added in m_order. So an id added and removed in the same level stays, while one removed
// in a config level is kept out of every applications folder. The result holds no duplicates or
// hidden entries.
QStringList tAppRegistry::associationsFor(const QString &mimeType) const
{
    QStringList results;
    QSet<QString> removed;
    for (const Level &level : m_levels) {
        for (const QString &id : level.list.Added.value(mimeType))
            if (!removed.contains(id) && entry(id) && !results.contains(id))
                results << id;
        for (const QString &id : level.list.Removed.value(mimeType))
            removed.insert(id);
        if (level.appDir < 0)
            continue;
        for (const QString &id : m_order) {
            if (m_entryDir.value(id) != level.appDir || removed.contains(id) || results.contains(id))
                continue;
            const tDesktopEntry *e = entry(id);
            if (e && e->MimeTypes.contains(mimeType))
                results << id;
        }
    }
    return results;
}

// Returns the first default across levels, in order, whose entry exists and is startable.
// NoDisplay is not checked here.
QString tAppRegistry::explicitDefault(const QString &mimeType) const
{
    for (const Level &level : m_levels)
        for (const QString &id : level.list.Default.value(mimeType))
            if (const tDesktopEntry *e = entry(id); e && e->startable())
                return id;
    return {};
}

// Unlike explicitDefault, this also skips NoDisplay entries.
QString tAppRegistry::firstUsableAssociation(const QString &mimeType) const
{
    for (const QString &id : associationsFor(mimeType))
        if (const tDesktopEntry *e = entry(id); e && e->startable() && !e->NoDisplay)
            return id;
    return {};
}

QString tAppRegistry::defaultFor(const QString &mimeType) const
{
    const QString d = explicitDefault(mimeType);
    return d.isEmpty() ? firstUsableAssociation(mimeType) : d;
}

// Case-insensitive, locale-aware comparison by display name. The stable sort keeps ids with equal
// names in their incoming order.
void tAppRegistry::sortByName(QStringList &ids, int language) const
{
    QCollator coll;
    coll.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(ids.begin(), ids.end(), [&](const QString &a, const QString &b) {
        return coll.compare(m_entries.value(a).displayName(language), m_entries.value(b).displayName(language)) < 0;
    });
}

// The default comes from the first MIME type in the list that has one. The other applications are
// collected from every type, without duplicates, leaving out the default, entries that cannot be
// started and NoDisplay entries. They are sorted by name, and the default is placed in front. For
// types [A,B] with A defaulting to x and B listing y and x, the result is [x,y]. defaultId
// receives the default, or an empty string when there is none.
QStringList tAppRegistry::applicationsFor(const QStringList &mimeTypes, QString *defaultId, int language) const
{
    QString def;
    for (const QString &t : mimeTypes) {
        def = defaultFor(t);
        if (!def.isEmpty())
            break;
    }
    QStringList others;
    for (const QString &t : mimeTypes)
        for (const QString &id : associationsFor(t)) {
            const tDesktopEntry *e = entry(id);
            if (id != def && e && e->startable() && !e->NoDisplay && !others.contains(id))
                others << id;
        }
    sortByName(others, language);
    if (defaultId)
        *defaultId = def;
    if (!def.isEmpty())
        others.prepend(def);
    return others;
}

// Goes through every registered entry in load order rather than by MIME type, then sorts the
// result by name.
QStringList tAppRegistry::applicationsAcceptingFiles(int language) const
{
    QStringList ids;
    for (const QString &id : m_order)
        if (const tDesktopEntry *e = entry(id); e && e->startable() && !e->NoDisplay && e->acceptsFiles())
            ids << id;
    sortByName(ids, language);
    return ids;
}
