// Exception log records and their appending to a real file.
#include "core/app/ExceptionLog.h"
#include "core/app/Settings.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A fixed locale keeps the date and time fields the same on any machine; this one gives a
// month/day/year date and a twelve-hour clock with AM or PM.
const QLocale En(QStringLiteral("en_US"));
// A fixed UTC moment with nonzero hours, minutes and seconds, so the time part of the record is
// shown; midnight drops the time and is tested on its own.
const QDateTime Afternoon(QDate(2011, 11, 19), QTime(14, 5, 9), Qt::UTC);

// Builds one record from defaults every test shares, so each test varies only the description,
// address or moment it checks.
QByteArray Record(const QString &description, quintptr address = 0x4A3F10, const QDateTime &when = Afternoon)
{
    return FormatLogRecord(QStringLiteral("kovrin-files"), when, En, address, description);
}

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// expected content.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ExceptionLog, RecordHasTheFieldsInOrderAndEndsWithACarriageReturn)
{
    // The description holds a header line and, after its line feed, the message; the expected
    // record below keeps only the part after the line feed.
    const QString desc = ExceptionDescription(QStringLiteral("std::out_of_range"), QStringLiteral("kovrin-files"),
                                              0x4A3F10, QStringLiteral("vector::_M_range_check"));
    EXPECT_TRUE(desc.startsWith(QStringLiteral("Exception std::out_of_range in module kovrin-files at ")));
    EXPECT_TRUE(desc.endsWith(QStringLiteral(".\nvector::_M_range_check.")));
    // Module, date and time, address and message are joined by tabs, and the record ends with a
    // lone carriage return with no line feed.
    EXPECT_EQ(Record(desc), "kovrin-files\t11/19/11 2:05:09 PM\t004A3F10\tvector::_M_range_check.\r");
}

TEST(ExceptionLog, MessageFieldRules)
{
    struct Case { const char *message; const char *field; };
    const std::string long300(300, 'x');
    const std::string long259 = std::string(259, 'y') + ".";
    // A null field means the message is over the limit, and only the length of 260 and the prefix
    // are checked; the 259 letters plus their own full stop make exactly 260, so nothing is cut
    // and no second stop is added.
    const Case cases[] = {
        {"Disk full", "Disk full."},
        {"Disk full.", "Disk full."},      // no second full stop
        {"", ""},                          // empty field: the record ends "\t\r"
        {"Line one\r\nLine two", "Line one\r\nLine two."},
        {"...", "..."},
        {long300.c_str(), nullptr},        // cut to 260
        {long259.c_str(), nullptr},        // exactly 260 with its stop
    };
    for (const auto &c : cases) {
        const QString desc = ExceptionDescription(QStringLiteral("EInOutError"), QStringLiteral("kovrin-files"), 1,
                                                  QString::fromUtf8(c.message));
        const QByteArray rec = Record(desc);
        const QByteArray head = "kovrin-files\t11/19/11 2:05:09 PM\t004A3F10\t";
        ASSERT_TRUE(rec.startsWith(head)) << rec.constData();
        ASSERT_TRUE(rec.endsWith('\r'));
        // The field lies between the head and the final carriage return: the head is 42 bytes, so
        // "Disk full." gives a 53-byte record and mid(42, 53 - 42 - 1 = 10).
        const QByteArray field = rec.mid(head.size(), rec.size() - head.size() - 1);
        if (c.field) {
            EXPECT_EQ(field, QByteArray(c.field));
        } else {
            EXPECT_EQ(field.size(), 260);
            EXPECT_TRUE(QByteArray(c.message).startsWith(field));
        }
    }
    // Unicode messages are cut by characters, not bytes, and stay valid UTF-8.
    const QString cyr = QString(300, QChar(0x0416));
    // Each of the 300 Cyrillic letters takes two bytes in UTF-8, so a cut between bytes would fail
    // to decode back to the first 260 characters.
    const QByteArray rec = Record(ExceptionDescription(QStringLiteral("E"), QStringLiteral("m"), 0, cyr));
    // section(3) takes everything from the fourth tab-separated field on, and chopped(1) drops the
    // closing carriage return.
    EXPECT_EQ(QString::fromUtf8(rec).section(QLatin1Char('\t'), 3).chopped(1), cyr.left(260));
}

TEST(ExceptionLog, DescriptionWithoutALineFeedIsTakenWhole)
{
    // With no line feed the whole description becomes the field and no full stop is added; 1000
    // letters are still cut to 260.
    EXPECT_EQ(Record(QStringLiteral("Access violation")), "kovrin-files\t11/19/11 2:05:09 PM\t004A3F10\tAccess violation\r");
    EXPECT_EQ(Record(QString(1000, QLatin1Char('z'))).count('z'), 260);
}

TEST(ExceptionLog, AddressIsEightUpperCaseDigitsOfItsLow32Bits)
{
    struct Case { quintptr address; const char *hex; };
    // The last case has bits set above the low 32, which are dropped rather than refused.
    const Case cases[] = {{0, "00000000"}, {0xabcdef, "00ABCDEF"}, {0xFFFFFFFFu, "FFFFFFFF"},
                          {quintptr(0x00007F12DEADBEEFull), "DEADBEEF"}};
    for (const auto &c : cases)
        EXPECT_EQ(Record(QStringLiteral("x\ny"), c.address).split('\t').at(2), QByteArray(c.hex));
}

TEST(ExceptionLog, MidnightShowsTheDateAlone)
{
    // Exactly midnight prints the date alone; one second later the full twelve-hour time appears.
    EXPECT_EQ(Record(QStringLiteral("x\nm."), 0, QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC)),
              "kovrin-files\t2/29/24\t00000000\tm.\r");
    EXPECT_EQ(Record(QStringLiteral("x\nm."), 0, QDateTime(QDate(2024, 2, 29), QTime(0, 0, 1), Qt::UTC)),
              "kovrin-files\t2/29/24 12:00:01 AM\t00000000\tm.\r");
}

TEST(ExceptionLog, TimeIsTheRegionalLongTimeWithoutItsZone)
{
    struct Case { const char *format, *without; };
    const Case formats[] = {
        {"h:mm:ss AP t", "h:mm:ss AP"},   // en_US
        {"HH:mm:ss t", "HH:mm:ss"},       // ru_RU
        {"t HH:mm:ss", "HH:mm:ss"},       // zh_CN
        {"H:mm:ss (t)", "H:mm:ss"},       // es_ES
        {"Bh:mm:ss [t]", "Bh:mm:ss"},     // zh_TW
        {"h:mm:ss AP, t", "h:mm:ss AP"},  // sq_AL
        {"H:mm:ss 'ч'. t", "H:mm:ss 'ч'."}, // bg_BG: quoted text stays
        {"HH:mm:ss tttt", "HH:mm:ss"},
        {"HH 'o''clock at' mm t", "HH 'o''clock at' mm"},
        {"HH:mm:ss", "HH:mm:ss"},
    };
    // Only the zone token, in any repetition, and the separator or brackets around it are removed;
    // quoted literal text stays even when it sits next to the zone.
    for (const auto &c : formats)
        EXPECT_EQ(TimeFormatWithoutZone(QString::fromUtf8(c.format)), QString::fromUtf8(c.without)) << c.format;

    // Whatever the region, the record names no zone.
    struct Record { const char *locale, *when; };
    // Each expected value is the short date of the locale followed by its time without a zone.
    const Record records[] = {
        {"en_US", "11/19/11 2:05:09 PM"},
        {"ru_RU", "19.11.2011 14:05:09"},
        {"de_DE", "19.11.11 14:05:09"},
        {"zh_CN", "2011/11/19 14:05:09"},
        {"es_ES", "19/11/11 14:05:09"},
    };
    for (const auto &r : records) {
        const QByteArray rec = FormatLogRecord(QStringLiteral("k"), Afternoon, QLocale(QString::fromLatin1(r.locale)),
                                               0, QStringLiteral("x\nm"));
        EXPECT_EQ(rec.split('\t').at(1), QByteArray(r.when)) << r.locale;
    }
}

TEST(ExceptionLog, FirstRecordCreatesTheFileAndTheNextOneAppends)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kovrin-files.log"));
    const QByteArray one = Record(QStringLiteral("E\nfirst."));
    const QByteArray two = Record(QStringLiteral("E\nsecond."));
    ASSERT_TRUE(AppendLogRecord(path, one));
    EXPECT_EQ(ReadAll(path), one);
    ASSERT_TRUE(AppendLogRecord(path, two));
    EXPECT_EQ(ReadAll(path), one + two);
    // Two carriage returns and no line feeds show the bytes are written as given, with no newline
    // conversion.
    EXPECT_EQ(ReadAll(path).count('\r'), 2);
    EXPECT_EQ(ReadAll(path).count('\n'), 0);
}

TEST(ExceptionLog, UnwritablePlaceLosesTheRecordWithoutThrowing)
{
    QTemporaryDir dir;
    // A plain file named blocker makes the path beneath it impossible, since a file cannot hold a
    // folder.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(AppendLogRecord(dir.filePath(QStringLiteral("blocker/kovrin-files.log")), "x\r"));
    EXPECT_FALSE(AppendLogRecord(dir.path(), "x\r")); // a folder in place of the file
    EXPECT_FALSE(AppendLogRecord(QString(), "x\r"));
    // A FIFO or a device in place of the file: refused at once, the handler
    // must not wait for a reader (the test would hang).
    const QString fifo = dir.filePath(QStringLiteral("fifo.log"));
    // Opening a FIFO for writing waits for a reader, so a false return here, not a hang, shows the
    // append does not wait.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(AppendLogRecord(fifo, "x\r"));
    EXPECT_FALSE(AppendLogRecord(QStringLiteral("/dev/null"), "x\r"));
}

TEST(ExceptionLog, LogNameFallsBackToTheDefaultWhenBlank)
{
    QTemporaryDir dir;
    // The default log name takes the folder and base name of the program path and adds a .log
    // suffix.
    SetProgramFilePathForTest(dir.filePath(QStringLiteral("collect")));
    const QString def = dir.filePath(QStringLiteral("collect.log"));
    EXPECT_EQ(DefaultLogFileName(), def);
    // Null, spaces and mixed whitespace all count as blank and fall back to the default.
    for (const QString &blank : {QString(), QStringLiteral("  "), QStringLiteral(" \t\r\n")}) {
        LogFileName = blank;
        EXPECT_EQ(EffectiveLogFileName(), def);
    }
    LogFileName = QStringLiteral("/var/tmp/other.log");
    EXPECT_EQ(EffectiveLogFileName(), LogFileName);
    // LogFileName and the program path are shared state, so both are reset for later tests.
    LogFileName.clear();
    SetProgramFilePathForTest(QString());
}

} // namespace
