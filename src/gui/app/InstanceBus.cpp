/*
 * Lets two starts of the program meet over the session bus. The running instance builds a
 * tInstanceService and calls registerOn, which exports its scriptable slot and takes the service
 * name. A later start calls HandOverPaths, which waits for that name and then makes a blocking
 * AddPaths call. Received paths reach the receiver through a zero-delay timer, after the call has
 * returned. The object path is derived from the application id, so both sides agree on it without
 * sharing any state.
 */
#include "gui/app/InstanceBus.h"

#include "core/app/AppName.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace {

const char *const InterfaceName = "org.example.kovrin_files.KovrinFiles";

QString ServiceName() { return QString::fromLatin1(AppId); }

void RegisterTypes()
{
    // The static lambda registers the byte-array list type once per process, whichever side runs
    // first; both sides need it to marshal the paths.
    static const bool done = [] {
        qDBusRegisterMetaType<QList<QByteArray>>();
        return true;
    }();
    (void)done;
}

} // namespace

QString InstanceObjectPath()
{
    // A leading slash is added and each dot of the id becomes a slash, so an id "a.b.C" gives
    // "/a/b/C".
    return QLatin1Char('/') + QString::fromLatin1(AppId).replace(QLatin1Char('.'), QLatin1Char('/'));
}

tInstanceService::tInstanceService(tReceiver receiver, QObject *parent) : QObject(parent), m_receiver(std::move(receiver))
{
    RegisterTypes();
}

tInstanceService::~tInstanceService()
{
    // Only a successful registerOn put anything on the bus, so otherwise there is nothing to take
    // off.
    if (!m_registered)
        return;
    m_bus.unregisterObject(InstanceObjectPath());
    m_bus.unregisterService(ServiceName());
}

bool tInstanceService::registerOn(const QDBusConnection &bus)
{
    m_bus = bus;
    if (!m_bus.isConnected())
        return false;
    // The object comes first and the name second, so a caller that already sees the name can also
    // reach the object.
    if (!m_bus.registerObject(InstanceObjectPath(), this, QDBusConnection::ExportScriptableSlots))
        return false;
    if (!m_bus.registerService(ServiceName())) {
        // Takes the object back off so that a failed attempt leaves nothing exported.
        m_bus.unregisterObject(InstanceObjectPath());
        return false;
    }
    m_registered = true;
    return true;
}

void tInstanceService::AddPaths(const QList<QByteArray> &paths, const QVariantMap &platformData)
{
    // The desktop lets a window come to the front on the strength of the
    // token it gave the start that asked for it.
    const QByteArray token = platformData.value(QStringLiteral("activation-token")).toString().toUtf8();
    // Only a non-empty token replaces the one in this process's environment.
    if (!token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token);
    // The caller has its answer before any window or message of ours runs.
    QTimer::singleShot(0, this, [this, paths] {
        if (m_receiver)
            m_receiver(paths);
    });
}

tHandOver HandOverPaths(const QList<QByteArray> &paths, int waitMs)
{
    RegisterTypes();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return tHandOver::NoBus;
    // The running instance takes its name on the bus right after the guard;
    // a start in between waits for it.
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms: with the default wait of 5000 ms, that is about 100 checks before giving
    // up.
    while (!bus.interface()->isServiceRegistered(ServiceName()).value()) {
        if (waited.elapsed() >= waitMs)
            return tHandOver::NoAnswer;
        QThread::msleep(50);
    }
    QVariantMap platformData;
    const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    if (!token.isEmpty())
        platformData.insert(QStringLiteral("activation-token"), QString::fromUtf8(token));
    QDBusMessage call = QDBusMessage::createMethodCall(ServiceName(), InstanceObjectPath(),
                                                       QString::fromLatin1(InterfaceName), QStringLiteral("AddPaths"));
    call << QVariant::fromValue(paths) << platformData;
    // Blocks for up to 30 seconds; an error reply or a timeout counts as NoAnswer.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 30000);
    return reply.type() == QDBusMessage::ReplyMessage ? tHandOver::Delivered : tHandOver::NoAnswer;
}
