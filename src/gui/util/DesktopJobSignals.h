#pragma once
// What the desktop hears of a running copy or move: its progress on the
// program's task bar or dock entry, through the LauncherEntry signal that the
// common docks and task bars read (KDE Plasma, Dash to Dock, Plank, ...), and
// a notification through org.freedesktop.Notifications when a long job ends
// while the user works in another program. Nothing waits for an answer, and
// where the desktop offers neither (or there is no session bus) nothing is
// said at all.
#include <QDBusConnection>
#include <QString>

class tDesktopJobSignals {
public:
    explicit tDesktopJobSignals(const QDBusConnection &bus = QDBusConnection::sessionBus());
    ~tDesktopJobSignals(); // takes the progress off the entry if it is still shown

    // The job's progress, 0 to 1; sent when the whole percent changes.
    void progress(double fraction);
    // The job has ended: the entry shows no progress any more.
    void finished();

    // Sends the notification of a job's end when it ran longer than
    // NotifyAfterMs and no window of the program was active when it ended;
    // true when it was sent.
    bool notifyEnd(qint64 elapsedMs, bool programActive, const QString &summary, const QString &body);
    static qint64 NotifyAfterMs;

private:
    void sendProgress(double fraction, bool visible);

    QDBusConnection m_bus;
    int m_shownPercent = -1; // -1: no progress shown
};

// The entry docks know the program by: its desktop entry as an application URI.
QString LauncherAppUri();
