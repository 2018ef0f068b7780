#pragma once
// The program's command line: kovrin-files [FILE|FOLDER]... Everything after
// "--" is a path, even a name Qt would take for one of its own options. The
// paths are kept as the bytes the shell handed over and made absolute, so
// that another instance with another working folder finds the same files.
#include <QByteArray>
#include <QList>

// How many of main's arguments Qt may look at: those before the first "--".
int QtArgumentCount(int argc, char **argv);

// The paths among the arguments, absolute against the working folder cwd;
// "." components and repeated slashes are dropped.
QList<QByteArray> PathArguments(const QList<QByteArray> &args, const QByteArray &cwd);

// The paths of a start: the arguments Qt left (argv[1] up to qtArgc, after
// the application object took its options) followed by those after "--"
// (tail), against the process's working folder.
QList<QByteArray> StartPaths(int qtArgc, char **argv, const QList<QByteArray> &tail);
// The arguments after the first "--" (copied before Qt sees argv).
QList<QByteArray> ArgumentsAfterOptions(int argc, char **argv);
