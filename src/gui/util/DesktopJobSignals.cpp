#include "gui/util/DesktopJobSignals.h"

#include "core/app/AppName.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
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

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
// The portal's Inhibit flags: logging out, and suspending.
constexpr uint InhibitLogout = 1, InhibitSuspend = 4;

void closePortalRequest(QDBusConnection bus, const QString &handle)
{
    bus.send(QDBusMessage::createMethodCall(PortalService, handle, QStringLiteral("org.freedesktop.portal.Request"),
                                            QStringLiteral("Close")));
}
} // namespace

QString LauncherAppUri()
{
    return QStringLiteral("application://") + QString::fromLatin1(AppId) + QStringLiteral(".desktop");
}

tDesktopJobSignals::tDesktopJobSignals(const QDBusConnection &bus) : m_bus(bus) {}

tDesktopJobSignals::~tDesktopJobSignals() { finished(); }

void tDesktopJobSignals::keepAwake(const QString &reason)
{
    if (m_inhibit || !m_bus.isConnected())
        return;
    static uint tokens = 0;
    const QString token = QStringLiteral("kovrin_files_%1").arg(++tokens);
    QString sender = m_bus.baseService().mid(1); // ":1.42" -> "1_42"
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    // The request's path is known before the portal answers (the portal
    // builds it from the caller's bus name and a token of the caller's), so
    // it can be closed without waiting; a portal that answers with another
    // path has that one closed too, also after the job.
    const QString predicted = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') + token;
    m_inhibit = std::make_shared<QString>(predicted);

    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.freedesktop.portal.Inhibit"),
                                                       QStringLiteral("Inhibit"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("reason"), reason);
    call << QString() << uint(InhibitLogout | InhibitSuspend) << options;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [handle = std::weak_ptr<QString>(m_inhibit), predicted, bus = m_bus](QDBusPendingCallWatcher *w) {
                         const QDBusPendingReply<QDBusObjectPath> reply = *w;
                         w->deleteLater();
                         if (reply.isError() || reply.value().path() == predicted)
                             return;
                         if (const std::shared_ptr<QString> held = handle.lock())
                             *held = reply.value().path();
                         else // the job has ended meanwhile
                             closePortalRequest(bus, reply.value().path());
                     });
}

void tDesktopJobSignals::letSleep()
{
    if (!m_inhibit)
        return;
    closePortalRequest(m_bus, *m_inhibit);
    m_inhibit.reset();
}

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
    letSleep();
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
