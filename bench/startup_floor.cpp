// The floor of the editor's start-up: the least a Qt Widgets program does to
// show a window, one 640 x 480 window with one label.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(640, 480);
    QLabel label("A bare window", &window);
    label.move(20, 20);
    window.show();
    return application.exec();
}
