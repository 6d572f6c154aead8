// A bare Qt window of the main window's size: what the program's memory is measured against.
// With --with-text it also shows one line of Korean text, which brings in the font machinery
// that any Korean interface needs.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    const bool withText = argc > 1 && QByteArray(argv[1]) == "--with-text";
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(504, 442);
    if (withText)
        (new QLabel(QStringLiteral("베일게이트 실행하기"), &window))->move(20, 20);
    window.show();
    return application.exec();
}
