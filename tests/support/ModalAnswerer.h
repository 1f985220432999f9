#pragma once

// Answers the modal windows that a test opens: message boxes, dialogs and file dialogs.
//
// A modal window runs its own event loop, so the test cannot answer it from the next line. Queue
// the answers first, then do what opens the windows; each modal window that becomes active is
// recorded (caption, text, icon, buttons) and handed to the next queued answer, in order:
//
//     ModalAnswerer answerer;
//     answerer.Then(ModalAnswerer::Click(QMessageBox::Ok));
//     QTest::mouseClick(dialog.BtnSave, Qt::LeftButton);     // returns once the box is closed
//     QVERIFY(answerer.WaitUntilAnswered());                 // every answer was used
//     QCOMPARE(answerer.Seen().size(), 1);
//     QCOMPARE(answerer.Seen()[0].Text, QStringLiteral("Не введён пункт отправления!"));
//     QCOMPARE(answerer.Seen()[0].Icon, QMessageBox::Critical);
//
// Answers: Click(standard button), Accept(), Reject(), TypeFileName(name) for a QFileDialog
// (build the test with Qt::AA_DontUseNativeDialogs), or any std::function<void(QWidget*)>.
// A dialog the test opens itself with exec() is answered the same way. For a window that should
// stay open while the test works on it (a modal dialog under test), use Inspect(function): the
// function runs inside the window's event loop and must close the window itself.
//
// Watchdog: a modal window still open `watchdogMs` after it became active (unanswered, or not
// closed by its answer) is rejected and recorded in Unanswered(), so a failing test fails instead
// of hanging. Answered windows are marked with a property rather than remembered by address,
// since message boxes on the stack reuse their addresses.

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <utility>

struct ModalWindowSeen {
    QString ClassName;  // "QMessageBox", "QFileDialog", "TTicketDialog", ...
    QString ObjectName; // objectName() of the window
    QString Caption;    // windowTitle()
    QString Text;       // a message box's text, empty otherwise
    QString InformativeText;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons; // a message box's standard buttons
    QStringList ButtonTexts;              // texts of every push button, in creation order
};

class ModalAnswerer : public QObject {
public:
    using Answer = std::function<void(QWidget*)>;

    explicit ModalAnswerer(int giveUpAfterMs = 10000)
        : watchdogMs(giveUpAfterMs) {
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, this, [this] { Poll(); });
        poll.start();
    }

    // The next modal window that opens gets this answer.
    ModalAnswerer& Then(Answer answer) {
        answers.push_back(std::move(answer));
        return *this;
    }
    ModalAnswerer& Inspect(Answer inspect) { return Then(std::move(inspect)); }

    // Presses a message box's standard button (or a QDialogButtonBox's) with the mouse.
    static Answer Click(QMessageBox::StandardButton which) {
        return [which](QWidget* window) {
            QAbstractButton* button = nullptr;
            if (auto* box = qobject_cast<QMessageBox*>(window))
                button = box->button(which);
            else if (auto* buttons = window->findChild<QDialogButtonBox*>())
                button = buttons->button(static_cast<QDialogButtonBox::StandardButton>(which));
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
        };
    }
    static Answer Accept() {
        return [](QWidget* window) {
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->accept();
        };
    }
    static Answer Reject() {
        return [](QWidget* window) {
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->reject();
        };
    }
    // Types `name` into a (non-native) file dialog's name field and accepts; selectFile() would
    // be ignored once that field has the focus.
    static Answer TypeFileName(const QString& name) {
        return [name](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            if (!dialog)
                return;
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                edit->setFocus();
                edit->setText(name);
            }
            // QFileDialog narrows accept() to protected; the dialog's own override still runs.
            static_cast<QDialog*>(dialog)->accept();
        };
    }

    // Every modal window seen so far, in order.
    const QList<ModalWindowSeen>& Seen() const { return seen; }
    // Windows the watchdog had to reject.
    const QList<ModalWindowSeen>& Unanswered() const { return unanswered; }
    // Answers not yet used.
    int Pending() const { return static_cast<int>(answers.size()); }

    // Processes events until every queued answer has been used and no answered window is still
    // open, or until `timeoutMs` passed. True when everything was answered and nothing was left
    // to the watchdog.
    bool WaitUntilAnswered(int timeoutMs = 5000) {
        QElapsedTimer clock;
        clock.start();
        while ((!answers.empty() || answering > 0) && clock.elapsed() < timeoutMs)
            QTest::qWait(5);
        return answers.empty() && answering == 0 && unanswered.isEmpty();
    }

    static ModalWindowSeen Describe(QWidget* window) {
        ModalWindowSeen s;
        s.ClassName = QString::fromLatin1(window->metaObject()->className());
        s.ObjectName = window->objectName();
        s.Caption = window->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            s.Text = box->text();
            s.InformativeText = box->informativeText();
            s.Icon = box->icon();
            s.Buttons = box->standardButtons();
        }
        const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
        for (QPushButton* button : buttons)
            s.ButtonTexts << button->text();
        return s;
    }

private:
    static constexpr const char* AnsweredMark = "modalAnswererAnswered";

    void Poll() {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || !window->isVisible()) {
            current = nullptr;
            return;
        }
        if (window != current) {
            current = window;
            openClock.start();
        }
        if (openClock.elapsed() > watchdogMs) {
            GiveUp(window);
            return;
        }
        if (window->property(AnsweredMark).toBool() || answers.empty())
            return;
        // The box may be shown before it really has the focus; keys and clicks sent earlier go
        // astray. Give it a second to become active, then answer anyway.
        if (QApplication::activeWindow() != window && openClock.elapsed() < 1000)
            return;
        Mark(window);
        seen << Describe(window);
        Answer answer = std::move(answers.front());
        answers.pop_front();
        ++answering;
        // Answered from a timer of its own, so that this poll goes on in the event loops that
        // the answer may open (a dialog under test showing a message box).
        QTimer::singleShot(0, this, [this, answer = std::move(answer), target = QPointer(window)] {
            if (target)
                answer(target);
            --answering;
        });
    }

    // A dialog shown again is a new question: the mark lasts until the window hides.
    void Mark(QWidget* window) {
        window->setProperty(AnsweredMark, true);
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            watched->setProperty(AnsweredMark, QVariant());
            watched->removeEventFilter(this);
        }
        return false;
    }

    void GiveUp(QWidget* window) {
        if (!window->property(AnsweredMark).toBool())
            seen << Describe(window);
        unanswered << Describe(window);
        Mark(window);
        openClock.start();
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
    }

    int watchdogMs;
    QTimer poll;
    std::deque<Answer> answers;
    QList<ModalWindowSeen> seen;
    QList<ModalWindowSeen> unanswered;
    QPointer<QWidget> current;
    QElapsedTimer openClock;
    int answering = 0;
};
