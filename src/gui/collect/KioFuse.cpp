/*
 * Turns share URIs into local paths through kio-fuse's mountUrl call on D-Bus. start() groups the
 * URIs by folder, so each folder is asked only once, and sends all the calls asynchronously.
 * answered() joins each returned folder path with its files' names into m_found. finished() is
 * emitted when the last folder has answered, whether with a path or not, and waitingFor() names a
 * folder still open.
 */
#include "gui/collect/KioFuse.h"

#include "core/collect/ShareUris.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QFile>
#include <algorithm>

namespace {
const QString Service = QStringLiteral("org.kde.KIOFuse");
} // namespace

bool KioFuseOnBus(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface *daemon = bus.interface();
    if (!daemon)
        return false;
    // Either registered now or activatable, in which case the bus starts it on the first call.
    if (daemon->isServiceRegistered(Service))
        return true;
    const QDBusReply<QStringList> startable = daemon->activatableServiceNames();
    return startable.isValid() && startable.value().contains(Service);
}

tKioFuseLookup::tKioFuseLookup(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus) {}

bool tKioFuseLookup::start(const QStringList &uris)
{
    for (const QString &text : uris) {
        const QByteArray uri = text.toUtf8();
        QByteArray folder, name;
        // URIs that SplitShareUri does not take are left out and never asked about.
        if (!SplitShareUri(uri, &folder, &name))
            continue;
        // A linear search keeps the folders in the order they were first seen; files of the same
        // folder go to one entry.
        auto it = std::find_if(m_folders.begin(), m_folders.end(), [&](const Folder &f) { return f.uri == folder; });
        if (it == m_folders.end()) {
            m_folders.append(Folder{folder, {}, false});
            it = m_folders.end() - 1;
        }
        it->files.append({uri, name});
    }
    // The counter is set before any call is sent; replies are delivered through the event loop,
    // never inside this loop.
    m_waiting = int(m_folders.size());
    for (int i = 0; i < m_folders.size(); ++i) {
        QDBusMessage ask = QDBusMessage::createMethodCall(Service, QStringLiteral("/org/kde/KIOFuse"),
                                                          QStringLiteral("org.kde.KIOFuse.VFS"), QStringLiteral("mountUrl"));
        ask << QString::fromUtf8(m_folders[i].uri);
        auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, AnswerMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, i](QDBusPendingCallWatcher *w) {
            const QDBusPendingReply<QString> reply = *w;
            // An error or a timeout after AnswerMs gives an empty path, which still counts the
            // folder as answered.
            answered(i, reply.isValid() ? reply.value() : QString());
            w->deleteLater();
        });
    }
    return m_waiting > 0;
}

void tKioFuseLookup::answered(int folder, const QString &path)
{
    Folder &f = m_folders[folder];
    f.answered = true;
    // A share's folder that kio-fuse cannot open leaves its files unfound.
    if (path.startsWith(QLatin1Char('/'))) {
        // The folder path is made native and joined with each name from the URI as it stands, so a
        // folder answered as /x gives /x/a.jpg.
        const QByteArray native = QFile::encodeName(path);
        for (const auto &[uri, name] : f.files)
            m_found.insert(uri, native + '/' + name);
    }
    // finished() is emitted once, by the last answer, whatever its outcome.
    if (--m_waiting == 0)
        emit finished();
}

QString tKioFuseLookup::waitingFor() const
{
    for (const Folder &f : m_folders)
        if (!f.answered)
            return QString::fromUtf8(f.uri);
    return {};
}
