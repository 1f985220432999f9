#include "platform/ModalForm.h"
#include "support/ModalAnswerer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// A form with a line edit, an OK button whose handler the test decides, and a Cancel button.
struct Form : ModalDialog {
    QLineEdit* Edit = new QLineEdit(this);
    QPushButton* BtnOk = new QPushButton(QStringLiteral("OK"), this);
    QPushButton* BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    std::function<void()> OkHandler;
    int ResultSeenByHandler = -1;
    int OkClicks = 0;

    Form() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(Edit);
        layout->addWidget(BtnOk);
        layout->addWidget(BtnCancel);
        SetButtonResult(BtnOk, ModalResults::Ok, [this] {
            ++OkClicks;
            ResultSeenByHandler = ModalResult;
            if (OkHandler)
                OkHandler();
        });
        SetButtonResult(BtnCancel, ModalResults::Cancel);
    }
};

} // namespace

class TestModalForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonResultIsSetBeforeItsHandler();
    void buttonEndsTheDialogWithItsResult_data();
    void buttonEndsTheDialogWithItsResult();
    void refusingHandlerKeepsTheDialogOpen();
    void failingHandlerKeepsTheDialogOpenAndShowsTheError();
    void neitherEnterNorEscapeClosesTheDialog();
    void enterPressesTheFocusedButton();
    void answererWatchdogClosesWhatNobodyAnswers();
};

void TestModalForm::buttonResultIsSetBeforeItsHandler() {
    Form form;
    ModalAnswerer answerer;
    answerer.Inspect([&](QWidget*) { QTest::mouseClick(form.BtnOk, Qt::LeftButton); });
    QCOMPARE(form.ShowModal(), ModalResults::Ok);
    QCOMPARE(form.ResultSeenByHandler, ModalResults::Ok);
    QVERIFY(!form.isVisible());
}

void TestModalForm::buttonEndsTheDialogWithItsResult_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("OK button") << "ok" << ModalResults::Ok;
    QTest::newRow("Cancel button") << "cancel" << ModalResults::Cancel;
    QTest::newRow("close button of the title bar") << "close" << ModalResults::Cancel;
    QTest::newRow("Space on the focused OK button") << "space" << ModalResults::Ok;
}

void TestModalForm::buttonEndsTheDialogWithItsResult() {
    QFETCH(QString, how);
    QFETCH(int, result);
    Form form;
    ModalAnswerer answerer;
    answerer.Inspect([&](QWidget*) {
        if (how == QLatin1String("ok"))
            QTest::mouseClick(form.BtnOk, Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(form.BtnCancel, Qt::LeftButton);
        else if (how == QLatin1String("close"))
            form.close();
        else {
            form.BtnOk->setFocus();
            QTest::keyClick(form.windowHandle(), Qt::Key_Space);
        }
    });
    QCOMPARE(form.ShowModal(), result);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(form.ModalResult, result);
}

void TestModalForm::refusingHandlerKeepsTheDialogOpen() {
    Form form;
    form.OkHandler = [&] { form.ModalResult = ModalResults::None; };
    bool openAfterRefusal = false;
    ModalAnswerer answerer;
    answerer.Inspect([&](QWidget*) {
        QTest::mouseClick(form.BtnOk, Qt::LeftButton);
        QTest::mouseClick(form.BtnOk, Qt::LeftButton);
        openAfterRefusal = form.isVisible() && QApplication::activeModalWidget() == &form;
        form.close();
    });
    QCOMPARE(form.ShowModal(), ModalResults::Cancel);
    QVERIFY(openAfterRefusal);
    QCOMPARE(form.OkClicks, 2);
}

void TestModalForm::failingHandlerKeepsTheDialogOpenAndShowsTheError() {
    Form form;
    form.OkHandler = [] { throw std::runtime_error("Disk full"); };
    bool openAfterFailure = false;
    ModalAnswerer answerer;
    answerer
        .Inspect([&](QWidget*) {
            QTest::mouseClick(form.BtnOk, Qt::LeftButton);
            openAfterFailure = form.isVisible();
            QTest::mouseClick(form.BtnCancel, Qt::LeftButton);
        })
        .Then(ModalAnswerer::Click(QMessageBox::Ok));
    QCOMPARE(form.ShowModal(), ModalResults::Cancel);
    QVERIFY(answerer.WaitUntilAnswered());
    QVERIFY(openAfterFailure);
    QCOMPARE(answerer.Seen().size(), 2);
    QCOMPARE(answerer.Seen()[1].Text, QStringLiteral("Disk full."));
    QCOMPARE(answerer.Seen()[1].Icon, QMessageBox::Critical);
}

void TestModalForm::neitherEnterNorEscapeClosesTheDialog() {
    Form form;
    bool openAfterKeys = false;
    ModalAnswerer answerer;
    answerer.Inspect([&](QWidget*) {
        form.Edit->setFocus();
        QTest::keyClick(form.windowHandle(), Qt::Key_Return);
        QTest::keyClick(form.windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
        openAfterKeys = form.isVisible();
        form.close();
    });
    QCOMPARE(form.ShowModal(), ModalResults::Cancel);
    QVERIFY(openAfterKeys);
    QCOMPARE(form.OkClicks, 0);
}

void TestModalForm::enterPressesTheFocusedButton() {
    Form form;
    ModalAnswerer answerer;
    answerer.Inspect([&](QWidget*) {
        form.BtnOk->setFocus();
        QTest::keyClick(form.windowHandle(), Qt::Key_Return);
    });
    QCOMPARE(form.ShowModal(), ModalResults::Ok);
    QCOMPARE(form.OkClicks, 1);
}

void TestModalForm::answererWatchdogClosesWhatNobodyAnswers() {
    ModalAnswerer answerer(200);
    Form form;
    // Neither the form nor the box gets an answer: both are rejected, and the test goes on.
    QMessageBox::information(nullptr, QStringLiteral("caption"), QStringLiteral("text"));
    QCOMPARE(form.ShowModal(), ModalResults::Cancel);
    QCOMPARE(answerer.Unanswered().size(), 2);
    QCOMPARE(answerer.Unanswered()[0].Text, QStringLiteral("text"));
    QCOMPARE(answerer.Unanswered()[1].ClassName, QStringLiteral("ModalDialog"));
    QVERIFY(!answerer.WaitUntilAnswered(0));
}

QTEST_MAIN(TestModalForm)
#include "tst_modalform.moc"
