// The comparison for the start-up benchmark: a Qt program that shows an empty main
// window and ends as soon as it is up, the way the program does with --exit-when-shown.
// With --menu the window has a menu bar with one menu: the least a window can show that
// has text, which makes the process start the font system first.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    if (argc > 1 && std::strcmp(argv[1], "--menu") == 0)
        window.menuBar()->addMenu(QStringLiteral("&File"));
    window.resize(1024, 720);
    window.showMaximized();
    window.repaint();
    QTimer::singleShot(0, &app, [] {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return app.exec();
}
