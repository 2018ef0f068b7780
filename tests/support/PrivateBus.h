#pragma once
// A D-Bus session bus of the test's own: a dbus-daemon started for the test
// and stopped when this object goes. address is empty when none could start.
#include <QByteArray>
#include <QProcess>

class tPrivateBus {
public:
    tPrivateBus();
    ~tPrivateBus();
    tPrivateBus(const tPrivateBus &) = delete;
    tPrivateBus &operator=(const tPrivateBus &) = delete;
    QByteArray address;

private:
    QProcess m_daemon;
};
