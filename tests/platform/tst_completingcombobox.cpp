#include "platform/CompletingComboBox.h"
#include "support/Typing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

class TestCompletingComboBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void typingChoosesTheFirstItemBeginningWithTheText_data();
    void typingChoosesTheFirstItemBeginningWithTheText();
    void furtherTypingReplacesTheCompletedTail();
    void backspaceLeavesNoItemChosen();
    void pastedTextChoosesTheItemItNames_data();
    void pastedTextChoosesTheItemItNames();
    void setItemIndexOutsideTheListShowsNothing_data();
    void setItemIndexOutsideTheListShowsNothing();
    void finishingTheEditChoosesNothingByText_data();
    void finishingTheEditChoosesNothingByText();
    void finishingTheEditKeepsTheChosenItem();
    void setItemIndexShowsTheBeginningOfALongName();
    void leavingShowsTheBeginningOfALongName_data();
    void leavingShowsTheBeginningOfALongName();
    void dropDownIsAsWideAsTheLongestName();

private:
    std::unique_ptr<QWidget> window;
    CompletingComboBox* combo = nullptr;
    QLineEdit* next = nullptr;
};

void TestCompletingComboBox::init() {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    combo = new CompletingComboBox;
    next = new QLineEdit;
    layout->addWidget(combo);
    layout->addWidget(next);
    combo->addItems({QStringLiteral("Первый"), QStringLiteral("Бизнес"),
                     QStringLiteral("Эконом-премиум"), QStringLiteral("Эконом-комфорт"),
                     QStringLiteral("Эконом")});
    combo->SetItemIndex(0);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    combo->setFocus();
    combo->lineEdit()->selectAll();
}

void TestCompletingComboBox::typingChoosesTheFirstItemBeginningWithTheText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("selected");
    QTest::newRow("one letter") << "Б" << 1 << "Бизнес"
                                << "изнес";
    QTest::newRow("first in list order, not the exact name") << "Эконом" << 2 << "Эконом-премиум"
                                                             << "-премиум";
    QTest::newRow("letter case ignored") << "эКОНОМ-К" << 3 << "Эконом-комфорт"
                                         << "омфорт";
    QTest::newRow("whole name") << "первый" << 0 << "Первый"
                                << "";
    QTest::newRow("begins no item") << "Ж" << -1 << "Ж"
                                    << "";
    QTest::newRow("longer than every item") << "Бизнесс" << -1 << "Бизнесс"
                                            << "";
    QTest::newRow("latin") << "B" << -1 << "B"
                           << "";
}

void TestCompletingComboBox::typingChoosesTheFirstItemBeginningWithTheText() {
    QFETCH(QString, typed);
    QFETCH(int, index);
    QFETCH(QString, shown);
    QFETCH(QString, selected);
    TypeText(combo->lineEdit(), typed);
    QCOMPARE(combo->ItemIndex(), index);
    QCOMPARE(combo->currentText(), shown);
    QCOMPARE(combo->lineEdit()->selectedText(), selected);
}

void TestCompletingComboBox::furtherTypingReplacesTheCompletedTail() {
    TypeText(combo->lineEdit(), QStringLiteral("Э"));
    QCOMPARE(combo->ItemIndex(), 2);
    TypeText(combo->lineEdit(), QStringLiteral("коном"));
    QCOMPARE(combo->ItemIndex(), 2);
    TypeText(combo->lineEdit(), QStringLiteral("-к"));
    QCOMPARE(combo->ItemIndex(), 3);
    QCOMPARE(combo->currentText(), QStringLiteral("Эконом-комфорт"));
}

void TestCompletingComboBox::backspaceLeavesNoItemChosen() {
    TypeText(combo->lineEdit(), QStringLiteral("Б"));
    QCOMPARE(combo->ItemIndex(), 1);
    // The first Backspace removes the completed tail; "Б" still begins "Бизнес".
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(combo->currentText(), QStringLiteral("Б"));
    QCOMPARE(combo->ItemIndex(), -1);
    TypeText(combo->lineEdit(), QStringLiteral("и"));
    QCOMPARE(combo->ItemIndex(), 1);
    QTest::keyClick(combo->lineEdit(), Qt::Key_End);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(combo->currentText(), QStringLiteral("Бизне"));
    QCOMPARE(combo->ItemIndex(), -1);
}

void TestCompletingComboBox::pastedTextChoosesTheItemItNames_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("index");
    QTest::newRow("a whole name") << "бизнес" << 1;
    QTest::newRow("the beginning of a name") << "Биз" << -1;
    QTest::newRow("no name") << "Люкс" << -1;
}

void TestCompletingComboBox::pastedTextChoosesTheItemItNames() {
    QFETCH(QString, pasted);
    QFETCH(int, index);
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(combo->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(combo->currentText(), pasted);
    QCOMPARE(combo->ItemIndex(), index);
}

void TestCompletingComboBox::setItemIndexOutsideTheListShowsNothing_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("shown");
    QTest::newRow("inside") << 4 << 4 << "Эконом";
    QTest::newRow("one past the end") << 5 << -1 << "";
    QTest::newRow("negative") << -3 << -1 << "";
}

void TestCompletingComboBox::setItemIndexOutsideTheListShowsNothing() {
    QFETCH(int, index);
    QFETCH(int, chosen);
    QFETCH(QString, shown);
    combo->SetItemIndex(2);
    combo->SetItemIndex(index);
    QCOMPARE(combo->ItemIndex(), chosen);
    QCOMPARE(combo->currentText(), shown);
}

void TestCompletingComboBox::finishingTheEditChoosesNothingByText_data() {
    QTest::addColumn<QString>("finish");
    QTest::newRow("Tab to the next field") << "tab";
    QTest::newRow("click into the next field") << "click";
    QTest::newRow("Enter") << "enter";
}

// "Эконом" completes to "Эконом-премиум"; Backspace takes the tail away and leaves the exact name
// of the last item shown, with no item chosen.
void TestCompletingComboBox::finishingTheEditChoosesNothingByText() {
    QFETCH(QString, finish);
    TypeText(combo->lineEdit(), QStringLiteral("Эконом"));
    QCOMPARE(combo->ItemIndex(), 2);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(combo->currentText(), QStringLiteral("Эконом"));
    QCOMPARE(combo->ItemIndex(), -1);
    if (finish == QLatin1String("tab")) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), next);
    } else if (finish == QLatin1String("click")) {
        QTest::mouseClick(next, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), next);
    } else {
        QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    }
    QCOMPARE(combo->ItemIndex(), -1);
    QCOMPARE(combo->currentText(), QStringLiteral("Эконом"));
}

void TestCompletingComboBox::finishingTheEditKeepsTheChosenItem() {
    TypeText(combo->lineEdit(), QStringLiteral("б"));
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), next);
    QCOMPARE(combo->ItemIndex(), 1);
    QCOMPARE(combo->currentText(), QStringLiteral("Бизнес"));
}

void TestCompletingComboBox::setItemIndexShowsTheBeginningOfALongName() {
    combo->addItem(QStringLiteral("Малайзия Эйрлайнз ( MAS ) и ещё очень длинное название"));
    combo->SetItemIndex(combo->count() - 1);
    QCOMPARE(combo->lineEdit()->cursorPosition(), 0);
}

void TestCompletingComboBox::leavingShowsTheBeginningOfALongName_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("typed and completed") << "typed";
    QTest::newRow("chosen by the arrow keys") << "arrow";
}

void TestCompletingComboBox::leavingShowsTheBeginningOfALongName() {
    QFETCH(QString, way);
    const QString longName = QStringLiteral("Малайзия Эйрлайнз ( MAS )");
    combo->addItem(longName);
    combo->setFixedWidth(80);
    if (way == u"typed") {
        TypeText(combo, QStringLiteral("Малайзия Эйр"));
    } else {
        combo->SetItemIndex(combo->count() - 2);
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo->lineEdit(), Qt::Key_End);
    }
    QCOMPARE(combo->currentText(), longName);
    QVERIFY(combo->lineEdit()->cursorPosition() > 0);

    QTest::keyClick(combo, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    QCOMPARE(combo->lineEdit()->cursorPosition(), 0);
    QCOMPARE(combo->ItemIndex(), combo->count() - 1);
}

void TestCompletingComboBox::dropDownIsAsWideAsTheLongestName() {
    const QString longName =
        QStringLiteral("Малайзия Эйрлайнз ( MAS ) и ещё очень длинное название");
    combo->addItem(longName);
    combo->setFixedWidth(80);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    QTRY_VERIFY(list->isVisible());
    QVERIFY(list->viewport()->width() >= list->fontMetrics().horizontalAdvance(longName));
    combo->hidePopup();
}

QTEST_MAIN(TestCompletingComboBox)
#include "tst_completingcombobox.moc"
