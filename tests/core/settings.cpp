// The settings file and the code-page check, on real files in a temporary folder.
#include "core/app/Settings.h"
#include "core/texts/LangTexts.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>

namespace {

// Reads the whole file back. If the file cannot be opened, it returns the text "<unreadable>"
// rather than an empty array, so a missing file never equals an expected empty content by
// accident.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Truncates and rewrites the file. A failed open stops only this helper, because ASSERT returns
// from the void function, so the calling test goes on and fails at its own checks.
void WriteAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

// Sets an environment variable for the life of the object.
class EnvVar {
public:
    // Records the old value and whether the variable was set at all, then changes it. A null
    // QByteArray unsets the variable, while an empty non-null one sets it to empty text; the
    // code-page test tells these two apart.
    EnvVar(const char *name, const QByteArray &value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Undoes exactly this object's change: a variable that existed gets its old text back, and one
    // that did not is removed again. Nested objects unwind in reverse order, so stacked overrides
    // restore cleanly.
    ~EnvVar()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
private:
    // Holds the caller's pointer and copies no text, so the name must outlive the object; every
    // caller here passes a string literal.
    const char *name_;
    QByteArray old_;
    bool had_;
};

// The program "lies" in a temporary folder as <tmp>/kovrin-files; its
// settings file is then <tmp>/kovrin-files.ini. The locale is Russian unless
// a test says otherwise, so that the stored language is honoured.
class SettingsFile : public ::testing::Test {
protected:
    // Members are built in declaration order before SetUp, so each test in this fixture starts
    // with a Russian LC_ALL and no XDG_CONFIG_HOME. Both are restored when the fixture is
    // destroyed, after TearDown.
    QTemporaryDir dir;
    QString ini;
    EnvVar lcAll{"LC_ALL", "ru_RU.UTF-8"};
    EnvVar config{"XDG_CONFIG_HOME", QByteArray()};

    // The settings are globals that survive from test to test, so they are reset here. Line, Show
    // and IniExisted get values opposite to a first run's, so each test can see that loading
    // really set them.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The settings file is looked for beside the program path, so pointing that path into the
        // temporary folder makes the file at ini the one that is read and written.
        SetProgramFilePathForTest(dir.filePath(QStringLiteral("kovrin-files")));
        ini = dir.filePath(QStringLiteral("kovrin-files.ini"));
        Language = 0;
        Line = Show = false;
        IniExisted = true;
        SettingsFileName.clear();
    }
    void TearDown() override
    {
        SetProgramFilePathForTest(QString());
        Language = 0;
        LangIndex = 0;
    }
};

// The value starts at 12345 and is checked only on success. The cases pin the rules: "$FFFFFFFF"
// wraps to -1 as 32-bit hex, but "$100000000" is rejected. A sign may come before a hex prefix
// ("-$10" is -16) but not after it ("$-1"). Outer blanks are allowed, inner ones are not.
TEST(IniInteger, AcceptsDecimalAndThePrefixedHexForms)
{
    struct Case { const char *text; bool ok; qint32 value; };
    const Case cases[] = {
        {"0", true, 0}, {"1", true, 1}, {"-1", true, -1}, {"+7", true, 7},
        {" 1 ", true, 1}, {"\t12", true, 12},
        {"0x0", true, 0}, {"0X1F", true, 31}, {"$10", true, 16}, {"$ff", true, 255},
        {"$FFFFFFFF", true, -1}, {"-$10", true, -16},
        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0}, {"99999999999999999999", false, 0}, {"$100000000", false, 0},
        {"", false, 0}, {" ", false, 0}, {"yes", false, 0}, {"on", false, 0}, {"1x", false, 0},
        {"1 2", false, 0}, {"$", false, 0}, {"0x", false, 0}, {"-", false, 0}, {"0xG", false, 0},
        {"$-1", false, 0}, {"1.0", false, 0}, {"\xD9\xA1", false, 0}, // Arabic-Indic one
    };
    for (const auto &c : cases) {
        qint32 v = 12345;
        EXPECT_EQ(ParseIniInteger(c.text, &v), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(v, c.value) << '"' << c.text << '"';
        }
    }
}

// The language part is matched without regard to case ("RU_ru.utf8" gives 1). The @latin modifier
// turns Serbian to 0, @cyrillic turns Uzbek to 1, "iw" and "yi" count as Hebrew, and whole words
// such as "rus" match nothing.
TEST(CodePage, LocaleLanguageDecidesCyrillicHebrewOrOther)
{
    struct Case { const char *locale; int want; };
    const Case cases[] = {
        {"ru_RU.UTF-8", 1}, {"ru", 1}, {"uk_UA", 1}, {"be_BY.UTF-8", 1}, {"bg_BG.CP1251", 1},
        {"kk_KZ", 1}, {"mk_MK.UTF-8", 1}, {"sr_RS.UTF-8", 1}, {"sr_RS.UTF-8@latin", 0},
        {"sr_RS@latin", 0}, {"uz_UZ.UTF-8", 0}, {"uz_UZ.UTF-8@cyrillic", 1}, {"RU_ru.utf8", 1},
        {"he_IL.UTF-8", 2}, {"iw_IL", 2}, {"yi", 2}, {"yi_US.UTF-8", 2},
        {"en_US.UTF-8", 0}, {"de_DE@euro", 0}, {"C", 0}, {"C.UTF-8", 0}, {"POSIX", 0}, {"", 0},
        {"rus", 0}, {"hebrew", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CodePageStateForLocale(c.locale), c.want) << '"' << c.locale << '"';
}

// Each block's variables are restored at its closing brace. The second block shows that an empty
// LC_ALL is skipped like an absent one, so LC_CTYPE decides.
TEST(CodePage, LcAllOverridesLcCtypeWhichOverridesLang)
{
    {
        EnvVar a("LC_ALL", "he_IL.UTF-8"), b("LC_CTYPE", "en_US.UTF-8"), c("LANG", "ru_RU.UTF-8");
        DetectCodePage();
        EXPECT_EQ(CodePageState, 2);
    }
    {
        EnvVar a("LC_ALL", ""), b("LC_CTYPE", "uk_UA.UTF-8"), c("LANG", "en_US.UTF-8");
        DetectCodePage();
        EXPECT_EQ(CodePageState, 1);
    }
    {
        EnvVar a("LC_ALL", QByteArray()), b("LC_CTYPE", QByteArray()), c("LANG", "ru_RU.UTF-8");
        DetectCodePage();
        EXPECT_EQ(CodePageState, 1);
    }
    {
        EnvVar a("LC_ALL", QByteArray()), b("LC_CTYPE", QByteArray()), c("LANG", QByteArray());
        DetectCodePage();
        EXPECT_EQ(CodePageState, 0);
    }
}

// A value that is not a number by ParseIniInteger's rules falls back to its default: Language 0,
// Line and Show on. Any nonzero Language loads as 1 ("$10" is 16 and still gives 1), and any
// nonzero Line or Show is on. Keys outside [Parameters] are ignored, and a trailing "; not a
// number" makes the value invalid.
TEST_F(SettingsFile, ReadsEachValueAsANumberOrFallsBackToTheDefault)
{
    struct Case { const char *content; int language; bool line, show; };
    const Case cases[] = {
        {"[Parameters]\nLanguage=1\nLine=0\nShow=0\n", 1, false, false},
        {"[Parameters]\nShow=0x0\nLine=-1\nLanguage=$10\n", 1, true, false},
        {"[Parameters]\nShow=yes\nLine=0X1F\nLanguage=no\n", 0, true, true},
        {"[Parameters]\nShow=\nLine=\nLanguage=\n", 0, true, true},
        {"[Parameters]\r\nLanguage = 1 \r\nLine= 0\r\nShow =0\r\n", 1, false, false},
        {"[parameters]\nLANGUAGE=1\nline=0\n", 1, false, true},       // names ignore case
        {"[Parameters]\nLine=99999999999\nShow=-0\n", 0, true, false}, // too big: default
        {"[Other]\nLine=0\nShow=0\n[Parameters]\nLanguage=1\n", 1, true, true},
        {"[Parameters]\nLine=0\nLine=1\n", 0, false, true},           // the first one counts
        {"\xEF\xBB\xBF[Parameters]\nLine=0\n", 0, false, true},       // byte-order mark
        {"; comment\n[Parameters]\n;Line=0\nShow = 0 ; not a number\n", 0, true, true},
    };
    for (const auto &c : cases) {
        WriteAll(ini, c.content);
        LoadSettings();
        EXPECT_TRUE(IniExisted);
        EXPECT_EQ(Language, c.language) << c.content;
        EXPECT_EQ(Line, c.line) << c.content;
        EXPECT_EQ(Show, c.show) << c.content;
    }
    // Loading also records which file it used, here the one beside the program.
    EXPECT_EQ(SettingsFileName, ini);
}

// A stored Language=1 holds only when CodePageState is 1. Elsewhere it loads as 0 while the file
// stays untouched, and only the SaveSettings at the end writes the 0 out.
TEST_F(SettingsFile, RussianIsForcedOffOutsideCyrillicLocalesUntilTheNextSave)
{
    const QByteArray stored = "[Parameters]\nLanguage=1\nLine=0\nShow=1\n";
    struct Case { const char *locale; int cps, language; };
    const Case cases[] = {{"ru_RU.UTF-8", 1, 1}, {"en_US.UTF-8", 0, 0}, {"he_IL.UTF-8", 2, 0}, {"C", 0, 0}};
    for (const auto &c : cases) {
        EnvVar lc("LC_ALL", c.locale);
        WriteAll(ini, stored);
        LoadSettings();
        EXPECT_EQ(CodePageState, c.cps) << c.locale;
        EXPECT_EQ(Language, c.language) << c.locale;
        EXPECT_EQ(ReadAll(ini), stored) << "loading never writes";
    }
    // Each loop iteration's lc was restored at its end. This one sets English again, so the reload
    // forces Language to 0, and saving writes that 0 while keeping Line=0 and Show=1 from the
    // file.
    EnvVar lc("LC_ALL", "en_US.UTF-8");
    LoadSettings();
    SaveSettings();
    EXPECT_EQ(ReadAll(ini), "[Parameters]\nLanguage=0\nLine=0\nShow=1\n");
}

// Language is set to 1 first, to show that loading without a file resets it to 0.
TEST_F(SettingsFile, FirstRunHasNoFileAndAFolderOfThatNameDoesNotCount)
{
    Language = 1;
    LoadSettings();
    EXPECT_FALSE(IniExisted);
    EXPECT_EQ(Language, 0);
    EXPECT_TRUE(Line);
    EXPECT_TRUE(Show);
    EXPECT_FALSE(QFile::exists(ini)) << "loading creates nothing";

    // A folder bearing the settings file's name is not a settings file: IniExisted stays false and
    // the defaults hold.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("kovrin-files.ini")));
    LoadSettings();
    EXPECT_FALSE(IniExisted);
    EXPECT_TRUE(Line);
    EXPECT_TRUE(Show);
}

// The generator has a fixed seed, so the junk is the same on every run. IniExisted is true in
// every case because a file exists, even when nothing in it can be used.
TEST_F(SettingsFile, DamagedFilesGiveTheDefaults)
{
    std::mt19937 rng(20111119);
    QByteArray binary(4096, '\0');
    for (auto &b : binary)
        b = char(rng());
    QByteArray garbage(5 * 1024 * 1024, '\0');
    for (auto &b : garbage)
        b = char(rng() % 96 + 32); // printable, with '[' and '=' among them
    // Settings that lie only beyond the first mebibyte of junk are not looked for.
    QByteArray hugeThenSection(3 * 1024 * 1024, 'x');
    hugeThenSection += "\n[Parameters]\nLine=0\nShow=0\n";

    // The last case keeps 18 bytes, "[Parameters]\nLine=" with the 0 cut off, so Line has an empty
    // value and takes its default. "Line=0" with no section header is ignored too.
    const QByteArray files[] = {
        QByteArray(), binary, garbage, hugeThenSection, "Line=0\nShow=0\n", "[Parameters", "[]\n=\n=0\n",
        QByteArray(100000, '\n'), QByteArray("[Parameters]\nLine=0", 18),
    };
    for (const auto &content : files) {
        WriteAll(ini, content);
        LoadSettings();
        EXPECT_TRUE(IniExisted);
        EXPECT_EQ(Language, 0) << content.size();
        EXPECT_TRUE(Line) << content.size();
        EXPECT_TRUE(Show) << content.size();
    }
}

// Saving rewrites existing keys in place under their canonical spelling ("show = 0" becomes
// "Show=1"). It appends the missing ones at the end of [Parameters], keeps other keys and sections
// and the file's line ending, adds a line break after text with none, and creates the section when
// it is absent. SettingsFileName is set by hand because no load ran first.
TEST_F(SettingsFile, SaveWritesAllThreeKeysAndKeepsEverythingElse)
{
    struct Case { const char *before, *after; };
    const Case cases[] = {
        {"", "[Parameters]\nLanguage=1\nLine=0\nShow=1\n"},
        {"; mine\n[Window]\nLeft=10\n\n[Parameters]\nLine=1\nColor=red\n\n[Tail]\nx=1\n",
         "; mine\n[Window]\nLeft=10\n\n[Parameters]\nLine=0\nColor=red\nLanguage=1\nShow=1\n\n[Tail]\nx=1\n"},
        {"[Parameters]\r\nshow = 0\r\n[Other]\r\nk=v", "[Parameters]\r\nShow=1\r\nLanguage=1\r\nLine=0\r\n[Other]\r\nk=v"},
        {"[Other]\nk=v", "[Other]\nk=v\n[Parameters]\nLanguage=1\nLine=0\nShow=1\n"},
        {"[Parameters]\nShow=0", "[Parameters]\nShow=1\nLanguage=1\nLine=0\n"},
    };
    for (const auto &c : cases) {
        WriteAll(ini, c.before);
        Language = 1;
        Line = false;
        Show = true;
        SettingsFileName = ini;
        SaveSettings();
        EXPECT_EQ(ReadAll(ini).toStdString(), std::string(c.after));
        // The new file replaced the old one whole: no temporary file left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kovrin-files.ini")});
        // And reading it back gives what was saved.
        LoadSettings();
        EXPECT_EQ(Language, 1);
        EXPECT_FALSE(Line);
        EXPECT_TRUE(Show);
    }
}

// A first-run save writes all three defaults to the file beside the program.
TEST_F(SettingsFile, FirstRunSaveCreatesTheFileBesideTheProgram)
{
    LoadSettings();
    ASSERT_FALSE(IniExisted);
    SaveSettings();
    EXPECT_EQ(ReadAll(ini), "[Parameters]\nLanguage=0\nLine=1\nShow=1\n");
    EXPECT_FALSE(IniExisted) << "stays as it was at start-up for the whole run";
}

// No folder can be made below the plain file "usr", so the file is looked for under
// XDG_CONFIG_HOME in a folder named after the program. The save succeeds there although that
// folder did not exist, so the folders are made along the way. The later rel overrides cfg and is
// undone first.
TEST_F(SettingsFile, UnwritableProgramFolderMovesTheFileToTheConfigFolder)
{
    // A program folder that cannot be written (here: it cannot even exist,
    // since a plain file stands in its way; that holds also for root).
    WriteAll(dir.filePath(QStringLiteral("usr")), "not a folder");
    SetProgramFilePathForTest(dir.filePath(QStringLiteral("usr/bin/kovrin-files")));
    EnvVar cfg("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    LoadSettings();
    EXPECT_EQ(SettingsFileName, dir.filePath(QStringLiteral("config/kovrin-files/kovrin-files.ini")));
    SaveSettings();
    EXPECT_EQ(ReadAll(SettingsFileName), "[Parameters]\nLanguage=0\nLine=1\nShow=1\n");

    // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
    EnvVar rel("XDG_CONFIG_HOME", "relative/config");
    LoadSettings();
    EXPECT_EQ(SettingsFileName, QDir::homePath() + QStringLiteral("/.config/kovrin-files/kovrin-files.ini"));
}

// The plain file "blocker" stops both the program folder and the configuration folder. The save
// throws a std::runtime_error whose text names the configuration path, not the program folder's.
TEST_F(SettingsFile, RefusedWriteRaisesUnableToWrite)
{
    WriteAll(dir.filePath(QStringLiteral("blocker")), "a file, not a folder");
    SetProgramFilePathForTest(dir.filePath(QStringLiteral("blocker/bin/kovrin-files")));
    EnvVar cfg("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("blocker/config")).toLocal8Bit());
    LoadSettings();
    const QString expected = QStringLiteral("Unable to write to ") + dir.filePath(QStringLiteral("blocker/config/kovrin-files/kovrin-files.ini"));
    try {
        SaveSettings();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), expected);
    }

    // A folder standing where the file should be cannot be replaced either.
    SetProgramFilePathForTest(dir.filePath(QStringLiteral("kovrin-files")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("kovrin-files.ini")));
    LoadSettings();
    EXPECT_THROW(SaveSettings(), tSettingsWriteError);
    EXPECT_TRUE(QFileInfo(ini).isDir());
}

// Each \n or \r in the filter becomes one blank, so "[Other]" inside the value starts no section
// when read back. The key comes after the appended Language and Show, and once written it stays as
// an empty key after clearing.
TEST_F(SettingsFile, NameFilterIsKeptOnOneLineOfItsOwn)
{
    // Absent until a filter is used; then one line among the others, also
    // when what was typed held line breaks; cleared, it stays as an empty key.
    WriteAll(ini, "[Parameters]\nLine=1\nColor=red\n[Other]\nk=v\n");
    LoadSettings();
    EXPECT_TRUE(NameFilter.isEmpty());
    SaveSettings();
    EXPECT_FALSE(ReadAll(ini).contains("NameFilter"));

    NameFilter = QString::fromUtf8("*.jpg;\n*.png\r[Other]\nk=\xD1\x84\xD0\xBE\xD1\x82\xD0\xBE*");
    SaveSettings();
    EXPECT_EQ(ReadAll(ini).toStdString(),
              "[Parameters]\nLine=1\nColor=red\nLanguage=0\nShow=1\n"
              "NameFilter=*.jpg; *.png [Other] k=\xD1\x84\xD0\xBE\xD1\x82\xD0\xBE*\n[Other]\nk=v\n");
    NameFilter.clear();
    LoadSettings();
    EXPECT_EQ(NameFilter, QString::fromUtf8("*.jpg; *.png [Other] k=\xD1\x84\xD0\xBE\xD1\x82\xD0\xBE*"));

    NameFilter.clear();
    SaveSettings();
    LoadSettings();
    EXPECT_TRUE(NameFilter.isEmpty());
    EXPECT_TRUE(ReadAll(ini).contains("\nNameFilter=\n"));
}

// 3ll << 30 is 3,221,225,472 bytes. Saving refuses rather than rewriting a file too large to read,
// and the size afterwards proves the file was left as it was.
TEST_F(SettingsFile, FileLargerThanTheReadingCapIsKeptAndNotWritten)
{
    SetProgramFilePathForTest(dir.filePath(QStringLiteral("kovrin-files")));
    // Sparse: 3 GiB that cost nothing, and that must never be read whole.
    {
        QFile big(ini);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.write("[Parameters]\r\nLanguage=1\r\n") > 0);
        ASSERT_TRUE(big.resize(3ll << 30));
    }
    LoadSettings();
    EXPECT_THROW(SaveSettings(), tSettingsWriteError);
    EXPECT_EQ(QFileInfo(ini).size(), 3ll << 30);
}

} // namespace

// Verifying copies: off unless chosen, under a key of its own that appears
// once it was chosen and keeps the choice either way.
TEST_F(SettingsFile, VerifyIsOffUntilChosenAndKeptUnderItsOwnKey)
{
    // Loading without a Verify key turns Verify off even though it was on. Saving with Verify off
    // adds no key. Once Verify=1 has been written, turning it off is saved as Verify=0 rather than
    // removing the key.
    EnvVar lc("LC_ALL", "en_US.UTF-8");
    WriteAll(ini, "[Parameters]\nLanguage=0\nLine=1\nShow=1\n");
    Verify = true;
    LoadSettings();
    EXPECT_FALSE(Verify);
    SaveSettings();
    EXPECT_EQ(ReadAll(ini), "[Parameters]\nLanguage=0\nLine=1\nShow=1\n");
    Verify = true;
    SaveSettings();
    EXPECT_EQ(ReadAll(ini), "[Parameters]\nLanguage=0\nLine=1\nShow=1\nVerify=1\n");
    Verify = false;
    LoadSettings();
    EXPECT_TRUE(Verify);
    Verify = false;
    SaveSettings();
    EXPECT_EQ(ReadAll(ini), "[Parameters]\nLanguage=0\nLine=1\nShow=1\nVerify=0\n");
}
