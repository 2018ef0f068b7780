// What the desktop hears of a job, on a private session bus (a dbus-daemon
// this test starts and stops) with a listener in the notification server's
// place that also watches the task bar's LauncherEntry signals, and another
// in the desktop portal's place that takes requests to stay awake.
#include "core/app/AppName.h"
#include "gui/collect/JobRunner.h"
#include "gui/util/DesktopJobSignals.h"

#include "support/PrivateBus.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

// Owns org.freedesktop.Notifications and records every call; records every
// LauncherEntry update on the bus.
class tDesktopListener : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct tNote {
        QString app, icon, summary, body;
        QVariantMap hints;
    };
    struct tUpdate {
        QString uri;
        double progress = -1;
        bool visible = false;
    };
    std::vector<tNote> notes;
    std::vector<tUpdate> updates;

    explicit tDesktopListener(const QByteArray &address)
        : m_bus(QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("listener")))
    {
        ok = m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this, QDBusConnection::ExportAllSlots)
            && m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"))
            && m_bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                             QStringLiteral("Update"), this, SLOT(Update(QString, QVariantMap)));
    }
    ~tDesktopListener() override { QDBusConnection::disconnectFromBus(QStringLiteral("listener")); }
    bool ok = false;

public Q_SLOTS:
    uint Notify(const QString &app, uint, const QString &icon, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &hints, int)
    {
        notes.push_back({app, icon, summary, body, hints});
        return uint(notes.size());
    }
    void Update(const QString &uri, const QVariantMap &properties)
    {
        updates.push_back({uri, properties.value(QStringLiteral("progress"), -1.0).toDouble(),
                           properties.value(QStringLiteral("progress-visible")).toBool()});
    }

private:
    QDBusConnection m_bus;
};

// Owns org.freedesktop.portal.Desktop and answers Inhibit as the portal does,
// with the request's path built from the caller's bus name and token (or,
// as older portals did, a path of its own); records every Close of a
// request.
class tPortalListener : public QDBusVirtualObject {
    Q_OBJECT
public:
    struct tInhibit {
        uint flags = 0;
        QString reason, handle;
    };
    std::vector<tInhibit> inhibits;
    std::vector<QString> closed;
    bool pathsOfItsOwn = false;

    explicit tPortalListener(const QByteArray &address)
        : m_bus(QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("portal")))
    {
        ok = m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                         QDBusConnection::SubPath)
            && m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    ~tPortalListener() override { QDBusConnection::disconnectFromBus(QStringLiteral("portal")); }
    bool ok = false;

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() == QLatin1String("org.freedesktop.portal.Inhibit") && message.member() == QLatin1String("Inhibit")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(2));
            QString sender = message.service().mid(1);
            sender.replace(QLatin1Char('.'), QLatin1Char('_'));
            const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/") +
                                   (pathsOfItsOwn ? QStringLiteral("own/%1").arg(inhibits.size())
                                                  : sender + QLatin1Char('/') + options.value(QStringLiteral("handle_token")).toString());
            inhibits.push_back({message.arguments().value(1).toUInt(), options.value(QStringLiteral("reason")).toString(), handle});
            return connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
        }
        if (message.interface() == QLatin1String("org.freedesktop.portal.Request") && message.member() == QLatin1String("Close")) {
            closed.push_back(message.path());
            return connection.send(message.createReply());
        }
        return false;
    }

private:
    QDBusConnection m_bus;
};

// Lets the event loop run until the condition holds (or 10 s have passed).
template <typename F>
bool WaitFor(F condition)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

class DesktopSignals : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address.isEmpty()) << "no dbus-daemon";
        ASSERT_TRUE(listener.ok);
        ASSERT_TRUE(portal.ok);
    }
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("program")); }
    QDBusConnection programSide() { return QDBusConnection::connectToBus(QString::fromUtf8(bus.address), QStringLiteral("program")); }
    tPrivateBus bus;
    tDesktopListener listener{bus.address};
    tPortalListener portal{bus.address};
};

// Only a job longer than ten seconds that ended while the user was in
// another program is worth a notification.
TEST_F(DesktopSignals, NotificationOnlyForALongJobThatEndedUnwatched)
{
    tDesktopJobSignals desktop(programSide());
    struct Case { const char *summary; qint64 ms; bool active; bool sent; };
    const Case cases[] = {
        {"short", 9000, false, false},
        {"just ten seconds", 10000, false, false},
        {"long but watched", 60000, true, false},
        {"long and unwatched", 10001, false, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(desktop.notifyEnd(c.ms, c.active, QString::fromLatin1(c.summary), QStringLiteral("Copied 3 file(s).")), c.sent)
            << c.summary;
    // Calls arrive in the order sent: once the last is in, any other would be too.
    ASSERT_TRUE(WaitFor([&] { return !listener.notes.empty(); }));
    QApplication::processEvents();
    ASSERT_EQ(listener.notes.size(), 1u);
    const auto &note = listener.notes[0];
    EXPECT_EQ(note.summary, QStringLiteral("long and unwatched"));
    EXPECT_EQ(note.body, QStringLiteral("Copied 3 file(s)."));
    EXPECT_EQ(note.app, AppNameText());
    EXPECT_EQ(note.icon, QString::fromLatin1(AppId));
    EXPECT_EQ(note.hints.value(QStringLiteral("desktop-entry")).toString(), QString::fromLatin1(AppId));

    // No bus at all: nothing sent, nothing waited for.
    tDesktopJobSignals nowhere(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")));
    nowhere.progress(0.5);
    EXPECT_FALSE(nowhere.notifyEnd(60000, false, QStringLiteral("s"), QStringLiteral("b")));
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

// The task bar entry shows whole percents while the job runs and no
// progress once it ends.
TEST_F(DesktopSignals, TaskBarProgressInWholePercentsThenCleared)
{
    {
        tDesktopJobSignals desktop(programSide());
        desktop.progress(0.0);
        desktop.progress(0.004); // still 0 %: not sent again
        desktop.progress(0.5);
        desktop.finished();
        desktop.finished(); // already cleared
        desktop.progress(0.25); // a later job; cleared again when it goes
    }
    ASSERT_TRUE(WaitFor([&] { return listener.updates.size() >= 5; }));
    QApplication::processEvents();
    ASSERT_EQ(listener.updates.size(), 5u);
    const std::pair<double, bool> want[] = {{0.0, true}, {0.5, true}, {1.0, false}, {0.25, true}, {1.0, false}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(listener.updates[i].uri, QStringLiteral("application://org.example.kovrin_files.KovrinFiles.desktop"));
        EXPECT_DOUBLE_EQ(listener.updates[i].progress, want[i].first) << i;
        EXPECT_EQ(listener.updates[i].visible, want[i].second) << i;
    }
}

// While a job runs the desktop is asked not to suspend on idle nor to log
// out, and once it ends the request is closed: also when it ends before the
// portal has answered, and where the portal names the request otherwise.
TEST_F(DesktopSignals, TheDesktopStaysAwakeWhileAJobRuns)
{
    for (const bool pathsOfItsOwn : {false, true}) {
        SCOPED_TRACE(pathsOfItsOwn ? "a path of the portal's own" : "the path the caller knows");
        portal.pathsOfItsOwn = pathsOfItsOwn;
        portal.inhibits.clear();
        portal.closed.clear();
        for (const bool reachedFirst : {true, false}) {
            tDesktopJobSignals desktop(programSide());
            desktop.keepAwake(QStringLiteral("Copying files"));
            desktop.keepAwake(QStringLiteral("Copying files")); // already asked
            if (reachedFirst) { // the job ends once the portal has the request
                ASSERT_TRUE(WaitFor([&] { return portal.inhibits.size() == 1; }));
            }
            desktop.finished();
        }
        // Where the portal names the request otherwise, a request closed
        // before its answer is closed again under the portal's name.
        auto allClosed = [&] {
            const std::set<QString> closed(portal.closed.begin(), portal.closed.end());
            return std::all_of(portal.inhibits.begin(), portal.inhibits.end(),
                               [&](const auto &inhibit) { return closed.count(inhibit.handle) > 0; });
        };
        ASSERT_TRUE(WaitFor([&] { return portal.inhibits.size() == 2 && allClosed(); }));
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(portal.inhibits.size(), 2u); // one request a job
        for (const auto &inhibit : portal.inhibits) {
            EXPECT_EQ(inhibit.flags, 1u | 4u); // logout and suspend
            EXPECT_EQ(inhibit.reason, QStringLiteral("Copying files"));
        }
    }
}

// A real job run from a window: its progress reaches the session bus while
// it runs, and the entry is cleared when it ends; no notification for a job
// the user watched.
TEST_F(DesktopSignals, AJobShowsItsProgressOnTheSessionBus)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address);
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    ASSERT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")))
        << "the session bus is not the test's own";
    tTempDir dir;
    tFileOpRequest request;
    request.Sources = {dir.write("s/a", QByteArray(1 << 20, 'a')), dir.write("s/b", "b")};
    request.Target = dir.mkdir("t");
    // Every job counts as long here; this one is watched all along (its
    // progress window is active), so it is not worth a notification.
    const qint64 notifyAfter = std::exchange(tDesktopJobSignals::NotifyAfterMs, -1);
    const tFileOpResult result = RunFileOperationWithProgress(nullptr, request);
    tDesktopJobSignals::NotifyAfterMs = notifyAfter;
    EXPECT_EQ(result.count(tFileOpStatus::Done), 2);
    ASSERT_TRUE(WaitFor([&] { return !listener.updates.empty() && !listener.updates.back().visible; }));
    EXPECT_TRUE(listener.updates.front().visible);
    EXPECT_DOUBLE_EQ(listener.updates.front().progress, 0.0);
    EXPECT_EQ(listener.updates.back().progress, 1.0);
    EXPECT_TRUE(listener.notes.empty()); // it would have come before the last update
    ASSERT_TRUE(WaitFor([&] { return !portal.closed.empty(); }));
    ASSERT_EQ(portal.inhibits.size(), 1u);
    EXPECT_EQ(portal.inhibits[0].reason, QStringLiteral("Copying files"));
    EXPECT_EQ(portal.closed, std::vector<QString>{portal.inhibits[0].handle});
}

} // namespace

#include "desktop_signals.moc"
