// The tray and the windows are each given the application icon, loaded separately: they must share
// one set of scaled copies, and a different picture must still get its own.

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/qt/qt_image.h"

namespace purrl::platform::qt {
namespace {

QImage square(QRgb colour, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

TEST(IconFromPicture, TheSamePictureLoadedTwiceSharesOneSetOfCopies) {
    const Picture first(square(0xff336699u, 96));
    const Picture again(square(0xff336699u, 96));
    const Picture other(square(0xff996633u, 96));

    const QIcon tray = icon_from_picture(first);
    const QIcon window = icon_from_picture(again);
    EXPECT_EQ(tray.cacheKey(), window.cacheKey());
    EXPECT_EQ(window.availableSizes(), QList<QSize>({{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));

    const QIcon different = icon_from_picture(other);
    EXPECT_NE(different.cacheKey(), tray.cacheKey());
    EXPECT_EQ(different.pixmap(32).toImage().pixel(16, 16), 0xff996633u);
    EXPECT_EQ(tray.pixmap(32).toImage().pixel(16, 16), 0xff336699u);
}

// The sizes drawn for the icon are taken as they are; the big picture, made smaller, fills in only
// the sizes with no file of their own (none, or one of another size).
TEST(IconFromPicture, TakesTheSizesDrawnBesideThePicture) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir("icons"));
    const QString picture_file = folder.filePath("cat-icon.png");
    ASSERT_TRUE(square(0xff0000ffu, 96).save(picture_file));
    ASSERT_TRUE(square(0xffff0000u, 16).save(folder.filePath("icons/cat-16.png")));
    ASSERT_TRUE(square(0xff00ff00u, 32).save(folder.filePath("icons/cat-32.png")));
    ASSERT_TRUE(square(0xffffff00u, 30).save(folder.filePath("icons/cat-24.png")));  // not 24 wide

    const auto image = load_qt_image(picture_file.toStdString());
    ASSERT_TRUE(image);
    const QIcon icon = icon_for(*image);
    EXPECT_EQ(icon.availableSizes(), QList<QSize>({{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
    const struct {
        int side;
        QRgb colour;
    } expected[] = {{16, 0xffff0000u}, {22, 0xff0000ffu}, {24, 0xff0000ffu}, {32, 0xff00ff00u}, {48, 0xff0000ffu}};
    for (const auto& size : expected) {
        const QImage shown = icon.pixmap(size.side).toImage();
        EXPECT_EQ(shown.size(), QSize(size.side, size.side)) << size.side;
        EXPECT_EQ(shown.pixel(size.side / 2, size.side / 2), size.colour) << size.side;
    }
}

}  // namespace
}  // namespace purrl::platform::qt
