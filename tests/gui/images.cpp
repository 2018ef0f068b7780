// The embedded pictures and the MIME-type icons.
#include "gui/collect/FileIcons.h"
#include "gui/ui/AppIcon.h"
#include "gui/ui/MenuImages.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// A picture that loaded but is fully transparent would pass a null check yet
// show nothing in a menu.
bool HasVisiblePixels(const QPixmap &pm)
{
    const QImage img = pm.toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

TEST(MenuImages, EveryIndexLoadsAsSixteenPixelPicture)
{
    ASSERT_EQ(MenuImageCount(), 31);
    for (int i = 0; i < MenuImageCount(); ++i) {
        SCOPED_TRACE(i);
        const QPixmap pm = MenuPixmap(i);
        ASSERT_FALSE(pm.isNull());
        EXPECT_EQ(pm.size(), QSize(16, 16));
        EXPECT_TRUE(HasVisiblePixels(pm));
        const QIcon icon = MenuImage(i);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.pixmap(16, 16).size(), QSize(16, 16));
    }
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const QIcon icon = ViewerImage(i);
        ASSERT_FALSE(icon.isNull());
        const QPixmap pm = icon.pixmap(16, 16);
        EXPECT_EQ(pm.size(), QSize(16, 16));
        EXPECT_TRUE(HasVisiblePixels(pm));
    }
    const QPixmap grip = SizeGripPixmap();
    ASSERT_FALSE(grip.isNull());
    EXPECT_EQ(grip.size(), QSize(16, 16));
}

TEST(MenuImages, DistinctIndexesGiveDistinctPictures)
{
    // A mix-up of files (two indexes on one picture) would put the wrong
    // picture on a command; the on and off marks above all must differ.
    EXPECT_NE(MenuPixmap(0).toImage(), MenuPixmap(1).toImage());
    for (int i = 0; i < MenuImageCount(); ++i)
        for (int j = i + 1; j < MenuImageCount(); ++j)
            EXPECT_NE(MenuPixmap(i).toImage(), MenuPixmap(j).toImage()) << i << " and " << j;
}

// Icons are read only when drawn; each size asked for must still come from
// the nearest file at least as large, the dense copy on dense screens, and a
// disabled picture must look disabled.
TEST(LazyIcons, SizesComeFromTheNearestFileAndDenseCopies)
{
    const QIcon app = AppIcon();
    for (int s : {16, 24, 48, 256}) {
        const QPixmap pm = app.pixmap(QSize(s, s));
        EXPECT_EQ(pm.size(), QSize(s, s)) << s;
        EXPECT_TRUE(HasVisiblePixels(pm)) << s;
    }
    EXPECT_EQ(app.pixmap(QSize(40, 40)).size(), QSize(40, 40)); // scaled down from 48
    EXPECT_EQ(app.pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));

    const QIcon menu = MenuImage(miCopy);
    EXPECT_EQ(menu.pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32)); // the @2x file
    const QImage normal = menu.pixmap(16, 16).toImage();
    const QImage disabled = menu.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    EXPECT_EQ(disabled.size(), normal.size());
    EXPECT_NE(disabled, normal);
}

TEST(MenuImages, OutOfRangeGivesNull)
{
    for (int i : {-1, 31, 32, 1000}) {
        EXPECT_TRUE(MenuPixmap(i).isNull()) << i;
        EXPECT_TRUE(MenuImage(i).isNull()) << i;
    }
    for (int i : {-1, 8})
        EXPECT_TRUE(ViewerImage(i).isNull()) << i;
}

TEST(FileIcons, KnownAndUnknownTypesGiveAnIcon)
{
    for (const char *name : {"text/plain", "application/x-no-such-type-kovrin", ""}) {
        SCOPED_TRACE(name);
        const QIcon icon = FileIconForMime(QString::fromLatin1(name));
        ASSERT_FALSE(icon.isNull());
        EXPECT_FALSE(icon.pixmap(16, 16).isNull());
        // The second request is served from the cache and is the same icon.
        EXPECT_EQ(FileIconForMime(QString::fromLatin1(name)).cacheKey(), icon.cacheKey());
    }
}
