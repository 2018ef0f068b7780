#pragma once
// The total size of the status bar: a number in the user's format and its unit.
#include <QLocale>
#include <QString>

struct tSizeText {
    QString value; // "1,023", "3.52"
    QString unit;  // bytesWord, " KB", " MB", " GB" or " TB"
};

// Below 1024 bytes: the whole number with thousands separators and
// bytesWord (the " bytes" text of the current language); from there on the
// value in KB, MB, GB or TB with two decimals. The separators are the
// locale's, always with thousands grouping.
tSizeText FormatTotalSize(quint64 total, const QLocale &locale, const QString &bytesWord);
