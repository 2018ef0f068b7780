#include "gui/util/DesktopJobSignals.h"

#include "core/app/AppName.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

qint64 tDesktopJobSignals::NotifyAfterMs = 10000;

namespace {
// Any object path will do for the signal; docks match on the interface and
// the application URI. This is the one Unity's own clients use.
QString LauncherEntryPath()
{
    return QStringLiteral("/com/canonical/unity/launcherentry/") + QString::number(qHash(LauncherAppUri()));
}
} // namespace

QString LauncherAppUri()
{
    return QStringLiteral("application://") + QString::fromLatin1(AppId) + QStringLiteral(".desktop");
}

tDesktopJobSignals::tDesktopJobSignals(const QDBusConnection &bus) : m_bus(bus) {}

tDesktopJobSignals::~tDesktopJobSignals() { finished(); }

void tDesktopJobSignals::sendProgress(double fraction, bool visible)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(LauncherEntryPath(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), fraction);
    properties.insert(QStringLiteral("progress-visible"), visible);
    signal << LauncherAppUri() << properties;
    m_bus.send(signal);
}

void tDesktopJobSignals::progress(double fraction)
{
    const int percent = qBound(0, int(fraction * 100.0), 100);
    // A dock redraws on every signal: one per percent at most.
    if (percent == m_shownPercent)
        return;
    m_shownPercent = percent;
    sendProgress(percent / 100.0, true);
}

void tDesktopJobSignals::finished()
{
    if (m_shownPercent < 0)
        return;
    m_shownPercent = -1;
    sendProgress(1.0, false);
}

bool tDesktopJobSignals::notifyEnd(qint64 elapsedMs, bool programActive, const QString &summary, const QString &body)
{
    if (programActive || elapsedMs <= NotifyAfterMs || !m_bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(AppId));
    call << AppNameText() << uint(0) << QString::fromLatin1(AppId) << summary << body << QStringList() << hints
         << int(-1);
    // Sent without waiting: a notification server that is slow, missing or
    // started on demand never holds the window up.
    return m_bus.send(call);
}
