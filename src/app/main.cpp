#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Тарвело: главное окно ещё не собрано"));
    label.show();
    return app.exec();
}
