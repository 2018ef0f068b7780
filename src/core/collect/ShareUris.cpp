/*
 * Maps the URIs that desktop file managers use for files on network shares to paths inside GVfs's
 * FUSE folders, and cuts such a URI into its folder's URI and the file's decoded name.
 * GvfsFuseFolders reads the mount table for gvfsd-fuse mounts. GvfsSharesIn turns each entry of
 * those folders into a share type with decoded key/value pairs. GvfsPathOf then matches a URI's
 * scheme, host, user, domain, port and path against that list. It can be called any number of
 * times on one list. SplitShareUri works alone on the URI text.
 */
#include "core/collect/ShareUris.h"

#include "core/util/Format.h"
#include "core/util/MountInfo.h"

#include <QUrl>
#include <QtGlobal>
#include <algorithm>
#include <dirent.h>

namespace {

// "smb-share:port=445,server=nas,share=photos": the type, then key=value
// pairs with their values percent-encoded.
bool ParseShareName(const QByteArray &name, tGvfsShare *share)
{
    // A colon at index 0 is refused too, so a share's type is never empty.
    const qsizetype colon = name.indexOf(':');
    if (colon <= 0)
        return false;
    share->Type = name.left(colon);
    share->Keys.clear();
    // One bad item refuses the whole name: "sftp:host" has no '=', and "sftp:" splits into a
    // single empty item, so both fail.
    for (const QByteArray &item : name.mid(colon + 1).split(',')) {
        const qsizetype eq = item.indexOf('=');
        QByteArray value;
        if (eq <= 0 || !PercentDecode(item.mid(eq + 1), &value))
            return false;
        share->Keys.emplace_back(item.left(eq), value);
    }
    return true;
}

// Serves both as QUrl::port's fallback and as the port a share name may leave out; -1 for any
// other scheme.
int DefaultPort(const QByteArray &scheme)
{
    static const std::pair<const char *, int> ports[] = {
        {"smb", 445}, {"sftp", 22}, {"ssh", 22}, {"ftp", 21}, {"dav", 80}, {"davs", 443}};
    for (const auto &[name, port] : ports)
        if (scheme == name)
            return port;
    return -1;
}

// The path of the URI (decoded) is "prefix" or "prefix/...".
bool StartsWithFolder(const QByteArray &path, const QByteArray &prefix)
{
    // With the trailing slashes cut, the prefix "/remote.php/webdav/" matches the path
    // "/remote.php/webdav" and "/remote.php/webdav/x", but not "/remote.php/webdavx".
    QByteArray folder = prefix;
    while (folder.endsWith('/'))
        folder.chop(1);
    return path.startsWith(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

QList<QByteArray> GvfsFuseFolders()
{
    QList<QByteArray> folders;
    for (const tMountInfoEntry &m : ReadMountInfo())
        if (m.Type == "fuse.gvfsd-fuse")
            folders.append(m.MountPoint);
    // This session's own folder first: where another session's folder holds
    // a share of the same name (root sees every user's), this one's is taken.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const qsizetype own = runtime.isEmpty() ? -1 : folders.indexOf(runtime + "/gvfs");
    // At 0 it is first already; -1 means not found or no runtime folder.
    if (own > 0)
        folders.move(own, 0);
    return folders;
}

std::vector<tGvfsShare> GvfsSharesIn(const QList<QByteArray> &fuseFolders)
{
    std::vector<tGvfsShare> shares;
    for (const QByteArray &folder : fuseFolders) {
        DIR *dir = ::opendir(folder.constData());
        if (!dir)
            continue;
        // The entries "." and ".." have no colon, so ParseShareName refuses them.
        while (const struct dirent *e = ::readdir(dir)) {
            tGvfsShare share;
            const QByteArray name(e->d_name);
            if (ParseShareName(name, &share)) {
                share.Path = folder + '/' + name;
                shares.push_back(std::move(share));
            }
        }
        ::closedir(dir);
    }
    return shares;
}

QByteArray GvfsPathOf(const QByteArray &uri, const std::vector<tGvfsShare> &shares)
{
    if (shares.empty())
        return {};
    const QUrl url(QString::fromUtf8(uri), QUrl::StrictMode);
    const QByteArray scheme = url.scheme().toLower().toUtf8();
    const QByteArray host = url.host(QUrl::FullyEncoded).toLower().toUtf8();
    QByteArray path;
    if (!url.isValid() || host.isEmpty() || !PercentDecode(url.path(QUrl::FullyEncoded).toUtf8(), &path)
        || path.contains('\0'))
        return {};
    // The decoded path is appended as it stands to the share's folder, so these parts are refused.
    for (const QByteArray &part : path.split('/'))
        if (part == "." || part == "..")
            return {};
    // An SMB user may come with its domain: "DOMAIN;user".
    QByteArray user = url.userName(QUrl::FullyDecoded).toUtf8(), domain;
    if (scheme == "smb" && user.contains(';')) {
        domain = user.left(user.indexOf(';'));
        user = user.mid(user.indexOf(';') + 1);
    }
    const int port = url.port(DefaultPort(scheme));
    const bool smb = scheme == "smb";
    const QByteArray type = smb ? "smb-share" : scheme == "davs" ? "dav" : scheme == "ssh" ? "sftp" : scheme;
    // The SMB share is the first part of the path.
    const qsizetype shareEnd = path.indexOf('/', 1);
    // For "/photos/2024/a.jpg", shareEnd is 7 and the share is "photos". For "/photos", shareEnd
    // is -1 and the result is still "photos". For "/" it is empty, and the share key check then
    // fails.
    const QByteArray smbShare = smb ? path.mid(1, shareEnd < 0 ? -1 : shareEnd - 1) : QByteArray();

    const tGvfsShare *best = nullptr;
    QByteArray bestPrefix;
    for (const tGvfsShare &share : shares) {
        if (share.Type != type)
            continue;
        bool hostSeen = false, portSeen = false, userSeen = false, domainSeen = false, fits = true;
        // For SMB the share's own part of the path is what gets replaced, so "/2024/a.jpg" lands
        // under the share's folder.
        QByteArray prefix = smb ? "/" + smbShare : QByteArray();
        for (const auto &[key, value] : share.Keys) {
            if (key == "host" || key == "server") {
                // A later host or server key overwrites hostSeen, but fits keeps any earlier
                // mismatch.
                hostSeen = value.toLower() == host;
                fits = fits && hostSeen;
            } else if (key == "port") {
                portSeen = true;
                fits = fits && value.toInt() == port;
            } else if (key == "user") {
                userSeen = true;
                fits = fits && value == user;
            } else if (key == "domain") {
                domainSeen = true;
                fits = fits && value.compare(domain, Qt::CaseInsensitive) == 0;
            } else if (key == "share" && smb) {
                fits = fits && !smbShare.isEmpty() && value.compare(smbShare, Qt::CaseInsensitive) == 0;
            } else if (key == "ssl" && type == "dav") {
                fits = fits && value == (scheme == "davs" ? "true" : "false");
            } else if (key == "prefix" && !smb) {
                prefix = value;
                fits = fits && StartsWithFolder(path, prefix);
            } else {
                fits = false; // a part this program cannot check
            }
        }
        // What the share's name leaves out must be left out of the URI too:
        // no user, no domain, the scheme's own port.
        fits = fits && hostSeen && (userSeen || user.isEmpty()) && (domainSeen || domain.isEmpty())
               && (portSeen || port == DefaultPort(scheme));
        // An SMB share name without a share key could stand for any share, so it is not taken.
        if (smb && !std::any_of(share.Keys.begin(), share.Keys.end(), [](const auto &k) { return k.first == "share"; }))
            fits = false;
        // The strict '>' keeps the first of equally long prefixes.
        if (fits && (!best || prefix.size() > bestPrefix.size())) {
            best = &share;
            bestPrefix = prefix;
        }
    }
    if (!best)
        return {};
    while (bestPrefix.endsWith('/'))
        bestPrefix.chop(1);
    // With the prefix "/remote.php/webdav/" chopped to 18 units, the path "/remote.php/webdav/y"
    // yields "/y". With no prefix, the whole path is appended.
    return best->Path + path.mid(bestPrefix.size());
}

bool SplitShareUri(const QByteArray &uri, QByteArray *folderUri, QByteArray *name)
{
    const QUrl url = QUrl(QString::fromUtf8(uri), QUrl::StrictMode).adjusted(QUrl::StripTrailingSlash);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || scheme.isEmpty() || scheme == QLatin1String("file") || scheme == QLatin1String("http")
        || scheme == QLatin1String("https") || url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    // Split where the URI has its slashes: an encoded one ("%2F") is part of
    // a name, which no file here can have.
    const QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return false;
    // Every part is checked, including the empty one before the leading slash. After the loop,
    // name holds the decoded text of the last part.
    for (const QByteArray &part : path.split('/')) {
        QByteArray decoded;
        if (!PercentDecode(part, &decoded) || decoded.contains('\0') || decoded.contains('/') || decoded == "."
            || decoded == "..")
            return false;
        *name = decoded;
    }
    // A path ending in an empty part, such as "//", leaves no name.
    if (name->isEmpty())
        return false;
    QUrl folder = url;
    // The folder keeps the URI's own percent escapes, since StrictMode takes the encoded text as
    // it is.
    folder.setPath(QString::fromUtf8(path.left(slash)), QUrl::StrictMode);
    *folderUri = folder.toString(QUrl::FullyEncoded).toUtf8();
    return true;
}
