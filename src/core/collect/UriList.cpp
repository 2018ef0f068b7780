#include "core/collect/UriList.h"

#include "core/util/Format.h"

#include <QSysInfo>

namespace {

// Kept as they are in a path: unreserved characters, the separator, and the
// sub-delimiters other programs leave unencoded too. '%', '#', '?', blanks,
// controls and every byte from 0x80 up are encoded.
bool KeptInPath(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case '/':
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+':
    case ',': case ';': case '=': case ':': case '@':
        return true;
    default:
        return false;
    }
}

// The local path of one URI, or false when it is not a local file.
bool LocalPathOf(const QByteArray &uri, const QByteArray &hostName, QByteArray *path)
{
    static const QByteArray scheme = "file:";
    if (uri.size() < scheme.size() || qstrnicmp(uri.constData(), scheme.constData(), scheme.size()) != 0)
        return false;
    QByteArray rest = uri.mid(scheme.size());
    // The fragment and the query belong to the URI, not to the file's path.
    for (char stop : {'#', '?'}) {
        const qsizetype at = rest.indexOf(stop);
        if (at >= 0)
            rest.truncate(at);
    }
    if (rest.startsWith("//")) {
        const qsizetype slash = rest.indexOf('/', 2);
        const QByteArray host = rest.mid(2, slash < 0 ? -1 : slash - 2);
        if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0
            && (hostName.isEmpty() || host.compare(hostName, Qt::CaseInsensitive) != 0))
            return false;
        rest = slash < 0 ? QByteArray() : rest.mid(slash);
    }
    // Only absolute paths ("file:/a" is the short form of "file:///a").
    if (!rest.startsWith('/'))
        return false;
    QByteArray decoded;
    if (!PercentDecode(rest, &decoded) || decoded.contains('\0'))
        return false;
    *path = decoded;
    return true;
}

} // namespace

QByteArray FileUri(const QByteArray &nativePath)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out("file://");
    out.reserve(7 + nativePath.size() * 3 / 2);
    for (char ch : nativePath) {
        const auto c = static_cast<unsigned char>(ch);
        if (KeptInPath(c)) {
            out.append(ch);
        } else {
            out.append('%');
            out.append(hex[c >> 4]);
            out.append(hex[c & 15]);
        }
    }
    return out;
}

QByteArray EncodeUriList(const QList<QByteArray> &nativePaths)
{
    QByteArray out;
    for (const QByteArray &p : nativePaths)
        out += FileUri(p) + "\r\n";
    return out;
}

tUriListEntries DecodeUriList(const QByteArray &text, const QByteArray &hostName, const std::vector<tGvfsShare> &shares,
                              const tKnownUriPaths &known)
{
    tUriListEntries out;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed(); // a URI holds no blanks; CR and stray spaces go
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QByteArray path;
        if (LocalPathOf(line, hostName, &path) || !(path = known.value(line)).isEmpty()
            || !(path = GvfsPathOf(line, shares)).isEmpty())
            out.LocalPaths.append(path);
        else
            out.Others.append(QString::fromUtf8(line));
    }
    return out;
}

QByteArray UrisOfCopiedFiles(const QByteArray &gnomeCopiedFiles)
{
    const qsizetype end = gnomeCopiedFiles.indexOf('\n');
    if (end < 0)
        return {};
    const QByteArray verb = gnomeCopiedFiles.left(end).trimmed();
    if (verb != "copy" && verb != "cut")
        return {};
    return gnomeCopiedFiles.mid(end + 1);
}

tUriListEntries DecodeUriList(const QByteArray &text, const tKnownUriPaths &known)
{
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    tUriListEntries out = DecodeUriList(text, host, {}, known);
    // Read again with the open shares only where some URI is no local file.
    return out.Others.isEmpty() ? out : DecodeUriList(text, host, GvfsSharesIn(GvfsFuseFolders()), known);
}
