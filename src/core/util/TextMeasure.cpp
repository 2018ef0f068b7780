#include "core/util/TextMeasure.h"

#include <QStringList>

QString FitPathToWidthWith(const QString &path, int maxWidth, const std::function<int(const QString &)> &width)
{
    if (width(path) <= maxWidth)
        return path;
    const QString sep = QStringLiteral("/"), dots = QStringLiteral("...");
    const bool rooted = path.startsWith(sep);
    // A folder path ending in "/" keeps that slash on its last name.
    QString body = path;
    QString trail;
    while (body.size() > 1 && body.endsWith(sep)) {
        body.chop(1);
        trail = sep;
    }
    QStringList parts = body.split(sep, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return path;
    const QString name = parts.takeLast() + trail;
    const QString lead = rooted ? sep : QString();
    // Folders go from the left, one per step, the root staying as long as any
    // dots stand for folders.
    for (qsizetype k = 1; k <= parts.size(); ++k) {
        QStringList rest = parts.mid(k);
        rest.append(name);
        const QString candidate = lead + dots + sep + rest.join(sep);
        if (width(candidate) <= maxWidth)
            return candidate;
    }
    if (rooted && !parts.isEmpty()) {
        const QString candidate = dots + sep + name;
        if (width(candidate) <= maxWidth)
            return candidate;
    }
    return name;
}

QString QuoteText(const QString &Text)
{
    if (Text.isEmpty() || Text.startsWith(QLatin1Char('"')))
        return Text;
    return QLatin1Char('"') + Text + QLatin1Char('"');
}
