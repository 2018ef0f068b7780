// What the desktop hears of a job, on a private session bus (a dbus-daemon
// this test starts and stops) with a listener in the notification server's
// place that also watches the task bar's LauncherEntry signals.
#include "core/app/AppName.h"
#include "gui/collect/JobRunner.h"
#include "gui/util/DesktopJobSignals.h"

#include "support/PrivateBus.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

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
    }
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("program")); }
    QDBusConnection programSide() { return QDBusConnection::connectToBus(QString::fromUtf8(bus.address), QStringLiteral("program")); }
    tPrivateBus bus;
    tDesktopListener listener{bus.address};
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
}

} // namespace

#include "desktop_signals.moc"
