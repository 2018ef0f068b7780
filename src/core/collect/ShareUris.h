#pragma once
// Files on the network shares a desktop has opened. GNOME's Files, and every
// program built on GIO, drags, drops and copies such a file as the share's
// URI ("smb://nas/photos/2024/a.jpg", "sftp://anna@server/home/anna/x",
// "davs://cloud.example.org/remote.php/webdav/y", "ftp://host/z"). Programs
// not built on GIO reach the same files through GVfs's FUSE folder
// ($XDG_RUNTIME_DIR/gvfs), where each open share is a folder named after the
// share: "smb-share:server=nas,share=photos", "sftp:host=server,user=anna",
// "dav:host=cloud.example.org,ssl=true,prefix=%2Fremote.php%2Fwebdav".
// KDE's Dolphin drags and copies files on its shares as KIO URLs of the same
// form, which other programs reach through kio-fuse, a folder at a time.
#include <QByteArray>
#include <QList>
#include <utility>
#include <vector>

struct tGvfsShare {
    QByteArray Path; // the share's folder in the FUSE folder
    QByteArray Type; // "smb-share", "sftp", "dav", "ftp", ...
    std::vector<std::pair<QByteArray, QByteArray>> Keys; // the rest of its name, values decoded
};

// The folders where GVfs's FUSE folder is mounted (/proc/self/mountinfo),
// this session's own ($XDG_RUNTIME_DIR/gvfs) first.
QList<QByteArray> GvfsFuseFolders();

// The shares open in the FUSE folders given; a folder that cannot be read,
// and a name that is not a share's, are passed over.
std::vector<tGvfsShare> GvfsSharesIn(const QList<QByteArray> &fuseFolders);

// The path, in its share's folder, of the file the URI names; empty when no
// open share holds it. Every part of the share's name must agree with the
// URI (server, user, domain, port, the SMB share, the WebDAV prefix and
// whether it goes over TLS); a share named with anything else is not taken.
// Of shares that agree, the one with the longest WebDAV prefix, and of
// those the first given.
// A URI with "." or ".." in its path names no file here.
QByteArray GvfsPathOf(const QByteArray &uri, const std::vector<tGvfsShare> &shares);

// A URI of a file on a share, as KIO opens it: the URI of its folder, which
// kio-fuse is asked for once for all the files in it, and the file's name in
// that folder (decoded). False for a local file's URI, a web page's (http,
// https), one without a server, one with a query or fragment, and one whose
// path is not plainly a file's (".", "..", a zero byte).
bool SplitShareUri(const QByteArray &uri, QByteArray *folderUri, QByteArray *name);
