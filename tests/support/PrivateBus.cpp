/*
 * Runs a session dbus-daemon for the test and takes its bus address from the first line it prints.
 */
#include "support/PrivateBus.h"

tPrivateBus::tPrivateBus()
{
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000))
        return;
    // Waits for a complete address line, giving up after ten silent seconds.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    address = m_daemon.readLine().trimmed();
}

tPrivateBus::~tPrivateBus()
{
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
    m_daemon.waitForFinished(5000);
}
