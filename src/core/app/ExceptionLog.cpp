#include "core/app/ExceptionLog.h"

#include "core/app/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString LogFileName;

namespace {
constexpr int MaxDescription = 1023;
constexpr int MaxLogMessage = 260;

// Cuts at most n UTF-16 units without splitting a surrogate pair.
QString CutText(const QString &s, int n)
{
    if (s.size() <= n)
        return s;
    if (n > 0 && s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}
} // namespace

QString DefaultLogFileName()
{
    return ProgramDataFilePath(QStringLiteral(".log"), "XDG_STATE_HOME", QStringLiteral(".local/state"));
}

QString EffectiveLogFileName()
{
    for (const QChar c : LogFileName)
        if (c > QLatin1Char(' '))
            return LogFileName;
    return DefaultLogFileName();
}

QString ExceptionDescription(const QString &className, const QString &moduleName, quintptr address,
                             const QString &message)
{
    QString text = QStringLiteral("Exception %1 in module %2 at %3.\n%4")
                       .arg(className, moduleName,
                            QStringLiteral("%1").arg(quint64(address), 2 * int(sizeof(void *)), 16, QLatin1Char('0')).toUpper(),
                            message);
    if (!message.isEmpty() && !message.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return CutText(text, MaxDescription);
}

QString TimeFormatWithoutZone(const QString &format)
{
    // Separators that only set the zone apart from the time go with it:
    // "h:mm:ss AP, t", "H:mm:ss (t)", "t HH:mm:ss".
    auto isSeparator = [](QChar c) { return c.isSpace() || c == QLatin1Char(','); };
    QString f = format;
    bool quoted = false;
    for (qsizetype i = 0; i < f.size();) {
        if (f.at(i) == QLatin1Char('\'')) {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (quoted || f.at(i) != QLatin1Char('t')) {
            ++i;
            continue;
        }
        qsizetype begin = i, end = i;
        while (end < f.size() && f.at(end) == QLatin1Char('t'))
            ++end;
        if (begin > 0 && end < f.size()
            && ((f.at(begin - 1) == QLatin1Char('(') && f.at(end) == QLatin1Char(')'))
                || (f.at(begin - 1) == QLatin1Char('[') && f.at(end) == QLatin1Char(']')))) {
            --begin;
            ++end;
        }
        while (begin > 0 && isSeparator(f.at(begin - 1)))
            --begin;
        if (begin == 0)
            while (end < f.size() && isSeparator(f.at(end)))
                ++end;
        f.remove(begin, end - begin);
        i = begin;
    }
    return f;
}

QByteArray FormatLogRecord(const QString &programName, const QDateTime &now, const QLocale &locale,
                           quintptr address, const QString &fullDescription)
{
    QString when = now.toString(locale.dateFormat(QLocale::ShortFormat));
    if (now.time() != QTime(0, 0))
        when += QLatin1Char(' ') + now.toString(TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));

    const qsizetype lf = fullDescription.indexOf(QLatin1Char('\n'));
    const QString message = CutText(lf < 0 ? fullDescription : fullDescription.mid(lf + 1), MaxLogMessage);

    const QString record = programName + QLatin1Char('\t') + when + QLatin1Char('\t')
        + QStringLiteral("%1").arg(quint32(address), 8, 16, QLatin1Char('0')).toUpper() + QLatin1Char('\t')
        + message + QLatin1Char('\r');
    // The log was once single-byte text in the system code page; here it is
    // UTF-8, the encoding of every text file on this system. The record's
    // separators and end are the same bytes in both.
    return record.toUtf8();
}

bool AppendLogRecord(const QString &path, const QByteArray &record)
{
    if (path.isEmpty())
        return false;
    try {
        const QFileInfo info(path);
        if (!info.absoluteDir().exists() && !QDir().mkpath(info.absolutePath()))
            return false;
        // Opened without blocking and kept only when it is a regular file: a
        // FIFO or a device under the log's name would otherwise hang the
        // exception handler.
        const QByteArray native = QFile::encodeName(path);
        const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
        if (fd < 0)
            return false;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return false;
        }
        QFile file;
        if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return false;
        }
        const bool ok = file.write(record) == record.size();
        file.close();
        return ok && file.error() == QFileDevice::NoError;
    } catch (...) {
        // Logging runs inside the exception handler: it must never raise.
        return false;
    }
}
