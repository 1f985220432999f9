#include "support/ProgramWindows.h"

#include <QAccessible>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

namespace {

// What a screen reader announces for a control: the label it is the buddy of, else its own name.
QString SpokenName(QWidget* control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    if (!face)
        return {};
    const auto labels = face->relations(QAccessible::Label);
    if (!labels.isEmpty())
        return labels.first().first->text(QAccessible::Name);
    return face->text(QAccessible::Name);
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void everyControlHasAName_data();
    void everyControlHasAName();
    void menuOpensFromTheKeyboard_data();
    void menuOpensFromTheKeyboard();

private:
    QWidget* Form(const QString& form) const;

    ProgramWindows windows;
};

void TestAccessibility::init() {
    windows.Create();
    QVERIFY(windows.ShowMain());
}

void TestAccessibility::cleanup() {
    windows.Destroy();
}

QWidget* TestAccessibility::Form(const QString& form) const {
    if (form == QLatin1String("window"))
        return windows.Main.get();
    if (form == QLatin1String("editor"))
        return windows.Editor.get();
    return windows.Search.get();
}

void TestAccessibility::everyControlHasAName_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    QTest::newRow("number") << "editor"
                            << "SpinNumber"
                            << "Номер рейса";
    QTest::newRow("departure time") << "editor"
                                    << "DateTimePicker1"
                                    << "Время отправления";
    QTest::newRow("from") << "editor"
                          << "EditFrom"
                          << "Пункт отправления";
    QTest::newRow("to") << "editor"
                        << "EditTo"
                        << "Пункт назначения";
    QTest::newRow("company") << "editor"
                             << "CmbCompany"
                             << "Авиакомпания";
    QTest::newRow("class") << "editor"
                           << "CmbClass"
                           << "Класс";
    QTest::newRow("save") << "editor"
                          << "BtnSave"
                          << "Сохранить";
    QTest::newRow("cancel") << "editor"
                            << "BtnCancel"
                            << "Отмена";
    QTest::newRow("search field") << "search"
                                  << "CmbField"
                                  << "Поле поиска";
    QTest::newRow("search value") << "search"
                                  << "EditValue"
                                  << "Значение поля";
    QTest::newRow("find") << "search"
                          << "BtnFind"
                          << "Найти";
    QTest::newRow("results") << "search"
                             << "StringGrid1"
                             << "Найденные билеты";
    QTest::newRow("table") << "window"
                           << "StringGrid1"
                           << "Билеты";
    QTest::newRow("tool bar") << "window"
                              << "ControlBar1"
                              << "Панель инструментов";
    QTest::newRow("tool new") << "window"
                              << "btnNew"
                              << "Новый";
    QTest::newRow("tool open") << "window"
                               << "btnOpen"
                               << "Открыть";
    QTest::newRow("tool save") << "window"
                               << "btnSave"
                               << "Сохранить";
    QTest::newRow("tool save as") << "window"
                                  << "btnSaveAs"
                                  << "Сохранить как";
    QTest::newRow("tool add") << "window"
                              << "BtnAdd"
                              << "Добавить билет";
    QTest::newRow("tool edit") << "window"
                               << "btnEdit"
                               << "Редактировать билет";
    QTest::newRow("tool delete") << "window"
                                 << "btnDelete"
                                 << "Удалить билет";
    QTest::newRow("tool find") << "window"
                               << "btnFind"
                               << "Поиск";
}

void TestAccessibility::everyControlHasAName() {
    QFETCH(QString, form);
    QFETCH(QString, control);
    auto* widget = Form(form)->findChild<QWidget*>(control);
    QVERIFY(widget);
    QTEST(SpokenName(widget), "name");
    // A name for the screen reader, not a tool tip on the screen.
    QVERIFY(widget->toolTip().isEmpty());
}

void TestAccessibility::menuOpensFromTheKeyboard_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("F10") << int(Qt::Key_F10);
    QTest::newRow("Alt") << int(Qt::Key_Alt);
}

void TestAccessibility::menuOpensFromTheKeyboard() {
    QFETCH(int, key);
    TWindow* window = windows.Main.get();
    QWindow* handle = window->windowHandle();
    if (key == Qt::Key_Alt) {
        QTest::keyPress(handle, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(handle, Qt::Key_Alt, Qt::NoModifier);
    } else {
        QTest::keyClick(handle, static_cast<Qt::Key>(key));
    }
    QTRY_COMPARE(window->MainMenu1->activeAction(), window->MenuFile->menuAction());
    // From there the arrow keys reach every item.
    QTest::keyClick(handle, Qt::Key_Right);
    QTRY_COMPARE(window->MainMenu1->activeAction(), window->MenuEdit->menuAction());
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
