#pragma once
// Two starts of the program meet on the D-Bus session bus. The running
// instance (the one holding the instance guard) owns the application id's
// name there and offers one method,
//
//   org.example.kovrin_files.KovrinFiles.AddPaths(aay paths, a{sv} platform_data)
//
// at /org/example/kovrin_files/KovrinFiles. A later start with paths calls it
// and ends. Paths travel as byte arrays, so names that are not UTF-8 arrive
// intact; platform_data may carry the "activation-token" the desktop gave the
// later start, which lets the running window come to the front.
#include <QByteArray>
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <functional>

QString InstanceObjectPath();

class tInstanceService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.example.kovrin_files.KovrinFiles")
public:
    // receiver gets the paths of every call, from the event loop after the
    // caller has had its answer.
    using tReceiver = std::function<void(const QList<QByteArray> &paths)>;
    explicit tInstanceService(tReceiver receiver, QObject *parent = nullptr);
    ~tInstanceService() override;

    // Puts the object and the name on the bus (the session bus); false when
    // the bus is not there or another process owns the name. The program
    // runs alone then: a later start cannot hand it files.
    bool registerOn(const QDBusConnection &bus);

public Q_SLOTS:
    Q_SCRIPTABLE void AddPaths(const QList<QByteArray> &paths, const QVariantMap &platformData);

private:
    tReceiver m_receiver;
    QDBusConnection m_bus{QString()};
    bool m_registered = false;
};

enum class tHandOver {
    Delivered, // the running instance took the paths
    NoBus,     // there is no session bus to reach it over
    NoAnswer,  // it is not on the bus (or did not answer) within the wait
};

// Hands the paths to the running instance. It may still be starting, so its
// name is waited for up to waitMs.
tHandOver HandOverPaths(const QList<QByteArray> &paths, int waitMs = 5000);
