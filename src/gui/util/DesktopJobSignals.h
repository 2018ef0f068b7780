#pragma once
// What the desktop hears of a running copy or move: its progress on the
// program's task bar or dock entry, through the LauncherEntry signal that the
// common docks and task bars read (KDE Plasma, Dash to Dock, Plank, ...), a
// request not to suspend on idle or log out while it runs, through the
// desktop portal's Inhibit (GNOME, KDE Plasma and others), and a notification
// through org.freedesktop.Notifications when a long job ends while the user
// works in another program. Nothing waits for an answer, and where the
// desktop offers none of these (or there is no session bus) nothing is said
// at all.
#include <QDBusConnection>
#include <QString>
#include <memory>

class tDesktopJobSignals {
public:
    explicit tDesktopJobSignals(const QDBusConnection &bus = QDBusConnection::sessionBus());
    ~tDesktopJobSignals(); // takes the progress off the entry if it is still shown

    // The job's progress, 0 to 1; sent when the whole percent changes.
    void progress(double fraction);
    // The job has ended: the entry shows no progress any more, and the
    // desktop may suspend and log out again.
    void finished();

    // Asks the desktop not to suspend on idle nor to log out while the job
    // runs; reason is what it shows the user. Closing a laptop's lid still
    // suspends it, as the desktop decides.
    void keepAwake(const QString &reason);

    // Sends the notification of a job's end when it ran longer than
    // NotifyAfterMs and no window of the program was active when it ended;
    // true when it was sent.
    bool notifyEnd(qint64 elapsedMs, bool programActive, const QString &summary, const QString &body);
    static qint64 NotifyAfterMs;

private:
    void sendProgress(double fraction, bool visible);
    void letSleep();

    QDBusConnection m_bus;
    int m_shownPercent = -1; // -1: no progress shown
    std::shared_ptr<QString> m_inhibit; // the portal's request, while the desktop is asked to stay awake
};

// The entry docks know the program by: its desktop entry as an application URI.
QString LauncherAppUri();
