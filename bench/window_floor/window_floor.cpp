// The least any Qt Widgets program pays to start, show one window and end: the floor under
// the window program's fixed cost, timed beside it by bench/run.sh.
#include <QApplication>
#include <QLabel>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Trevo"));
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
