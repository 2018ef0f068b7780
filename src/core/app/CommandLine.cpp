/*
 * Turns command-line arguments into absolute start paths. The arguments before the first "--"
 * (argv[0] left out) and those after it are joined, empty ones are dropped, and each is made
 * absolute against the working folder.
 */
#include "core/app/CommandLine.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QByteArray AbsolutePath(const QByteArray &arg, const QByteArray &cwd)
{
    // Example: "a//./b" with cwd "/home/u" gives "/home/u/a/b", because the empty and "." parts
    // are skipped.
    const QByteArray joined = arg.startsWith('/') ? arg : cwd + '/' + arg;
    QByteArray out;
    out.reserve(joined.size());
    // ".." stays: past a link it does not mean the folder the text suggests.
    for (const QByteArray &part : joined.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        out += '/' + part;
    }
    // Nothing is left when every part was empty or ".", as for "/" or "/./", so the result is the
    // root.
    if (out.isEmpty())
        out = "/";
    return out;
}

QByteArray WorkingFolder()
{
    QByteArray cwd(4096, '\0');
    // ERANGE means the buffer was too short, so it doubles (4096, then 8192, and so on); any other
    // failure falls back to "/".
    while (!::getcwd(cwd.data(), size_t(cwd.size()))) {
        if (errno != ERANGE)
            return "/";
        cwd.resize(cwd.size() * 2);
    }
    // The buffer still holds NUL padding past the path, so it is cut at the first NUL.
    cwd.truncate(qsizetype(std::strlen(cwd.constData())));
    return cwd;
}

} // namespace

int QtArgumentCount(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0)
            return i;
    return argc;
}

QList<QByteArray> ArgumentsAfterOptions(int argc, char **argv)
{
    QList<QByteArray> tail;
    // Without a "--", QtArgumentCount returns argc and the loop adds nothing.
    for (int i = QtArgumentCount(argc, argv) + 1; i < argc; ++i)
        tail.append(QByteArray(argv[i]));
    return tail;
}

QList<QByteArray> PathArguments(const QList<QByteArray> &args, const QByteArray &cwd)
{
    QList<QByteArray> out;
    for (const QByteArray &a : args)
        if (!a.isEmpty())
            out.append(AbsolutePath(a, cwd));
    return out;
}

QList<QByteArray> StartPaths(int qtArgc, char **argv, const QList<QByteArray> &tail)
{
    QList<QByteArray> args;
    // Stops below qtArgc, so the "--" itself is never taken as a path.
    for (int i = 1; i < qtArgc; ++i)
        args.append(QByteArray(argv[i]));
    args += tail;
    return PathArguments(args, WorkingFolder());
}
