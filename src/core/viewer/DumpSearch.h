#pragma once
// Forward search of a text in the raw bytes of a file, as characters of the
// viewer's 8-bit code page. No widgets.
#include "core/viewer/DumpLayout.h"

#include <QByteArray>
#include <QString>
#include <functional>

class tDumpReader;

struct tDumpSearch {
    // The text in the code page's bytes; without match case, letters are
    // folded to lower case through the code page's table (Cyrillic letters of
    // 1251 fold too): a file byte matches a pattern byte when the table folds
    // it to that byte.
    QByteArray Pattern;
    bool MatchCase = false;
    // Only matches with no letter or digit of the code page right before or
    // after them count.
    bool WholeWords = false;
    const tCodePage *Cp = nullptr;
    // False when the text has a character the code page cannot hold: such a
    // text can occur nowhere in the file.
    bool Valid = false;

    tDumpSearch(const QString &text, bool matchCase, const tCodePage &cp);

    // Offset of the first match at or after start, or -1 (also for an empty
    // text, a start past the end and a read failure, which leaves *readError
    // true and the reader's error()). `progress`, when given, is called with
    // the offset reached after every block; returning false stops the search
    // (the answer is then -1).
    qint64 findNext(tDumpReader &reader, qint64 start, bool *readError = nullptr,
                    const std::function<bool(qint64)> &progress = {}) const;

    // The first match that starts in bytes[0 .. len - Pattern.size()], or -1.
    // Whole words are not looked at here.
    qsizetype findIn(const char *bytes, qsizetype len) const;

    // Bytes read a time (tests make blocks small to put matches on their seams).
    qint64 BlockSize = 1 << 20;

    // Two places of the pattern, each with the one or two bytes a file byte
    // must be there, are looked for first, many bytes a step; only where both
    // agree is the whole pattern compared. The places are those whose bytes
    // are the least common in files.
    struct tProbe {
        qsizetype At = 0;
        uchar Bytes[2] = {0, 0};
    };
    tProbe Probes[2];
    // False when a place of the pattern matches more than two bytes; then
    // every start is compared.
    bool Probed = false;
};

// The same as one call.
qint64 DumpFindText(tDumpReader &reader, const QString &text, bool matchCase, qint64 start,
                    const tCodePage &cp, bool *readError = nullptr);
