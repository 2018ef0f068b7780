#include "core/app/Settings.h"

#include "core/texts/LangTexts.h"
#include "core/util/Format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <cstdlib>

bool Line = true;
bool Show = true;
bool Verify = false;
bool IniExisted = false;
int CodePageState = 0;
QString NameFilter;
QString SettingsFileName;

namespace {

const QByteArray ParametersSection = "Parameters";

// A settings file is a few dozen bytes; whatever lies beyond this is not
// ours to read at start-up (a huge or runaway file must not stall the start).
constexpr qint64 MaxSettingsRead = 1024 * 1024;

QString ProgramPathOverride;

bool SameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section name of a header line "[name]", or a null array for any other line.
QByteArray SectionName(const QByteArray &line)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return {};
    const qsizetype close = t.indexOf(']');
    QByteArray name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    if (name.isNull())
        name = QByteArray("");
    return name;
}

// Splits "key = value"; false for lines that hold no key.
bool SplitKeyLine(const QByteArray &line, QByteArray *key, QByteArray *value)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return false;
    const QByteArray k = line.left(eq).trimmed();
    if (k.isEmpty() || k.startsWith(';'))
        return false;
    *key = k;
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

QList<QByteArray> SplitLines(const QByteArray &content)
{
    QByteArray text = content;
    if (text.startsWith("\xEF\xBB\xBF")) // a byte-order mark left by some editors
        text.remove(0, 3);
    return text.split('\n');
}

// Index of the header line of Section, or -1; *end gets the index just past the section.
qsizetype FindSection(const QList<QByteArray> &lines, const QByteArray &section, qsizetype *end)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray name = SectionName(lines[i]);
        if (name.isNull() || !SameName(name, section))
            continue;
        qsizetype j = i + 1;
        while (j < lines.size() && SectionName(lines[j]).isNull())
            ++j;
        *end = j;
        return i;
    }
    return -1;
}

bool ReadFlag(const QByteArray &content, const char *key, bool defaultValue)
{
    QByteArray text;
    qint32 number = 0;
    if (!FindIniValue(content, ParametersSection, key, &text) || !ParseIniInteger(text, &number))
        return defaultValue;
    return number != 0;
}

} // namespace

tSettingsWriteError::tSettingsWriteError(const QString &path)
    : std::runtime_error(QStringLiteral("Unable to write to %1").arg(path).toStdString())
{
}

bool ParseIniInteger(const QByteArray &text, qint32 *value)
{
    const QByteArray t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size())
        return false;
    // Decimal must fit a signed 32-bit number; hexadecimal may use all 32
    // bits ("$FFFFFFFF" is -1), as the profile readers of old did.
    const quint64 limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    quint64 n = 0;
    for (; i < t.size(); ++i) {
        const int d = HexDigitValue(t[i]);
        if (d < 0 || d >= base)
            return false;
        n = n * base + d;
        if (n > limit)
            return false;
    }
    qint64 v = base == 16 ? qint64(qint32(quint32(n))) : qint64(n);
    if (negative)
        v = -v;
    *value = qint32(v);
    return true;
}

bool FindIniValue(const QByteArray &content, const QByteArray &section, const QByteArray &key,
                  QByteArray *value)
{
    const QList<QByteArray> lines = SplitLines(content);
    qsizetype end = 0;
    const qsizetype start = FindSection(lines, section, &end);
    if (start < 0)
        return false;
    for (qsizetype i = start + 1; i < end; ++i) {
        QByteArray k, v;
        if (SplitKeyLine(lines[i], &k, &v) && SameName(k, key)) {
            *value = v;
            return true;
        }
    }
    return false;
}

QByteArray SetIniValue(const QByteArray &content, const QByteArray &section, const QByteArray &key,
                       const QByteArray &value)
{
    // New lines follow the file's own line ends.
    const bool crlf = content.contains("\r\n");
    const QByteArray eol = crlf ? "\r\n" : "\n";
    const QByteArray entry = key + '=' + value;

    QList<QByteArray> lines = content.split('\n');
    // Byte-order mark: kept in the text, ignored when matching.
    QList<QByteArray> probe = lines;
    if (!probe.isEmpty() && probe[0].startsWith("\xEF\xBB\xBF"))
        probe[0].remove(0, 3);

    qsizetype end = 0;
    const qsizetype start = FindSection(probe, section, &end);
    if (start < 0) {
        QByteArray out = content;
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += eol;
        out += '[' + section + ']' + eol + entry + eol;
        return out;
    }
    for (qsizetype i = start + 1; i < end; ++i) {
        QByteArray k;
        if (SplitKeyLine(lines[i], &k, nullptr) && SameName(k, key)) {
            lines[i] = entry + (lines[i].endsWith('\r') ? "\r" : "");
            return lines.join('\n');
        }
    }
    // After the last non-blank line of the section, so that a blank line
    // before the next section stays where it is.
    qsizetype at = end;
    while (at > start + 1 && lines[at - 1].trimmed().isEmpty())
        --at;
    if (at == lines.size()) {
        // The section runs to an unterminated last line.
        QByteArray out = content;
        out += eol + entry + eol;
        return out;
    }
    lines.insert(at, entry + (crlf ? "\r" : ""));
    return lines.join('\n');
}

int CodePageStateForLocale(const QByteArray &localeName)
{
    // "language[_territory][.codeset][@modifier]"
    QByteArray name = localeName.trimmed();
    QByteArray modifier;
    const qsizetype at = name.indexOf('@');
    if (at >= 0) {
        modifier = name.mid(at + 1).toLower();
        name.truncate(at);
    }
    qsizetype cut = name.size();
    for (char sep : {'_', '.', '-'}) {
        const qsizetype p = name.indexOf(sep);
        if (p >= 0 && p < cut)
            cut = p;
    }
    const QByteArray lang = name.left(cut).toLower();

    if (lang == "he" || lang == "iw" || lang == "yi")
        return 2;
    // Languages written in Cyrillic whose Windows ANSI code page is 1251.
    static const char *const cyrillic[] = {"ru", "uk", "be", "bg", "mk", "kk", "ky", "tt",
                                           "mn", "ba", "sah", "tg", "cv", "os", "ce"};
    for (const char *c : cyrillic)
        if (lang == c)
            return 1;
    // Serbian is Cyrillic unless the Latin script is asked for; Uzbek,
    // Azerbaijani and Bosnian are Latin unless Cyrillic is asked for.
    if (lang == "sr")
        return modifier == "latin" ? 0 : 1;
    if ((lang == "uz" || lang == "az" || lang == "bs") && modifier == "cyrillic")
        return 1;
    return 0;
}

void DetectCodePage()
{
    CodePageState = 0;
    for (const char *var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray value = qgetenv(var);
        if (!value.isEmpty()) {
            CodePageState = CodePageStateForLocale(value);
            return;
        }
    }
}

void SetProgramFilePathForTest(const QString &path)
{
    ProgramPathOverride = path;
}

QString ProgramFilePath()
{
    if (!ProgramPathOverride.isEmpty())
        return ProgramPathOverride;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QString ProgramDataFilePath(const QString &suffix, const char *xdgVariable, const QString &xdgDefault)
{
    const QFileInfo exe(ProgramFilePath());
    QString base = exe.completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("kovrin-files");
    const QFileInfo folder(exe.absolutePath());
    if (!exe.filePath().isEmpty() && folder.isDir() && folder.isWritable())
        return folder.absoluteFilePath() + QLatin1Char('/') + base + suffix;

    // Relative values are to be ignored, as the XDG base directory rules say.
    QString root = QString::fromLocal8Bit(qgetenv(xdgVariable));
    if (root.isEmpty() || !QDir::isAbsolutePath(root))
        root = QDir::homePath() + QLatin1Char('/') + xdgDefault;
    return root + QStringLiteral("/kovrin-files/") + base + suffix;
}

void LoadSettings()
{
    DetectCodePage();
    SettingsFileName = ProgramDataFilePath(QStringLiteral(".ini"), "XDG_CONFIG_HOME", QStringLiteral(".config"));
    const QFileInfo info(SettingsFileName);
    IniExisted = info.exists() && info.isFile();

    QByteArray content;
    if (IniExisted) {
        QFile file(SettingsFileName);
        if (file.open(QIODevice::ReadOnly))
            content = file.read(MaxSettingsRead);
    }
    Language = ReadFlag(content, "Language", false) ? 1 : 0;
    Line = ReadFlag(content, "Line", true);
    Show = ReadFlag(content, "Show", true);
    Verify = ReadFlag(content, "Verify", false);
    QByteArray filter;
    NameFilter = FindIniValue(content, ParametersSection, "NameFilter", &filter) ? QString::fromUtf8(filter) : QString();
    if (CodePageState != 1)
        Language = 0;
}

void SaveSettings()
{
    if (SettingsFileName.isEmpty())
        SettingsFileName = ProgramDataFilePath(QStringLiteral(".ini"), "XDG_CONFIG_HOME", QStringLiteral(".config"));

    QByteArray content;
    const QFileInfo info(SettingsFileName);
    if (info.exists()) {
        // Keep everything else the file holds; a file we cannot read whole is
        // not overwritten, or its other sections would be lost. One larger
        // than the reading cap is no settings file of ours: it is kept as it
        // is, and never read whole into memory.
        QFile file(SettingsFileName);
        if (!info.isFile() || info.size() > MaxSettingsRead || !file.open(QIODevice::ReadOnly))
            throw tSettingsWriteError(SettingsFileName);
        content = file.read(MaxSettingsRead + 1);
        if (content.size() > MaxSettingsRead)
            throw tSettingsWriteError(SettingsFileName);
    } else if (!QDir().mkpath(info.absolutePath())) {
        throw tSettingsWriteError(SettingsFileName);
    }

    content = SetIniValue(content, ParametersSection, "Language", Language ? "1" : "0");
    content = SetIniValue(content, ParametersSection, "Line", Line ? "1" : "0");
    content = SetIniValue(content, ParametersSection, "Show", Show ? "1" : "0");
    // Verifying copies is chosen in the Tools menu; its key appears once it was.
    QByteArray verifyKey;
    if (Verify || FindIniValue(content, ParametersSection, "Verify", &verifyKey))
        content = SetIniValue(content, ParametersSection, "Verify", Verify ? "1" : "0");
    // The filter's key appears once a filter has been used. One line whatever
    // was typed: a line break would start a key of its own.
    QString filter = NameFilter;
    for (QChar &c : filter)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    QByteArray stored;
    if (!filter.trimmed().isEmpty() || FindIniValue(content, ParametersSection, "NameFilter", &stored))
        content = SetIniValue(content, ParametersSection, "NameFilter", filter.trimmed().toUtf8());

    // Written to a temporary file beside it and renamed over it, so that a
    // crash or a full disk never leaves half a settings file.
    QSaveFile out(SettingsFileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        throw tSettingsWriteError(SettingsFileName);
}
