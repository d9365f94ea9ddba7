// The yardstick for the figure between walks: a Qt application on the display whose only work is
// a timer every 5 s that does nothing, the least a program with Purrl's wake watch can cost.

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [] {});
    watch.start(5000);
    return app.exec();
}
