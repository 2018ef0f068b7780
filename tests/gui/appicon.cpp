// The program's icon: embedded in every size the icon theme is given, named
// for the desktop entry, and drawn in the caption bar of the program's own
// windows, the message window included.
#include "core/app/AppName.h"
#include "core/app/Settings.h"
#include "gui/collect/MainWindow.h"
#include "gui/texts/MessageWindow.h"
#include "gui/ui/AppIcon.h"
#include "gui/util/CaptionBar.h"
#include "gui/util/KovrinWindow.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Pixels of the folder's amber in the corner of a caption bar where its icon
// belongs; the bar itself is a blue or grey gradient.
int AmberPixelsInIconPlace(tCaptionBar *bar)
{
    const QImage img = bar->grab().toImage();
    int amber = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < 22 && x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 180 && c.green() > 100 && c.blue() < 110)
                ++amber;
        }
    return amber;
}

TEST(AppIcon, EverySizeOfTheThemeIsEmbedded)
{
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage img = AppIcon().pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(img.size(), QSize(size, size)) << size;
        int opaque = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                opaque += img.pixelColor(x, y).alpha() > 200;
        EXPECT_GT(opaque, size * size / 3) << size << " px is (nearly) empty";
    }
}

TEST(AppIcon, WindowsShowItInTheirCaptionBars)
{
    InstallAppIcon();
    EXPECT_EQ(QGuiApplication::desktopFileName(), QString::fromLatin1(AppId));

    TfrmQuorMsg msg;
    msg.PrepareKind(mkInformation, QStringLiteral("Text"));
    msg.show();
    EXPECT_GT(AmberPixelsInIconPlace(msg.captionBar()), 20);

    tTempDir dir; // the main window writes its first settings file there
    SetProgramFilePathForTest(dir.path() + QStringLiteral("/kovrin-files"));
    LoadSettings();
    TfrmKovrin main;
    main.show();
    EXPECT_GT(AmberPixelsInIconPlace(tWindowFrame::of(&main)->captionBar()), 20);
}

} // namespace
