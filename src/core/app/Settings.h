#pragma once
// The user settings (language, striped list, result window, verified copies)
// kept in an INI file named after the executable, and the code-page check that decides
// whether the Russian interface is offered.
#include <QByteArray>
#include <QString>
#include <stdexcept>

// In-memory settings; Language itself lives with the text table (LangTexts.h).
extern bool Line;       // paint every second row of the list on a light background
extern bool Show;       // show the result window after a finished copy or move
extern bool Verify;     // read every copy back from the disk and compare it (off unless chosen)
extern bool IniExisted; // the settings file existed when LoadSettings ran
extern int CodePageState; // 0 other, 1 Cyrillic, 2 Hebrew (set by DetectCodePage)
extern QString NameFilter; // the name filter last used to add a folder ("*.jpg; *.png"), empty for every file
extern QString SettingsFileName;

// A settings write the system refused; what() is "Unable to write to <path>".
class tSettingsWriteError : public std::runtime_error {
public:
    explicit tSettingsWriteError(const QString &path);
};

void DetectCodePage();  // from LC_ALL, then LC_CTYPE, then LANG
void LoadSettings();    // DetectCodePage, find the file, read the keys
void SaveSettings();    // writes every key; throws tSettingsWriteError

// The code-page kind of a locale name such as "ru_RU.UTF-8" or "sr_RS@latin":
// 1 for a language whose Windows ANSI code page is 1251, 2 for Hebrew and
// Yiddish, 0 for anything else (also "C", "POSIX" and the empty name).
int CodePageStateForLocale(const QByteArray &localeName);

// An INI value taken as an integer: optional sign, then decimal digits, or
// hexadecimal digits after "$", "0x" or "0X"; blanks around it are ignored.
// False for anything else, including an empty text and a value that does
// not fit in 32 bits.
bool ParseIniInteger(const QByteArray &text, qint32 *value);

// The value of Key in Section of an INI text (first match, names compared
// without regard to case); false when the section or key is missing.
bool FindIniValue(const QByteArray &content, const QByteArray &section, const QByteArray &key,
                  QByteArray *value);
// The INI text with Key of Section set to Value: an existing line is
// replaced, a missing key is added at the end of its section, a missing
// section at the end of the text. Every other line stays as it was.
QByteArray SetIniValue(const QByteArray &content, const QByteArray &section, const QByteArray &key,
                       const QByteArray &value);

// The executable's full path (QCoreApplication::applicationFilePath, or
// /proc/self/exe before the application object exists).
QString ProgramFilePath();
// Tests pretend the program lies elsewhere; an empty path restores the real one.
void SetProgramFilePathForTest(const QString &path);

// Where a file of the program named <executable base name><suffix> lives:
// beside the executable when that folder is writable, else in
// $<xdgVariable>/kovrin-files/ (default ~/<xdgDefault>/kovrin-files/).
QString ProgramDataFilePath(const QString &suffix, const char *xdgVariable, const QString &xdgDefault);
