#pragma once
// The desktop's application registry, read the freedesktop way: desktop
// entries (*.desktop) under $XDG_DATA_HOME/applications and
// $XDG_DATA_DIRS/applications, and the user's and system's choices in the
// mimeapps.list files. No widgets; the open-with chooser lists what this
// finds and starts the chosen entry with an argument vector built here.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The [Desktop Entry] group of one desktop entry, as far as starting a
// program with a file needs it.
struct tDesktopEntry {
    QString Id;       // desktop file id: the path below applications/ with '/' as '-'
    QString FilePath; // the file it was read from (%k)
    QString Type;
    QString Name;     // untranslated
    QString NameRu;   // Name[ru], empty when missing
    QString Exec;
    QString TryExec;
    QString Path;     // working folder, may be empty
    QString Icon;
    QStringList MimeTypes;
    bool Hidden = false;
    bool NoDisplay = false;
    bool Terminal = false;

    // The name in the interface language (0 English, 1 Russian).
    QString displayName(int language) const;
    // An application the program can start: Type=Application, not Hidden,
    // with an Exec line that parses.
    bool startable() const;
    // Its Exec line takes files or URLs (%f, %F, %u or %U).
    bool acceptsFiles() const;
};

// Reads the [Desktop Entry] group of a desktop entry's text. False when the
// group is missing. Localized keys other than Name[ru] are ignored; values
// are unescaped (\s \n \t \r \\); list values are split at unescaped ';'.
bool ParseDesktopEntry(const QByteArray &data, tDesktopEntry &entry);

// Splits an Exec value (already unescaped as a string value) into words by
// the quoting rules of desktop entries: blanks separate words; "..." quotes,
// inside which \" \` \$ \\ stand for the character; outside quotes a
// backslash takes the next character literally and '...' quotes without
// escapes. False (and no words) for an unterminated quote or a trailing
// backslash. Field codes are left in the words.
bool SplitExecLine(const QString &exec, QStringList &words);

// The argument vector (program first) that starts `entry` with one local
// file. %f and %F give the path, %u and %U the file's URL (percent-encoded
// from the native bytes), each as part of its own word and never split; %c
// the name, %k the entry's file; %i the two words "--icon" and the icon, or
// nothing without an icon; %% a '%'; any other field code is dropped, and a
// word made only of dropped codes disappears. When the line has no file
// code the path is appended as the last word, so the file is never lost.
// Empty when the Exec line does not parse.
QStringList ExecArguments(const tDesktopEntry &entry, const QByteArray &nativePath, int language = 0);

// The mimeapps.list groups of one file: type -> desktop ids, in file order.
struct tMimeAppsList {
    QHash<QString, QStringList> Default, Added, Removed;
};
tMimeAppsList ParseMimeAppsList(const QByteArray &data);

// Where the registry is read from, in precedence order (the first wins).
struct tAppDirs {
    QString ConfigHome;      // $XDG_CONFIG_HOME or ~/.config
    QStringList ConfigDirs;  // $XDG_CONFIG_DIRS or /etc/xdg
    QString DataHome;        // $XDG_DATA_HOME or ~/.local/share
    QStringList DataDirs;    // $XDG_DATA_DIRS or /usr/local/share:/usr/share
    QStringList Desktops;    // $XDG_CURRENT_DESKTOP, lower case
};
tAppDirs AppDirsFromEnvironment();

// Every desktop entry and mimeapps.list of the desktop, read once.
class tAppRegistry {
public:
    void load(const tAppDirs &dirs);

    // The installed entry with this id (the first application folder that
    // has it), or null. Hidden entries count as not installed.
    const tDesktopEntry *entry(const QString &id) const;

    // The applications registered for a type (its own associations only):
    // each mimeapps.list's Added Associations in precedence order, then the
    // entries whose MimeType= lists the type; Removed Associations hide an
    // application from that file's level downward.
    QStringList associationsFor(const QString &mimeType) const;
    // The default application of a type: the first installed id of the
    // first Default Applications line for the type; without one, the first
    // association. Empty when none.
    QString defaultFor(const QString &mimeType) const;

    // The chooser's list for a file whose type is `mimeTypes[0]` and whose
    // more general types follow (text/x-csrc, text/plain, ...): the default
    // first, then every other association of each type in turn. Entries
    // that cannot be started and NoDisplay entries are left out, except that
    // a NoDisplay entry named as the default is kept: the user chose it.
    // The others follow sorted by name in the given language.
    QStringList applicationsFor(const QStringList &mimeTypes, QString *defaultId = nullptr, int language = 0) const;
    // Every startable, displayed application that takes files, by name.
    QStringList applicationsAcceptingFiles(int language = 0) const;

private:
    // One folder of the lookup order: its mimeapps.list files merged (the
    // desktop-specific ones give defaults only) and, for an application
    // folder, its desktop entries.
    struct Level {
        tMimeAppsList list;
        int appDir = -1; // index into m_appDirs for an application folder
    };
    QString explicitDefault(const QString &mimeType) const;
    QString firstUsableAssociation(const QString &mimeType) const;
    void sortByName(QStringList &ids, int language) const;

    QList<Level> m_levels;          // in precedence order
    QStringList m_appDirs;          // application folders in precedence order
    QHash<QString, tDesktopEntry> m_entries; // effective entry per id
    QHash<QString, int> m_entryDir; // id -> index of the folder it came from
    QStringList m_order;            // ids in folder order, for stable listing
};
