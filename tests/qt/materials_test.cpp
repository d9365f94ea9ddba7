// A material is a frost over what lies behind its window. In a window the user reads it may stay
// a frost only where the compositor blurs behind it; elsewhere the text of the windows behind
// would show through, so it is opaque. The overlay's bubble is a frost either way.

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

#include "platform/qt/qt_compositor.h"
#include "platform/qt/qt_widgets.h"

namespace purrl::platform::qt {
namespace {

TEST(Materials, OpaqueInAWindowTheUserReadsUnlessBlurredBehind) {
    struct Case {
        const char* what;
        Qt::WindowFlags flags;
        bool blurred;
        bool opaque;
    };
    const std::vector<Case> cases = {
        {"the settings window without blur", Qt::Window, false, true},
        {"the settings window blurred behind", Qt::Window, true, false},
        {"the overlay", Qt::FramelessWindowHint | Qt::WindowTransparentForInput, false, false},
    };
    for (const Material material : {Material::HUDWindow, Material::UnderWindowBackground}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (material == Material::HUDWindow ? ", frost" : ", window"));
            QWidget window(nullptr, c.flags);
            window.setAttribute(Qt::WA_TranslucentBackground);
            window.setProperty(BLURRED_BEHIND_PROPERTY, c.blurred);
            window.resize(120, 80);
            auto* card = new EffectWidget;
            card->setParent(&window);
            card->material = material;
            card->setGeometry(10, 10, 100, 60);

            QImage drawn(window.size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            window.render(&drawn);
            const int alpha = qAlpha(drawn.pixel(60, 40));
            EXPECT_GT(alpha, 0);  // the material is drawn at all
            if (c.opaque) {
                EXPECT_EQ(alpha, 255);
            } else {
                EXPECT_LT(alpha, 255);
            }
        }
    }
}

}  // namespace
}  // namespace purrl::platform::qt
