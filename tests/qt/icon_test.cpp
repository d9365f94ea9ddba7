// The tray and the windows are each given the application icon, loaded separately: they must share
// one set of scaled copies, and a different picture must still get its own.

#include <QIcon>
#include <QImage>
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

}  // namespace
}  // namespace purrl::platform::qt
