#include "platform/Application.h"
#include "platform/DialogFrame.h"
#include "support/ModalAnswerer.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

class TestDialogFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boxesHaveACloseButtonOnlyAndRoomForTheirCaption_data();
    void boxesHaveACloseButtonOnlyAndRoomForTheirCaption();
    void minimisedModalWindowComesBack_data();
    void minimisedModalWindowComesBack();
};

void TestDialogFrame::boxesHaveACloseButtonOnlyAndRoomForTheirCaption_data() {
    QTest::addColumn<bool>("errorBox");
    QTest::addColumn<QString>("caption");
    QTest::newRow("message box, long caption") << false << "Закрытие файла с очень длинным именем";
    QTest::newRow("default error box") << true << Application::DefaultTitle();
}

void TestDialogFrame::boxesHaveACloseButtonOnlyAndRoomForTheirCaption() {
    QFETCH(bool, errorBox);
    QFETCH(QString, caption);
    Qt::WindowFlags flags;
    int width = 0;
    QFont font;
    ModalAnswerer answerer;
    answerer.Then([&](QWidget* box) {
        flags = box->windowFlags();
        width = box->width();
        font = box->font();
        ModalAnswerer::Click(QMessageBox::Ok)(box);
    });
    // A short message leaves the box as narrow as the toolkit allows.
    if (errorBox) {
        Application::ReportError(QStringLiteral("x"));
    } else {
        QMessageBox box(QMessageBox::Critical, caption, QStringLiteral("x"), QMessageBox::Ok);
        ExecMessageBox(box);
    }
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(answerer.Seen()[0].Caption, caption);
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The caption, the icon and the close button side by side.
    QVERIFY(width >= metrics.horizontalAdvance(caption) + 2 * metrics.height());
}

void TestDialogFrame::minimisedModalWindowComesBack_data() {
    QTest::addColumn<bool>("messageBox");
    QTest::newRow("dialog") << false;
    QTest::newRow("message box") << true;
}

// Window managers that show a minimise button anyway let the user hide a modal window.
void TestDialogFrame::minimisedModalWindowComesBack() {
    QFETCH(bool, messageBox);
    bool cameBack = false;
    ModalAnswerer answerer;
    answerer.Then([&](QWidget* window) {
        window->setWindowState(Qt::WindowMinimized);
        QTest::qWait(50);
        cameBack = !window->isMinimized() && window->isVisible();
        qobject_cast<QDialog*>(window)->reject();
    });
    if (messageBox) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Закрытие файла"),
                        QStringLiteral("Сохранить?"), QMessageBox::Yes | QMessageBox::No);
        ExecMessageBox(box);
    } else {
        QDialog dialog;
        SetCloseOnlyFrame(&dialog);
        dialog.exec();
    }
    QVERIFY(answerer.WaitUntilAnswered());
    QVERIFY(cameBack);
}

QTEST_MAIN(TestDialogFrame)
#include "tst_dialogframe.moc"
