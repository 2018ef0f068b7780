#pragma once
// The text/uri-list format (one URI a line, lines ended by CR LF) that file
// managers drag and drop and that the program saves its lists in. A local
// file is a file:// URI whose path is percent-encoded byte by byte, so every
// name survives the trip: bytes that are not UTF-8, line breaks, '%', '#',
// '?' and blanks included.
#include "core/collect/ShareUris.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

// "file:///..." for a native absolute path: every byte but the letters,
// digits, "-._~/" and a few harmless sub-delimiters is written as %XX.
QByteArray FileUri(const QByteArray &nativePath);

// The list text for the paths, each line ended by CR LF.
QByteArray EncodeUriList(const QList<QByteArray> &nativePaths);

struct tUriListEntries {
    QList<QByteArray> LocalPaths; // native paths of the local file:// URIs, in order
    QStringList Others;           // every other URI (other hosts, other schemes, malformed), as written
};

// Paths already found for some URIs, by the URI as written: those of
// files on KDE's shares, in kio-fuse's folder.
using tKnownUriPaths = QHash<QByteArray, QByteArray>;

// Reads a list: lines may end in CR LF or LF alone, blank lines and lines
// beginning with '#' are skipped. A file URI is local when its host is
// empty, "localhost" or hostName (letter case ignored); its query and
// fragment are not part of the path. A URI found in known is taken as the
// path given there, and a URI of a file on one of the shares given as the
// file's path in GVfs's FUSE folder (see ShareUris.h).
tUriListEntries DecodeUriList(const QByteArray &text, const QByteArray &hostName,
                              const std::vector<tGvfsShare> &shares = {}, const tKnownUriPaths &known = {});
// The same with this machine's host name and the shares open in GVfs now
// (looked up only when the list holds a URI that is not a file's).
tUriListEntries DecodeUriList(const QByteArray &text, const tKnownUriPaths &known = {});

// Files copied or cut in a GNOME-style file manager (Files, Nemo, Caja,
// Thunar) reach the clipboard as "x-special/gnome-copied-files": a line
// "copy" or "cut", then one URI a line. The URI lines, or nothing where the
// text is not of that form.
QByteArray UrisOfCopiedFiles(const QByteArray &gnomeCopiedFiles);
