// The shell layer's pure parts: failure results and their texts, desktop
// entries and their Exec lines, and the application registry's precedence.
#include "core/util/DesktopEntries.h"
#include "core/util/ShellErrors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>

namespace {

// Codes 2, 3 and 11 take the system's errno text, and 3 shares ENOENT's text with 2, even though
// the table holds its own texts for 2 and 3. Code 0 has a text, while 1, 4, negative codes and
// codes above 32 have none.
TEST(ShellErrors, EachResultGetsItsTextAndUnknownResultsNone)
{
    const QString noEntry = QString::fromLocal8Bit(std::strerror(ENOENT));
    struct Case { int result; QString text; };
    const Case cases[] = {
        {0, QStringLiteral("The operating system is out of memory or resources")},
        {5, QStringLiteral("The operating system denied access to the specified file.")},
        {27, QStringLiteral("The filename association is incomplete or invalid.")},
        {30, QStringLiteral("The DDE transaction could not be completed because other DDE transactions were being processed.")},
        {29, QStringLiteral("The DDE transaction failed.")},
        {28, QStringLiteral("The DDE transaction could not be completed because the request timed out.")},
        {32, QStringLiteral("The specified dynamic-link library was not found.")},
        {31, QStringLiteral("There is no application associated with the given filename extension.")},
        {8, QStringLiteral("There was not enough memory to complete the operation.")},
        {26, QStringLiteral("A sharing violation occurred.")},
        // the system's own words come before the table's
        {2, noEntry},
        {3, noEntry},
        {11, QString::fromLocal8Bit(std::strerror(ENOEXEC))},
        // success and results without a text
        {33, QString()},
        {42, QString()},
        {1, QString()},
        {4, QString()},
        {-1, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShellExecuteErrorText(c.result), c.text) << "result " << c.result;

    // The table's rows follow this order of codes, not numeric order, so row 7 holds code 2 and
    // row 10 holds code 3.
    const int order[] = {0, 5, 27, 30, 29, 28, 32, 2, 31, 8, 3, 26};
    for (int i = 0; i < ShellExecuteErrorCount; ++i)
        EXPECT_EQ(ShellExecuteErrors[i].Code, order[i]) << "row " << i;
    EXPECT_STREQ(ShellExecuteErrors[7].Text, "The specified file was not found.");
    EXPECT_STREQ(ShellExecuteErrors[10].Text, "The specified path was not found.");
}

// A nonzero errno decides the result whatever the application flags say. With errno 0, no
// application gives seNoAssoc, and an application that is not usable or whose launcher did not
// start gives seAssocIncomplete.
TEST(ShellErrors, DesktopFailuresMapOntoResults)
{
    struct Case { int err; bool hasApp, usable, started; int result; };
    const Case cases[] = {
        {0, true, true, true, seSuccess},
        {ENOENT, true, true, true, seFileNotFound},
        {ENOTDIR, true, true, true, sePathNotFound},
        {EACCES, true, true, true, seAccessDenied},
        {EPERM, true, true, true, seAccessDenied},
        {ENOMEM, true, true, true, seOutOfMemory},
        {EMFILE, true, true, true, seOutOfResources},
        {ETXTBSY, true, true, true, seShare},
        // the file's own state is reported before its type's applications
        {EACCES, false, false, false, seAccessDenied},
        {0, false, false, true, seNoAssoc},
        {0, true, false, true, seAssocIncomplete},
        {0, true, true, false, seAssocIncomplete},
    };
    for (const Case &c : cases) {
        tOpenAttempt a;
        a.Errno = c.err;
        a.HasApplication = c.hasApp;
        a.ApplicationUsable = c.usable;
        a.LauncherStarted = c.started;
        EXPECT_EQ(ShellResultOf(a), c.result) << "errno " << c.err << " app " << c.hasApp << c.usable << c.started;
    }
}

// Only the [Desktop Entry] group is read, so the action's Exec and Name are ignored. Blanks around
// "=" are trimmed. MimeType splits at semicolons, keeps an escaped "\;" inside an item and drops
// empty items. Exec's %F makes acceptsFiles true, and a text with no [Desktop Entry] group returns
// false.
TEST(DesktopEntry, ReadsTheDesktopEntryGroupOnly)
{
    tDesktopEntry e;
    ASSERT_TRUE(ParseDesktopEntry(R"(# comment
[Desktop Entry]
Type=Application
Name = Text Editor
Name[ru]=Редактор
Name[de]=Texteditor
Exec=edit %F
MimeType=text/plain;text/x-c\;odd;;
NoDisplay=true
Icon=accessories-text-editor

[Desktop Action new]
Exec=other %u
Name=Other
)",
                                  e));
    EXPECT_EQ(e.Type, QStringLiteral("Application"));
    EXPECT_EQ(e.displayName(0), QStringLiteral("Text Editor"));
    EXPECT_EQ(e.displayName(1), QStringLiteral("Редактор"));
    EXPECT_EQ(e.Exec, QStringLiteral("edit %F"));
    EXPECT_EQ(e.MimeTypes, (QStringList{QStringLiteral("text/plain"), QStringLiteral("text/x-c;odd")}));
    EXPECT_TRUE(e.NoDisplay);
    EXPECT_FALSE(e.Hidden);
    EXPECT_TRUE(e.acceptsFiles());

    tDesktopEntry none;
    EXPECT_FALSE(ParseDesktopEntry("[Desktop Action x]\nExec=a\n", none));
}

// %f and %F insert the path as one word, blanks and line breaks included. %u and %U give a file
// URL with blanks and non-UTF-8 bytes percent-encoded, such as 0xFF as %FF. A code inside a word
// is replaced in place, %% gives one %, and an unterminated quote yields an empty list.
TEST(DesktopEntry, ExecLinesBecomeArgumentVectors)
{
    struct Case {
        const char *execLine; // as written in the file, after "Exec="
        QByteArray path;
        QStringList args;     // empty: the line does not parse
    };
    const QString spaced = QStringLiteral("/tmp/my files/a b.txt");
    const Case cases[] = {
        {"app %f", "/tmp/my files/a b.txt", {"app", spaced}},
        {"app %F", "/tmp/-rf", {"app", "/tmp/-rf"}},
        {"app --file=%f", "/tmp/x", {"app", "--file=/tmp/x"}},
        {"app %U", "/tmp/my files/a b.txt", {"app", "file:///tmp/my%20files/a%20b.txt"}},
        {"app %u", "/tmp/\xff\xfe.bin", {"app", "file:///tmp/%FF%FE.bin"}},
        {"app %f", "/tmp/line\nbreak", {"app", "/tmp/line\nbreak"}},
        // quoting: blanks inside quotes, escaped quote, dollar and backslash
        {R"("/opt/my app/run" --title "a \\"quoted\\" \\$HOME \\\\" %f)", "/f",
         {"/opt/my app/run", "--title", R"(a "quoted" $HOME \)", "/f"}},
        {R"(app 'single quoted' "" %f)", "/f", {"app", "single quoted", "", "/f"}},
        {R"(app\sname %f)", "/f", {"app", "name", "/f"}}, // \s is a blank, so two words
        {"app --ratio=100%% %f", "/f", {"app", "--ratio=100%", "/f"}},
        // %i, %c and %k; deprecated and unknown codes vanish
        {"app %i %c %k %d %D %n %N %v %m %z %f", "/f",
         {"app", "--icon", "ed-icon", "Editor", "/apps/ed.desktop", "/f"}},
        // no file code: the file still reaches the program
        {"app --new-window", "/tmp/my files/a b.txt", {"app", "--new-window", spaced}},
        // broken lines
        {R"(app "unterminated %f)", "/f", {}},
        {"app 'open %f", "/f", {}},
    };
    for (const Case &c : cases) {
        tDesktopEntry e;
        ASSERT_TRUE(ParseDesktopEntry(QByteArray("[Desktop Entry]\nType=Application\nName=Editor\nIcon=ed-icon\nExec=")
                                          + c.execLine + '\n',
                                      e));
        // %k expands to this path, the entry's own file.
        e.FilePath = QStringLiteral("/apps/ed.desktop");
        EXPECT_EQ(ExecArguments(e, c.path), c.args) << c.execLine;
    }
}

// With no Icon set, %i yields nothing, not a lone "--icon".
TEST(DesktopEntry, IconCodeWithoutIconGivesNoWords)
{
    tDesktopEntry e;
    e.Exec = QStringLiteral("app %i %f");
    EXPECT_EQ(ExecArguments(e, "/f"), (QStringList{"app", "/f"}));
}

// Lists split at semicolons, and a trailing semicolon adds no empty item. Groups other than the
// three named ones are ignored.
TEST(MimeAppsList, GroupsAndListsAreRead)
{
    const tMimeAppsList l = ParseMimeAppsList(R"([Default Applications]
text/plain=a.desktop;b.desktop
[Added Associations]
text/plain=c.desktop;
image/png=d.desktop
[Removed Associations]
text/plain=e.desktop
[Other]
text/plain=x.desktop
)");
    EXPECT_EQ(l.Default.value("text/plain"), (QStringList{"a.desktop", "b.desktop"}));
    EXPECT_EQ(l.Added.value("text/plain"), QStringList{"c.desktop"});
    EXPECT_EQ(l.Added.value("image/png"), QStringList{"d.desktop"});
    EXPECT_EQ(l.Removed.value("text/plain"), QStringList{"e.desktop"});
}

// A user's and a system's configuration and application folders.
class Registry : public ::testing::Test {
protected:
    // Builds user and system configuration and data folders under a temporary folder. The name in
    // Desktops makes etc/<name>-mimeapps.list the desktop-specific file that a later test writes.
    void SetUp() override
    {
        dirs.ConfigHome = tmp.path() + QStringLiteral("/config");
        dirs.ConfigDirs = {tmp.path() + QStringLiteral("/etc")};
        dirs.DataHome = tmp.path() + QStringLiteral("/home");
        dirs.DataDirs = {tmp.path() + QStringLiteral("/sys")};
        dirs.Desktops = {QStringLiteral("kovrin")};
        // system applications
        app("sys", "alpha.desktop", "Alpha", "true %f", "text/plain;");
        app("sys", "beta.desktop", "Beta", "true %U", "text/plain;");
        app("sys", "gamma.desktop", "Gamma", "true %f", "text/plain;image/png;", "NoDisplay=true\n");
        app("sys", "delta.desktop", "Delta", "true %f", "text/plain;");
        app("sys", "noexec.desktop", "NoExec", "", "text/plain;");
        app("sys", "missing.desktop", "Missing program", "kovrin-no-such-program %f", "text/plain;");
        app("sys", "plain.desktop", "Plain", "true", "");
        app("sys", "sub/nested.desktop", "Nested", "true %f", "text/x-csrc;");
        app("sys", "Zed.desktop", "zed", "true %f", "text/plain;");
        // the user hides delta and adds epsilon, which names no type itself
        app("home", "delta.desktop", "Delta", "true %f", "text/plain;", "Hidden=true\n");
        app("home", "epsilon.desktop", "Epsilon", "true %f", "");
        tmp.write("sys/applications/mimeapps.list", "[Default Applications]\ntext/plain=beta.desktop\nimage/png=gamma.desktop\n");
    }

    // Writes <where>/applications/<id>. An empty exec or types leaves out the Exec or MimeType key
    // entirely, so noexec has no Exec, and plain and epsilon name no type.
    void app(const char *where, const char *id, const char *name, const char *exec, const char *types,
             const QByteArray &extra = {})
    {
        QByteArray text = "[Desktop Entry]\nType=Application\nName=" + QByteArray(name) + '\n';
        if (*exec)
            text += "Exec=" + QByteArray(exec) + '\n';
        if (*types)
            text += "MimeType=" + QByteArray(types) + '\n';
        tmp.write(QByteArray(where) + "/applications/" + id, text + extra);
    }

    // Builds a fresh registry on each call, so files a test writes before calling it are seen.
    tAppRegistry load()
    {
        tAppRegistry r;
        r.load(dirs);
        return r;
    }

    tTempDir tmp;
    tAppDirs dirs;
};

// A file in a subfolder gets an id that joins folder and name with "-". The user's Hidden copy
// removes delta altogether. Beta leads as the system default, then alpha and Zed follow, while
// gamma, noexec and missing are left out.
TEST_F(Registry, SystemDefaultFirstThenTheOthersByName)
{
    const tAppRegistry r = load();
    EXPECT_EQ(r.entry("sub-nested.desktop")->Name, QStringLiteral("Nested"));
    EXPECT_EQ(r.entry("delta.desktop"), nullptr); // hidden by the user's copy
    EXPECT_FALSE(r.associationsFor("text/plain").contains("delta.desktop"));
    // gamma is associated but not displayed; noexec and missing cannot start
    EXPECT_TRUE(r.associationsFor("text/plain").contains("gamma.desktop"));
    QString def;
    EXPECT_EQ(r.applicationsFor({"text/plain"}, &def),
              (QStringList{"beta.desktop", "alpha.desktop", "Zed.desktop"}));
    EXPECT_EQ(def, QStringLiteral("beta.desktop"));
}

// gone.desktop names no loaded entry, so alpha is the user's default. Beta and Zed are removed
// although beta was the system default. Epsilon, which names no type itself, joins through Added
// Associations and comes first. The desktop-specific file sets image/png's default, but its Added
// Associations are not taken.
TEST_F(Registry, UserChoicesOverrideTheSystem)
{
    tmp.write("config/mimeapps.list", "[Default Applications]\n"
                                      "text/plain=gone.desktop;alpha.desktop\n"
                                      "[Added Associations]\n"
                                      "text/plain=epsilon.desktop;\n"
                                      "[Removed Associations]\n"
                                      "text/plain=beta.desktop;Zed.desktop\n");
    // a desktop-specific file may only name a default, and it comes first
    tmp.write("etc/kovrin-mimeapps.list", "[Default Applications]\nimage/png=alpha.desktop\n"
                                          "[Added Associations]\nimage/png=beta.desktop\n");
    const tAppRegistry r = load();
    QString def;
    EXPECT_EQ(r.applicationsFor({"text/plain"}, &def), (QStringList{"alpha.desktop", "epsilon.desktop"}));
    EXPECT_EQ(def, QStringLiteral("alpha.desktop"));
    EXPECT_EQ(r.associationsFor("text/plain").first(), QStringLiteral("epsilon.desktop"));
    EXPECT_EQ(r.defaultFor("image/png"), QStringLiteral("alpha.desktop"));
    EXPECT_FALSE(r.associationsFor("image/png").contains("beta.desktop"));
}

// Gamma is NoDisplay, yet it is listed because the system mimeapps.list makes it image/png's
// default.
TEST_F(Registry, ANoDisplayEntryStaysWhenItIsTheChosenDefault)
{
    const tAppRegistry r = load();
    EXPECT_EQ(r.applicationsFor({"image/png"}), QStringList{"gamma.desktop"});
}

// The first, more specific type's applications come before its parent's, and its application
// becomes the default. A type nothing is associated with gives an empty list. The file-taking list
// leaves out gamma (NoDisplay), delta (hidden), noexec and missing as well as Plain.
TEST_F(Registry, SpecificTypeBeforeItsParentAndFallbackToEveryFileTaker)
{
    const tAppRegistry r = load();
    QString def;
    EXPECT_EQ(r.applicationsFor({"text/x-csrc", "text/plain"}, &def),
              (QStringList{"sub-nested.desktop", "alpha.desktop", "beta.desktop", "Zed.desktop"}));
    EXPECT_EQ(def, QStringLiteral("sub-nested.desktop"));
    EXPECT_TRUE(r.applicationsFor({"application/x-kovrin-unknown"}).isEmpty());
    // every displayed application that takes files; Plain takes none
    EXPECT_EQ(r.applicationsAcceptingFiles(),
              (QStringList{"alpha.desktop", "beta.desktop", "epsilon.desktop", "sub-nested.desktop", "Zed.desktop"}));
}

} // namespace
