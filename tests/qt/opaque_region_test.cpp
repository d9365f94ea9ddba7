// The region a cut window is shaped to must hold exactly the pixels that show: the same as Qt's
// own mask of the picture, for the real cat pictures at the sizes a walk passes through.

#include <QBitmap>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "platform/qt/qt_image.h"
#include "platform/qt/qt_opaque_region.h"

namespace purrl::platform::qt {
namespace {

QRegion mask_region(const QImage& image) {
    return QRegion(QBitmap::fromImage(image.createAlphaMask(Qt::ThresholdAlphaDither)));
}

QImage from_rows(const std::vector<const char*>& rows) {
    QImage image(static_cast<int>(std::strlen(rows[0])), static_cast<int>(rows.size()),
                 QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rows[static_cast<std::size_t>(y)][x] == '#' ? 0xff203040u : 0u);
    return image;
}

// Every cat picture in the assets, at 1x and 2x, by its folder and file name.
struct CatPicture {
    std::string name;
    QImage image;
};
std::vector<CatPicture> cat_pictures() {
    const QString assets = QStringLiteral(PURRL_SOURCE_DIR "/assets");
    std::vector<CatPicture> pictures;
    for (const QString& folder : QDir(assets).entryList({QStringLiteral("cat*")}, QDir::Dirs))
        for (const QString& file : QDir(assets + '/' + folder).entryList({QStringLiteral("*.png")}))
            pictures.push_back({(folder + '/' + file).toStdString(), QImage(assets + '/' + folder + '/' + file)});
    return pictures;
}

TEST(OpaqueRegion, HoldsExactlyTheShownPixels) {
    struct Case {
        const char* name;
        std::vector<const char*> rows;
        int rects;  // one per run of each band of identical rows
    };
    const std::vector<Case> cases = {
        {"clear", {"....", "...."}, 0},
        {"full", {"###", "###"}, 1},
        {"holes and edges", {"#..#", "#..#", ".##.", "####"}, 4},
        {"a row alone at the bottom", {"....", "....", "..#."}, 1},
        {"identical rows apart stay apart", {"#...", "....", "#..."}, 2},
    };
    for (const Case& c : cases) {
        const QImage image = from_rows(c.rows);
        const QRegion region = opaque_region(image);
        QRegion expected;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0) expected += QRect(x, y, 1, 1);
        EXPECT_TRUE((region ^ expected).isEmpty()) << c.name;
        EXPECT_EQ(region.rectCount(), c.rects) << c.name;
    }
}

TEST(OpaqueRegion, MatchesQtsMaskForTheCatsAtWalkingSizes) {
    int compared = 0;
    const auto cats = cat_pictures();
    ASSERT_EQ(QDir(QStringLiteral(PURRL_SOURCE_DIR "/assets")).entryList({QStringLiteral("cat*")}, QDir::Dirs).size(), 5);
    for (const CatPicture& cat : cats) {
        const Picture picture(cat.image);
        ASSERT_FALSE(picture.solid().isNull()) << cat.name;
        const QSize natural = picture.solid().size();
        for (const QSizeF scale : {QSizeF(1, 1), QSizeF(1.012, 0.984), QSizeF(0.965, 1.055), QSizeF(1.075, 0.895)}) {
            const QSize size(qRound(natural.width() * scale.width()), qRound(natural.height() * scale.height()));
            const QImage scaled = picture.solid().scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            const QRegion region = opaque_region(scaled);
            EXPECT_TRUE((region ^ mask_region(scaled)).isEmpty()) << cat.name;
            EXPECT_FALSE(region.isEmpty());
            ++compared;
        }
    }
    EXPECT_GE(compared, 5 * 18 * 4);  // each cat: its steps and air pose at 1x and 2x, at least
}

// A cut window scales and traces a picture by Qt's own choice of pixels, read once per size: the
// pixels and the region must be Qt's, for every cat picture over the sizes squashes and jumps reach.
TEST(OpaqueRegion, ScalingBySourcesGivesQtsFastScalingAndItsRegion) {
    int compared = 0;
    for (const CatPicture& cat : cat_pictures()) {
        const Picture picture(cat.image);
        const QImage& solid = picture.solid();
        for (double across = 0.45; across < 1.6; across += 0.0725) {
            for (const double down : {0.5, 0.895, 0.984, 1.0, 1.055, 1.3, 1.55}) {
                const QSize size(qRound(solid.width() * across), qRound(solid.height() * down));
                const QImage expected = solid.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                const NearestSources sources = fast_scaling_sources(solid.size(), size);
                const std::string what =
                    cat.name + " at " + std::to_string(size.width()) + "x" + std::to_string(size.height());
                ASSERT_EQ(scale_by_sources(solid, sources), expected) << what;
                const QRegion traced = opaque_region(picture.solid_runs(), sources);
                const QRegion read = opaque_region(expected);
                ASSERT_TRUE((traced ^ read).isEmpty()) << what;
                EXPECT_EQ(traced.rectCount(), read.rectCount()) << what;
                ++compared;
            }
        }
    }
    EXPECT_GE(compared, 5 * 18 * 16 * 7);
}

TEST(OpaqueRegion, RunsThatScalingBringsTogetherBecomeOne) {
    const QImage image = from_rows({"#.#.##..", "........", "..####.#"});
    const struct {
        QSize size;
        std::vector<const char*> expected;
    } cases[] = {
        {{4, 3}, {"###.", "....", ".##."}},  // every other column: three runs become one
        {{5, 2}, {"##.#.", ".####"}},
        {{16, 3}, {"##..##..####....", "................", "....########..##"}},
        {{8, 1}, {"........"}},
    };
    const ShownRuns runs = shown_runs(image);
    for (const auto& c : cases) {
        const NearestSources sources = fast_scaling_sources(image.size(), c.size);
        const QImage scaled = image.scaled(c.size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        EXPECT_TRUE((opaque_region(runs, sources) ^ opaque_region(scaled)).isEmpty());
        EXPECT_TRUE((opaque_region(runs, sources) ^ opaque_region(from_rows(c.expected))).isEmpty())
            << c.size.width() << "x" << c.size.height();
    }
}

}  // namespace
}  // namespace purrl::platform::qt
