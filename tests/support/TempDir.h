#pragma once
// A temporary folder removed with everything in it when the test ends, and
// small helpers to make real files in it.
#include <QByteArray>
#include <QString>
#include <QDir>
#include <QTemporaryDir>

class tTempDir {
public:
    tTempDir();
    ~tTempDir();
    QString path() const { return m_dir.path(); }
    QByteArray native() const;
    // Writes a file (creating folders on the way); returns its native path.
    QByteArray write(const QByteArray &relative, const QByteArray &content) const;
    QByteArray mkdir(const QByteArray &relative) const;

private:
    QTemporaryDir m_dir;
};

QByteArray ReadWholeFile(const QByteArray &nativePath);
