// The exception handler in a running application: records in the log, the
// error box, and an event loop that keeps going.
#include "core/app/ExceptionLog.h"
#include "core/app/Settings.h"
#include "gui/app/Application.h"
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <stdexcept>

namespace {

// Exercises the exception handler three ways. A helper program runs in a child process, and its
// printed boxes and log records are compared. tExceptClass::HandleAppException is called directly,
// with boxes routed to RecordBox through SetErrorBoxHook. ShowErrorBox runs while a timer reads
// and answers its modal box. ReadAll yields an empty array when the log cannot be opened, so a
// missing log shows up as a failed record count. Tests that set LogFileName or the box hook reset
// both afterwards, because they are shared by every test here.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// RecordBox appends in call order, so index i of each list belongs to the i-th box; tests clear
// the lists before use.
QStringList BoxTexts, BoxCaptions;
void RecordBox(const QString &Text, const QString &Caption)
{
    BoxTexts << Text;
    BoxCaptions << Caption;
}

TEST(ExceptionHandler, ExceptionsEscapingHandlersAreLoggedAndTheLoopGoesOn)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("app.log"));
    QProcess p;
    p.start(QStringLiteral(KOVRIN_HELPER_DIR "/exception_app"), {log});
    // The helper prints one BOX line per box it would have shown, then LOOP GOES ON, so that last
    // line shows the event loop kept running after all three exceptions.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAllStandardError().constData();
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(out,
              QStringLiteral("BOX[ Kovrin files][Exception condition: std::out_of_range||Please call me up: +1 555 0100]\n"
                             "BOX[ Kovrin files][Exception condition: (anonymous namespace)::tDiskTrouble||Please call me up: +1 555 0100]\n"
                             "BOX[ Kovrin files][Exception condition: std::runtime_error||Please call me up: +1 555 0100]\n"
                             "LOOP GOES ON\n"));

    const QByteArray content = ReadAll(log);
    ASSERT_TRUE(content.endsWith('\r'));
    // Each record ends with '\r'; chopping the final one keeps split from adding an empty element,
    // e.g. "A\rB\rC\r" gives three records.
    const QList<QByteArray> records = content.chopped(1).split('\r');
    ASSERT_EQ(records.size(), 3) << content.constData();
    const char *messages[] = {"index 7 is past the end.", "", "thrown by an event handler."};
    for (int i = 0; i < 3; ++i) {
        // A record has four tab-separated fields: program name, a non-empty second field, an
        // address and the message, which is empty for the exception with no text.
        const QList<QByteArray> f = records[i].split('\t');
        ASSERT_EQ(f.size(), 4) << records[i].constData();
        EXPECT_EQ(f[0], "exception_app");
        EXPECT_FALSE(f[1].isEmpty());
        EXPECT_EQ(f[2], "00000000") << "the throw's address is not known at the event loop";
        EXPECT_EQ(f[3], messages[i]);
    }
}

TEST(ExceptionHandler, RecordsTheDemangledClassAndTheMessage)
{
    QTemporaryDir dir;
    LogFileName = dir.filePath(QStringLiteral("handler.log"));
    SetErrorBoxHook(RecordBox);
    BoxTexts.clear();
    BoxCaptions.clear();

    std::exception_ptr caught;
    try {
        throw std::invalid_argument("bad size\nsecond line");
    } catch (...) {
        caught = std::current_exception();
    }
    tExceptClass handler;
    // The same exception handled twice must append two records that agree up to the length of the
    // first.
    handler.HandleAppException(nullptr, caught);
    handler.HandleAppException(nullptr, caught);
    SetErrorBoxHook(nullptr);

    ASSERT_EQ(BoxTexts.size(), 2);
    EXPECT_EQ(BoxTexts[0], QStringLiteral("Exception condition: std::invalid_argument\r\n\r\nPlease call me up: +1 555 0100"));
    EXPECT_EQ(BoxCaptions[0], QStringLiteral(" Kovrin files"));
    const QByteArray content = ReadAll(LogFileName);
    const QList<QByteArray> records = content.chopped(1).split('\r');
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0], records[1].left(records[0].size())); // same exception, same record (but the time)
    // The message keeps its embedded '\n' and gains a final period; it stays whole because records
    // are split on '\r' only.
    EXPECT_TRUE(records[0].endsWith("\t00000000\tbad size\nsecond line.")) << records[0].constData();
    LogFileName.clear();
}

TEST(ExceptionHandler, UnwritableLogStillShowsTheBox)
{
    QTemporaryDir dir;
    // A plain file named blocker stands where the log's folder would be, so creating blocker/x.log
    // must fail.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogFileName = dir.filePath(QStringLiteral("blocker/x.log"));
    SetErrorBoxHook(RecordBox);
    BoxTexts.clear();
    tExceptClass().HandleAppException(nullptr, std::make_exception_ptr(std::bad_alloc()));
    SetErrorBoxHook(nullptr);
    LogFileName.clear();
    ASSERT_EQ(BoxTexts.size(), 1);
    EXPECT_EQ(BoxTexts[0], QStringLiteral("Exception condition: std::bad_alloc\r\n\r\nPlease call me up: +1 555 0100"));
}

TEST(ErrorBox, IsACriticalBoxWithOneOkAndABlankBeforeTheTitle)
{
    struct Case { QString title, caption; };
    const Case cases[] = {{QStringLiteral("Kovrin files"), QStringLiteral(" Kovrin files")},
                          {QString(), QStringLiteral(" Error")}};
    for (const auto &c : cases) {
        QString seenCaption, seenText;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        int buttons = -1;
        // The timer fires inside the modal loop ShowErrorBox runs; clicking OK is what lets
        // ShowErrorBox return, and a failed ASSERT leaves only the lambda.
        QTimer::singleShot(50, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenCaption = box->windowTitle();
            seenText = box->text();
            seenIcon = box->icon();
            buttons = int(box->buttons().size());
            box->button(QMessageBox::Ok)->click();
        });
        // "\r\n" must reach the box as "\n", and an empty title becomes " Error", each caption
        // gaining a leading blank.
        ShowErrorBox(QStringLiteral("Incorrect parameter\r\nsecond"), c.title);
        EXPECT_EQ(seenCaption, c.caption);
        EXPECT_EQ(seenText, QStringLiteral("Incorrect parameter\nsecond"));
        EXPECT_EQ(seenIcon, QMessageBox::Critical);
        EXPECT_EQ(buttons, 1);
    }
}

} // namespace
