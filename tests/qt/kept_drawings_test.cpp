// A view keeps its drawing only in the overlay, which paints it again every frame; in a window the
// user works in it draws afresh at each paint. Both ways must give the same pixels, every time.

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/qt/qt_layer_painting.h"
#include "platform/qt/qt_widgets.h"

namespace purrl::platform::qt {
namespace {

// A card with a rounded, bordered, shadowed layer and a two-line label on it.
struct Card {
    explicit Card(Qt::WindowFlags flags) : window(nullptr, flags) {
        window.resize(220, 140);
        window.setAttribute(Qt::WA_TranslucentBackground);
        card = new PlainWidget;
        card->setParent(&window);
        card->wants_layer = true;
        card->layer = LayerStyle{.corner_radius = 12,
                                 .background = Color::white(0.9),
                                 .border_width = 1,
                                 .border_color = Color::black(0.25),
                                 .shadow_opacity = 0.4,
                                 .shadow_radius = 6};
        card->margin = shadow_margin(card->layer);
        card->setGeometry(QRect(20, 10, 180, 110).adjusted(-card->margin, -card->margin, card->margin, card->margin));
        label = new LabelWidget;
        label->setParent(&window);
        label->setGeometry(30, 30, 160, 60);
        label->set_plain_text(QStringLiteral("Purr then nap,\nnap then purr"));
    }
    QImage drawn() { return window.grab().toImage(); }

    QWidget window;
    PlainWidget* card;
    LabelWidget* label;
};

TEST(KeptDrawings, OnlyTheOverlayKeepsThemAndEitherWayThePixelsAreTheSame) {
    Card overlay(Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    Card settings(Qt::Window);

    const QImage kept = overlay.drawn();
    EXPECT_TRUE(overlay.card->holds_drawing());
    EXPECT_TRUE(overlay.label->holds_drawing());

    const QImage first = settings.drawn();
    EXPECT_FALSE(settings.card->holds_drawing());
    EXPECT_FALSE(settings.label->holds_drawing());
    const QImage again = settings.drawn();

    ASSERT_FALSE(kept.isNull());
    EXPECT_NE(kept.pixel(110, 65), 0u);  // the card is there at all
    EXPECT_EQ(first, kept);
    EXPECT_EQ(again, kept);
}

TEST(KeptDrawings, ANewTextIsDrawnEvenWhereNothingIsKept) {
    Card settings(Qt::Window);
    const QImage before = settings.drawn();
    settings.label->set_plain_text(QStringLiteral("Nap first,\npurr later"));
    const QImage after = settings.drawn();

    Card overlay(Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    overlay.label->set_plain_text(QStringLiteral("Nap first,\npurr later"));
    EXPECT_NE(after, before);
    EXPECT_EQ(after, overlay.drawn());
}

}  // namespace
}  // namespace purrl::platform::qt
