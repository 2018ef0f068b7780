#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Fills the "%s" and "%d" placeholders of a text in order with the given
// values, in one pass: a value that itself holds "%" or "%1" stays as it is.
QString FormatMsg(const QString &pattern, const QStringList &values);

// The text without the blanks and control characters at either end.
QString TrimBlanksAndControls(const QString &text);

// The value of one hexadecimal digit (either letter case), or -1.
int HexDigitValue(char c);

// %XX sequences back to bytes; false for a '%' not followed by two hex digits.
bool PercentDecode(const QByteArray &in, QByteArray *out);
