// Every joke is read at the bubble's own 16 px. The bubble is sized from the longest line counted in
// characters, and a label shrinks its type when a line is drawn wider than the room it has, so a
// line with few spaces or wide syllables can come out smaller than the rest. This measures each
// line as the overlay draws it, with the desktop's font and its Hangul fallback.

#include <QFontDatabase>
#include <QString>
#include <gtest/gtest.h>
#include <string_view>

#include "platform/geometry.h"
#include "platform/qt/qt_geometry.h"
#include "platform/qt/qt_widgets.h"
#include "presentation/bubble_size.h"
#include "presentation/jokes.h"

namespace purrl::platform::qt {
namespace {

constexpr int BUBBLE_TYPE = 16;

TEST(JokeBubble, EveryLineOfBothPoolsFitsItsBubbleAtSixteenPixels) {
    // Without a font that has Hangul the Korean lines are boxes of any width; nothing is measured.
    ASSERT_FALSE(QFontDatabase::families(QFontDatabase::Korean).isEmpty()) << "no font with Hangul is installed";

    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English pool" : "Korean pool");
        for (const std::string_view joke : edition_messages(english)) {
            const BubbleSize bubble = bubble_size_for(joke, english);
            // Where the bubble puts its label: 16 points in from the left and right, 12 from the
            // bottom and 10 from the top.
            LabelWidget label;
            label.setGeometry(to_qt_child(make_rect(16, 12, bubble.width - 32, bubble.height - 22), bubble.height));
            label.set_point_size(BUBBLE_TYPE);
            label.set_plain_text(QString::fromUtf8(joke.data(), static_cast<qsizetype>(joke.size())));
            EXPECT_EQ(label.font().pixelSize(), BUBBLE_TYPE)
                << "[" << joke << "] is drawn smaller in its " << bubble.width << "-point bubble";
        }
    }
}

}  // namespace
}  // namespace purrl::platform::qt
