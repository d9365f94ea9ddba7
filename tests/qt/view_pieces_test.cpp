// Under Xwayland each view of the overlay shows in a native window of its own, which takes every
// click it covers. A piece must cover what its view draws, within the overlay's area, and little
// more: at the screen's edges, where only a sliver of the cat shows, the rest must take no clicks.

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/qt/qt_image.h"
#include "platform/qt/qt_view_piece.h"
#include "platform/qt/qt_widgets.h"
#include "platform/qt/qt_window_host.h"

namespace purrl::platform::qt {
namespace {

// How much bigger than what shows a piece may be: its size changes in steps this long.
constexpr int LEEWAY = 32;

std::vector<QRect> shown_pieces() {
    std::vector<QRect> pieces;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (dynamic_cast<ViewPiece*>(widget) && widget->isVisible()) pieces.push_back(widget->geometry());
    return pieces;
}

// The overlay's strip along the bottom of a screen, with a cat view in it: a 150 x 110 cat drawn
// in the middle of a 160 x 128 view, 5 clear columns on each side and 9 clear rows above.
struct Overlay {
    explicit Overlay(const QRect& area, SharedEdges shared = {}) {
        auto* content = new QWidget(&host);
        content->setGeometry(0, 0, area.width(), area.height());
        cat = new ImageWidget;
        cat->setParent(content);
        QImage pixels(150, 110, QImage::Format_ARGB32_Premultiplied);
        pixels.fill(Qt::darkYellow);
        cat->set_picture(std::make_shared<const Picture>(pixels), Size{150, 110});
        host.follow_views_within(area, shared);
    }

    // Moves the view within the area, as a frame of the walk does, and lets the pieces follow.
    void place_cat(int x, int y) {
        cat->setGeometry(x, y, 160, 128);
        host.shape_changed();  // as the view's frame does when it is set
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&host, &update);
    }

    WindowHost host;
    ImageWidget* cat = nullptr;
};

QString describe(const QRect& r) { return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

TEST(ViewPieces, CoverWhatTheViewDrawsOnTheScreenAndNoMore) {
    const QRect area(0, 672, 1280, 128);  // the overlay's strip along the bottom of the screen
    Overlay overlay(area);

    struct Case {
        const char* what;
        int view_x;  // in the area
    };
    // In the order of a walk that follows another: the sizes a piece kept must not carry over.
    const std::vector<Case> cases = {
        {"in the middle of the screen", 600},
        {"before it comes in: only clear columns of the view on the screen", -157},
        {"its nose in at the left edge", -150},
        {"coming in", -90},
        {"all in", 20},
        {"going out at the right edge", 1180},
        {"its tail still in", 1270},
        {"gone", 1276},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        overlay.place_cat(c.view_x, 0);

        const QRect drawn = QRect(c.view_x + 5, 9, 150, 110).translated(area.topLeft()) & area;
        const auto pieces = shown_pieces();
        if (drawn.isEmpty()) {
            EXPECT_TRUE(pieces.empty());
            continue;
        }
        ASSERT_EQ(pieces.size(), 1u);
        const QRect piece = pieces.front();
        EXPECT_TRUE(piece.contains(drawn)) << describe(piece).toStdString();
        EXPECT_TRUE(area.contains(piece));
        EXPECT_LT(piece.width(), drawn.width() + LEEWAY);
        EXPECT_LT(piece.height(), drawn.height() + LEEWAY);
    }
}

// Where the strip's right or bottom edge lies against another screen, a compositor that shows a
// moved piece's old picture for a frame at its new place must not find it reaching over there.
TEST(ViewPieces, AgainstAnotherScreenAPieceLeavesWithoutReachingIt) {
    const QRect area(0, 672, 1280, 128);
    struct Case {
        const char* what;
        SharedEdges shared;
        int dx, dy;  // the view's step a frame
        QPoint from;
    };
    const std::vector<Case> cases = {
        {"out at the right, another screen beyond", {true, false}, 9, 0, {1040, 0}},
        {"out at the right by 1-px steps", {true, false}, 1, 0, {1100, 0}},
        {"down at the bottom, another screen below", {false, true}, 0, 7, {600, -40}},
        {"down and out at the corner, screens beyond both", {true, true}, 11, 5, {1060, -30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Overlay overlay(area, c.shared);
        QRect before;
        for (QPoint at = c.from; at.x() + 5 < area.width() && at.y() + 9 < area.height(); at += QPoint(c.dx, c.dy)) {
            overlay.place_cat(at.x(), at.y());
            const QRect drawn = QRect(at.x() + 5, at.y() + 9, 150, 110).translated(area.topLeft()) & area;
            const auto pieces = shown_pieces();
            ASSERT_EQ(pieces.size(), 1u) << at.x() << "," << at.y();
            const QRect piece = pieces.front();
            EXPECT_TRUE(piece.contains(drawn)) << describe(piece).toStdString();
            EXPECT_TRUE(area.contains(piece)) << describe(piece).toStdString();
            if (!before.isNull()) {
                const QRect old_picture_here(piece.topLeft(), before.size());
                EXPECT_TRUE(area.contains(old_picture_here))
                    << describe(before).toStdString() << " then " << describe(piece).toStdString();
            }
            before = piece;
        }
        EXPECT_FALSE(before.isNull());
    }
}

}  // namespace
}  // namespace purrl::platform::qt
