// The text table: complete, exact to the byte where a look-alike character
// or a blank would slip through unnoticed, and read through the right index.
#include "core/texts/LangTexts.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct NamedEntry { const char *name; const tLangText *entry; };

#define KOVRIN_LIST_ENTRY(n) NamedEntry{#n, &n},
const std::vector<NamedEntry> AllEntries = {KOVRIN_LANG_ENTRIES(KOVRIN_LIST_ENTRY) KOVRIN_JOB_CONTROL_ENTRIES(KOVRIN_LIST_ENTRY)};

std::string Hex(const char *s)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p) {
        out += digits[*p >> 4];
        out += digits[*p & 15];
        out += ' ';
    }
    return out;
}

// Restores the language state whatever a test did to it.
struct LanguageGuard {
    int lang = Language, index = LangIndex;
    ~LanguageGuard() { Language = lang; LangIndex = index; }
};

TEST(TextTable, EveryEntryHasBothLanguagesAndNoTextIsShared)
{
    ASSERT_EQ(AllEntries.size(), 125u);
    for (const auto &e : AllEntries) {
        ASSERT_NE(e.entry->s[0], nullptr) << e.name;
        ASSERT_NE(e.entry->s[1], nullptr) << e.name;
        EXPECT_GT(std::strlen(e.entry->s[0]), 0u) << e.name;
        EXPECT_GT(std::strlen(e.entry->s[1]), 0u) << e.name;
        // A Russian slot that still holds the English text means it was never translated.
        EXPECT_STRNE(e.entry->s[0], e.entry->s[1]) << e.name;
        EXPECT_TRUE(QString::fromUtf8(e.entry->s[1]).toUtf8() == QByteArray(e.entry->s[1]))
            << e.name << " is not valid UTF-8";
    }
}

// The entries for files from the desktop: translated, and the one hint shaped as hints are.
TEST(TextTable, DesktopEntriesHaveBothLanguages)
{
    const std::vector<NamedEntry> entries = {KOVRIN_DESKTOP_ENTRIES(KOVRIN_LIST_ENTRY)};
    for (const auto &e : entries) {
        EXPECT_GT(std::strlen(e.entry->s[0]), 0u) << e.name;
        EXPECT_STRNE(e.entry->s[0], e.entry->s[1]) << e.name;
        EXPECT_TRUE(QString::fromUtf8(e.entry->s[1]).toUtf8() == QByteArray(e.entry->s[1])) << e.name;
        // The counts and paths are put in with FormatMsg's "%d" and "%s".
        EXPECT_EQ(std::string(e.entry->s[0]).find('%') == std::string::npos,
                  std::string(e.entry->s[1]).find('%') == std::string::npos) << e.name;
    }
    for (int i = 0; i < 2; ++i) {
        const std::string hint = txtHintDropFiles.s[i];
        EXPECT_EQ(hint.front(), ' ');
        EXPECT_EQ(hint.substr(hint.size() - 2), " |");
    }
}

TEST(TextTable, HintsKeepTheirLeadingBlankAndTrailingBar)
{
    for (const auto &e : AllEntries) {
        if (std::strncmp(e.name, "txtHint", 7) != 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            const std::string s = e.entry->s[i];
            EXPECT_EQ(s.front(), ' ') << e.name << "[" << i << "]";
            EXPECT_EQ(s.substr(s.size() - 2), " |") << e.name << "[" << i << "]";
            EXPECT_EQ(s.find('|'), s.size() - 1) << e.name << ": the long hint after the bar is empty";
        }
    }
}

TEST(TextTable, TrickyTextsAreExactToTheByte)
{
    struct Case { const tLangText *entry; int slot; const char *hex; };
    const Case cases[] = {
        // Russian "Свойства" begins with a Latin C (43), then Cyrillic в (D0 B2).
        {&txtProperties, 1, "43 D0 B2 D0 BE D0 B9 D1 81 D1 82 D0 B2 D0 B0 "},
        // Straight ASCII quotes (22) around Выйти.
        {&txtCloseProgramQuery, 1,
         "D0 92 D1 8B 20 D0 B4 D0 B5 D0 B9 D1 81 D1 82 D0 B2 D0 B8 D1 82 D0 B5 D0 BB D1 8C D0 BD D0 BE 20 "
         "D1 85 D0 BE D1 82 D0 B8 D1 82 D0 B5 20 D0 B7 D0 B0 D0 BA D1 80 D1 8B D1 82 D1 8C 20 "
         "D0 BF D1 80 D0 BE D0 B3 D1 80 D0 B0 D0 BC D0 BC D1 83 20 D0 B8 20 "
         "22 D0 92 D1 8B D0 B9 D1 82 D0 B8 22 "},
        // Curly quotes “ ” (E2 80 9C / E2 80 9D) in the English text.
        {&txtCloseProgramQuery, 0,
         "44 6F 20 79 6F 75 20 72 65 61 6C 6C 79 20 77 61 6E 74 20 74 6F 20 63 6C 6F 73 65 20 "
         "74 68 65 20 70 72 6F 67 72 61 6D 20 61 6E 64 20 E2 80 9C 45 78 69 74 E2 80 9D "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Hex(c.entry->s[c.slot]), c.hex) << "slot " << c.slot << ": " << c.entry->s[c.slot];

    struct Text { const tLangText *entry; int slot; const char *want; };
    const Text texts[] = {
        {&txtExitQuery, 0, "Are you sure do you want to close this application\r\n\t     and Exit from program?"},
        {&txtExitQuery, 1, "Вы действительно хотите закрыть это приложение\r\n\t        и выйти из программы?"},
        {&txtShowMessage, 0, "Show  message"},
        {&txtSizeOnDisk, 0, ";   Size on disk: "},
        {&txtSizeOnDisk, 1, ";   Размер на диске: "},
        {&txtBytes, 1, " байт"},
        {&txtTotalFiles, 0, "Total files: "},
        {&txtHintExit, 1, " закрыть программу и “Выйти” |"},
        {&txtHintMoreInfo, 0, " if you want to view \r more information, \r please click here |"},
        {&txtNotFoundSearchAgain, 0, "Cannot find text «%s».\r\rSearch again from “%s” information?"},
        {&txtNotFoundSearchAgain, 1, "Не удается найти «%s».\r\rПрододжить поиск с “%s” информации?"},
        {&txtInfoHowTo, 1, "Если вы хотите просмотреть другую информацию:\r• выберите объект(ы)\r• нажмите правую кнопку мыши."},
        {&txtFilterAnyFile, 0, "Any file (*.*)|*.*"},
        {&txtLetsGo, 0, "Let's go"},
    };
    for (const auto &t : texts)
        EXPECT_STREQ(t.entry->s[t.slot], t.want);

    // Five blanks after the tab in English, eight in Russian.
    EXPECT_NE(std::strstr(txtExitQuery.s[0], "\t     and"), nullptr);
    EXPECT_NE(std::strstr(txtExitQuery.s[1], "\t        \xD0\xB8"), nullptr);
    // The bullets are U+2022, not an asterisk or a hyphen.
    EXPECT_EQ(Hex(txtInfoHowTo.s[0]).find("E2 80 A2 "), Hex("If you want to view other information:\r").size());
}

TEST(TextTable, TopBottomPicksTheRestartWordByDirection)
{
    EXPECT_STREQ(txtTopBottom[0].s[0], "TOP");
    EXPECT_STREQ(txtTopBottom[1].s[0], "BOTTOM");
    EXPECT_STREQ(txtTopBottom[0].s[1], "НАЧАЛА");
    EXPECT_STREQ(txtTopBottom[1].s[1], "КОНЦА");
}

TEST(TextTable, TrFollowsLangIndexAndTrLFollowsLanguage)
{
    LanguageGuard guard;
    // Before the main window applies its captions: Language says Russian,
    // LangIndex is still English.
    Language = 1;
    LangIndex = 0;
    EXPECT_EQ(Tr(txtClose), QStringLiteral("Close"));
    EXPECT_EQ(TrL(txtClose), QStringLiteral("Закрыть"));
    Language = 0;
    LangIndex = 1;
    EXPECT_EQ(Tr(txtYes), QStringLiteral("Да"));
    EXPECT_EQ(TrL(txtYes), QStringLiteral("Yes"));
}

} // namespace
