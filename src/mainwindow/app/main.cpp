#include <QApplication>
#include <QMainWindow>

#include <clocale>

int main(int argc, char *argv[])
{
    // Path encoding and the media reader need a UTF-8 character type.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));

    QMainWindow window;
    window.setObjectName(QStringLiteral("KVMainWindow"));
    window.setWindowTitle(QStringLiteral("Quillon"));
    window.resize(1100, 700);
    window.show();
    return app.exec();
}
