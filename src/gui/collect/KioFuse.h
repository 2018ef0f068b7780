#pragma once
// Files on the shares KDE's programs have open. Dolphin drags and copies such
// a file as its KIO URL ("smb://nas/photos/a.jpg", "sftp://anna@server/x"),
// which only KIO opens. kio-fuse, KIO's FUSE folder, gives other programs a
// path for such a URL when asked on the session bus (the bus starts it on a
// KDE desktop): the way KDE's own programs hand these files to others.
#include "core/collect/UriList.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// Whether kio-fuse is on the bus, or the bus can start it.
bool KioFuseOnBus(const QDBusConnection &bus);

// Asks kio-fuse for the folders of some URIs, all at once, and gathers the
// paths of the files in them as the answers come.
class tKioFuseLookup : public QObject {
    Q_OBJECT
public:
    // How long one folder may take: time for a NAS to spin up its disks and
    // for the user to answer KDE's password prompt; Cancel ends it sooner.
    static constexpr int AnswerMs = 120000;

    explicit tKioFuseLookup(const QDBusConnection &bus, QObject *parent = nullptr);
    // Asks for the folder of every URI that may be on a share; false when
    // there is none (nothing asked, finished() never comes).
    bool start(const QStringList &uris);
    // The paths found so far, by the URI as written.
    const tKnownUriPaths &found() const { return m_found; }
    // A folder not answered yet, to show what is being waited for.
    QString waitingFor() const;

signals:
    void finished();

private:
    struct Folder {
        QByteArray uri;
        QList<std::pair<QByteArray, QByteArray>> files; // the URI as written, the name in the folder
        bool answered = false;
    };
    void answered(int folder, const QString &path);

    QDBusConnection m_bus;
    QList<Folder> m_folders;
    tKnownUriPaths m_found;
    int m_waiting = 0;
};
