// The yardstick for the walk's CPU figure: the least a Qt overlay can do for the same sight. A
// clear, click-through strip along the bottom of the screen, 440 tall, in which a 150 x 110
// picture crosses the screen in 6.3 s at a 1/60 s timer with a bubble riding above it, and nothing
// else: no pacing, jumps, sounds, log or menus. The walk begins one second after the start, so
// that a measurement can leave the start-up out, and the program quits at its end.
//   bare_overlay PICTURE

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>

namespace {

constexpr double WALK_SECONDS = 6.3;
constexpr int STRIP_HEIGHT = 440;

class Bubble : public QWidget {
public:
    explicit Bubble(QWidget* parent) : QWidget(parent) { resize(260, 80); }
    void set_opacity(double opacity) {
        if (opacity == opacity_) return;
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity_);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 18, 18);
        painter.fillPath(shape, QColor(0, 0, 0, 122));
        painter.setPen(QColor(255, 255, 255, 122));
        painter.drawPath(shape);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, "Why did the cat sit on the laptop?\nTo keep an eye on the mouse.");
    }

private:
    double opacity_ = 1;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    QWidget strip(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus | Qt::Tool);
    strip.setAttribute(Qt::WA_TranslucentBackground);
    strip.setAttribute(Qt::WA_ShowWithoutActivating);
    strip.setGeometry(screen.x(), screen.bottom() + 1 - STRIP_HEIGHT, screen.width(), STRIP_HEIGHT);

    QLabel cat(&strip);
    cat.setPixmap(QPixmap(QString::fromLocal8Bit(argv[1])));
    cat.setScaledContents(true);
    cat.resize(150, 110);
    Bubble bubble(&strip);
    strip.show();

    QElapsedTimer clock;
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frames, &QTimer::timeout, [&] {
        const double progress = std::min(1.0, clock.nsecsElapsed() / 1e9 / WALK_SECONDS);
        const int x = int(-cat.width() + progress * (strip.width() + cat.width()));
        cat.move(x, STRIP_HEIGHT - cat.height());
        bubble.move(x + cat.width() / 2 - bubble.width() / 2, STRIP_HEIGHT - cat.height() - bubble.height() - 8);
        bubble.set_opacity(progress < 0.9 ? 1.0 : (1.0 - progress) * 10);
        if (progress >= 1) {
            // The peak memory, for the benchmark to set beside Purrl's.
            QFile status("/proc/self/status");
            if (status.open(QIODevice::ReadOnly))
                for (const QByteArray& line : status.readAll().split('\n'))
                    if (line.startsWith("VmHWM:")) std::printf("%s\n", line.simplified().constData());
            app.quit();
        }
    });
    QTimer::singleShot(1000, [&] {
        clock.start();
        frames.start(1000 / 60);
    });
    return app.exec();
}
