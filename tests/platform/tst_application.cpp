#include "platform/Application.h"
#include "platform/DateTimePicker.h"
#include "platform/FileDialog.h"
#include "platform/FormFont.h"
#include "platform/Guard.h"
#include "platform/PngPicture.h"
#include "platform/RegionalSettings.h"
#include "platform/SpinEdit.h"
#include "support/ModalAnswerer.h"

#include <QAbstractProxyModel>
#include <QCalendarWidget>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

#include <stdexcept>

class TestApplication : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // First: a message box, shown later, loads them.
    void menuBarAndPicturesLoadNoImagePlugin();
    void titleFromFileName_data();
    void titleFromFileName();
    void fullStopRule_data();
    void fullStopRule();
    void guardedHandlerShowsErrorBoxAfterItEnded();
    void guardedHandlerTakesSignalArguments();
    void dialogStillWorksAfterHandlerFailedInside();
    void notifyIsTheLastNet();
    void standardButtonsAreRussianWhateverTheLocale();
    void toolkitTextsComeFromTheRussianCatalogue();
    void regionalSettingsStayTheUsers();
    void calendarIsRussianWithMondayFirst();
    void fileListIsRussian();
    void fileListTellsTypesByNameAlone();
    void firstFileDialogFindsItsPicturesRead_data();
    void firstFileDialogFindsItsPicturesRead();
    void usedFileDialogTakesInNoMoreFiles();
    void fileDialogStartsWithThePathItReturnedLast_data();
    void fileDialogStartsWithThePathItReturnedLast();
    void fileDialogLeavesNoSettingsAndTheWindowActive_data();
    void fileDialogLeavesNoSettingsAndTheWindowActive();
    void fileDialogStartsInTheFolderOfAFileOpenedOtherwise_data();
    void fileDialogStartsInTheFolderOfAFileOpenedOtherwise();
    void messageBoxHasTheWindowsFont();
    void numberFieldTakesTheUsersDecimalSeparator();
};

namespace {

bool ImagePluginLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return !maps.open(QIODevice::ReadOnly) || maps.readAll().contains("/imageformats/");
}

} // namespace

void TestApplication::menuBarAndPicturesLoadNoImagePlugin() {
    QVERIFY(!ImagePluginLoaded());
    QMainWindow window;
    window.setMenuBar(new QMenuBar(&window));
    window.menuBar()->addMenu(QStringLiteral("Файл"));
    // One red pixel, written as bytes: saving a picture asks the plugins too.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAF"
        "BQIAX8jx0gAAAABJRU5ErkJggg=="));
    file.close();
    auto* button = new QToolButton(&window);
    button->setIcon(PngIcon(path));
    window.setCentralWidget(button);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(button->icon().pixmap(1, 1).toImage().pixelColor(0, 0), QColor(Qt::red));
    QVERIFY(!ImagePluginLoaded());
}

void TestApplication::titleFromFileName_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::newRow("upper case with extension") << "TARVELO.exe"
                                               << "Tarvelo";
    QTest::newRow("first character as stored") << "tarvelo"
                                               << "tarvelo";
    QTest::newRow("up to the first full stop") << "Tar.Velo.exe"
                                               << "Tar";
    QTest::newRow("cyrillic") << "ТАРВЕЛО.EXE"
                              << "Тарвело";
    QTest::newRow("digits and signs kept") << "My-PROG2.bin"
                                           << "My-prog2";
    QTest::newRow("starts with a full stop") << ".hidden"
                                             << "";
}

void TestApplication::titleFromFileName() {
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QCOMPARE(Application::TitleFromFileName(fileName), title);
}

void TestApplication::fullStopRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "File not found"
                            << "File not found.";
    QTest::newRow("digit") << "I/O error 5"
                           << "I/O error 5.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("exclamation mark is below the full stop") << "Stop!"
                                                             << "Stop!";
    QTest::newRow("comma is below the full stop") << "a,"
                                                  << "a,";
    QTest::newRow("slash is above the full stop") << "a/"
                                                  << "a/.";
    QTest::newRow("space") << "a "
                           << "a ";
    QTest::newRow("cyrillic letter") << "Ошибка"
                                     << "Ошибка.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestApplication::fullStopRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(Application::WithFullStop(message), shown);
}

void TestApplication::guardedHandlerShowsErrorBoxAfterItEnded() {
    QWidget window;
    QPushButton button(QStringLiteral("go"), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    bool stepBeforeFailureDone = false;
    bool boxOpenWhileHandlerRan = false;
    QObject::connect(&button, &QPushButton::clicked, &window, guarded([&] {
        stepBeforeFailureDone = true;
        boxOpenWhileHandlerRan = QApplication::activeModalWidget() != nullptr;
        throw std::runtime_error("File not found");
    }));

    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::Click(QMessageBox::Ok));
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(answerer.WaitUntilAnswered());

    QVERIFY(stepBeforeFailureDone);
    QVERIFY(!boxOpenWhileHandlerRan);
    QCOMPARE(answerer.Seen().size(), 1);
    const ModalWindowSeen& box = answerer.Seen().front();
    QCOMPARE(box.ClassName, QStringLiteral("QMessageBox"));
    QCOMPARE(box.Caption, Application::Current()->Title());
    QCOMPARE(box.Text, QStringLiteral("File not found."));
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.ButtonTexts.size(), 1);
}

void TestApplication::guardedHandlerTakesSignalArguments() {
    QPushButton button;
    button.setCheckable(true);
    bool received = false;
    QObject::connect(&button, &QPushButton::toggled, &button,
                     guarded([&](bool checked) { received = checked; }));
    button.toggle();
    QVERIFY(received);
}

void TestApplication::dialogStillWorksAfterHandlerFailedInside() {
    // An exception unwinding through exec() would leave the dialog modal for ever; the guard
    // keeps it inside the handler, so the dialog can be shown again.
    QDialog dialog;
    QPushButton button(QStringLiteral("fail"), &dialog);
    QObject::connect(&button, &QPushButton::clicked, &dialog,
                     guarded([] { throw std::runtime_error("I/O error 5"); }));

    for (int round = 0; round < 2; ++round) {
        ModalAnswerer answerer;
        answerer
            .Inspect([&](QWidget*) {
                QTest::mouseClick(&button, Qt::LeftButton);
                dialog.reject();
            })
            .Then(ModalAnswerer::Click(QMessageBox::Ok));
        dialog.exec();
        QVERIFY(answerer.WaitUntilAnswered());
        QCOMPARE(answerer.Seen().size(), 2);
        QCOMPARE(answerer.Seen()[1].Text, QStringLiteral("I/O error 5."));
    }
}

void TestApplication::notifyIsTheLastNet() {
    // A handler connected without the guard throws inside event delivery.
    struct Thrower : QObject {
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User)
                throw std::runtime_error("Out of memory");
            return QObject::event(e);
        }
    } thrower;
    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::Click(QMessageBox::Ok));
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &event);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(answerer.Seen()[0].Text, QStringLiteral("Out of memory."));
}

void TestApplication::standardButtonsAreRussianWhateverTheLocale() {
    // main() below runs the test in an English locale.
    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::Click(QMessageBox::Cancel));
    QMessageBox::question(nullptr, QStringLiteral("Закрытие файла"), QStringLiteral("?"),
                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().size(), 1);
    QStringList texts = answerer.Seen()[0].ButtonTexts;
    texts.sort();
    QCOMPARE(texts, (QStringList{QStringLiteral("&Да"), QStringLiteral("&Нет"),
                                 QStringLiteral("Отмена")}));
}

namespace {

// Russian words only: Cyrillic letters and no Latin ones (the mnemonic's & and the like aside).
bool InRussian(const QString& text) {
    static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    return text.contains(cyrillic) && !text.contains(latin);
}

// The list of details of a toolkit file dialog: the tree view over the dialog's proxy model.
QTreeView* DetailsOf(QWidget* dialog) {
    const auto* files = qobject_cast<QFileDialog*>(dialog);
    for (QTreeView* candidate : dialog->findChildren<QTreeView*>())
        if (files && files->proxyModel() && candidate->model() == files->proxyModel())
            return candidate;
    return nullptr;
}

} // namespace

void TestApplication::toolkitTextsComeFromTheRussianCatalogue() {
    const QTranslator& catalogue = Application::Current()->ToolkitTranslations();
    QVERIFY(!catalogue.isEmpty());
    QVERIFY(catalogue.language().startsWith(QStringLiteral("ru")));
    QCOMPARE(QFileInfo(catalogue.filePath()).fileName(), QStringLiteral("qtbase_ru.qm"));

    // Installed, so whatever the toolkit says in its own words is Russian.
    QLineEdit edit(QStringLiteral("text"));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            QVERIFY2(InRussian(action->text().section(QLatin1Char('\t'), 0, 0)),
                     qPrintable(action->text()));

    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::Reject());
    QFileDialog dialog;
    dialog.exec();
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().size(), 1);
    QVERIFY2(InRussian(answerer.Seen()[0].Caption), qPrintable(answerer.Seen()[0].Caption));
    for (const QString& button : answerer.Seen()[0].ButtonTexts)
        QVERIFY2(InRussian(button), qPrintable(button));
}

void TestApplication::regionalSettingsStayTheUsers() {
    // Only the texts are Russian: dates and times are still written the American way.
    QCOMPARE(QLocale::system().name(), QStringLiteral("en_US"));
    const RegionalSettings settings = SystemRegionalSettings();
#ifdef Q_OS_WIN
    // Windows' own short date for English (United States) has four-digit years.
    QCOMPARE(settings.ShortDatePattern, QStringLiteral("M/d/yyyy"));
#else
    QCOMPARE(settings.ShortDatePattern, QStringLiteral("M/d/yy"));
#endif
    QCOMPARE(settings.AmDesignator, QStringLiteral("AM"));
    QVERIFY(!settings.TwentyFourHour);
}

void TestApplication::calendarIsRussianWithMondayFirst() {
    DateTimePicker picker;
    QCalendarWidget* calendar = picker.calendarWidget();
    calendar->setSelectedDate(QDate(2026, 12, 22));
    // The calendar's words come from its locale; the month shown is one of its buttons.
    QCOMPARE(calendar->locale().language(), QLocale::Russian);
    QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
    QCOMPARE(calendar->locale().standaloneMonthName(12), QStringLiteral("декабрь"));
    QCOMPARE(calendar->locale().dayName(Qt::Monday, QLocale::ShortFormat), QStringLiteral("пн"));
    QCOMPARE(calendar->locale().dayName(Qt::Sunday, QLocale::ShortFormat), QStringLiteral("вс"));
    QStringList buttons;
    for (const QToolButton* button : calendar->findChildren<QToolButton*>())
        buttons << button->text();
    QVERIFY2(buttons.contains(QStringLiteral("декабрь")), qPrintable(buttons.join(u',')));
}

void TestApplication::fileListIsRussian() {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("tickets.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(QByteArray(332, 'x')), 332);
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 5), QTime(9, 7)),
                             QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("old")));

    QStringList texts;
    int typeWidth = 0;
    bool allColumnsShown = false;
    ModalAnswerer answerer;
    answerer.Inspect([&](QWidget* dialog) {
        QTreeView* view = DetailsOf(dialog);
        if (!view)
            return;
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 2);
        // The list sorts its rows a moment after they come, folders first.
        QTRY_COMPARE(view->model()->index(0, 0, view->rootIndex()).data().toString(),
                     QStringLiteral("old"));
        for (int row = 0; row < 2; ++row) {
            for (int col = 1; col < 4; ++col)
                texts << view->model()->index(row, col, view->rootIndex()).data().toString();
        }
        typeWidth = view->header()->sectionSize(2);
        // Every column in view at the opening size.
        allColumnsShown = view->header()->length() <= view->viewport()->width();
        static_cast<QDialog*>(dialog)->reject();
    });
    FileDialog dialog(FileDialog::Kind::Open, QStringLiteral("OpenDialog1"));
    dialog.FileName = file.fileName();
    QVERIFY(!dialog.Execute(nullptr));
    QVERIFY(answerer.WaitUntilAnswered());
    // Folders first.
    QCOMPARE(texts, (QStringList{QString(), QStringLiteral("Папка"), texts.value(2),
                                 QStringLiteral("332 байта"), QStringLiteral("Текстовый документ"),
                                 QStringLiteral("05.12.2026 09:07")}));
    const QFontMetrics metrics(QApplication::font());
    QVERIFY(typeWidth > metrics.horizontalAdvance(QStringLiteral("Простой текстовый документ")));
    QVERIFY(allColumnsShown);
}

// A file whose name does not tell its type is not read to find it out (the toolkit reads every
// such file of the folder, on the window's thread): a shell script without an extension is of
// unknown type in the list, the ticket file beside it a text document as before.
void TestApplication::fileListTellsTypesByNameAlone() {
    const QMimeDatabase types;
    const QMimeType unknownType = types.mimeTypeForName(QStringLiteral("application/octet-stream"));
    const QMimeType scriptType = types.mimeTypeForName(QStringLiteral("application/x-shellscript"));
    const QString unknown = unknownType.comment();
    const QString script = scriptType.comment();
    // Qt 6.8 for Windows has a MIME database without descriptions (a type's comment is its name):
    // the list shows every such file as "Файл".
    if (unknown.isEmpty() || unknown == unknownType.name() || script.isEmpty() ||
        script == scriptType.name())
        QSKIP("the MIME database has no descriptions that tell the two types apart");
    QVERIFY(unknown != script);
    QTemporaryDir folder;
    QFile scriptFile(folder.filePath(QStringLiteral("script")));
    QVERIFY(scriptFile.open(QIODevice::WriteOnly));
    QVERIFY(scriptFile.write("#!/bin/sh\necho ready\n") > 0);
    scriptFile.close();
    QCOMPARE(types.mimeTypeForFile(scriptFile.fileName()).comment(), script);
    QFile tickets(folder.filePath(QStringLiteral("tickets.txt")));
    QVERIFY(tickets.open(QIODevice::WriteOnly));
    tickets.close();

    QMap<QString, QString> typeOf;
    ModalAnswerer answerer;
    answerer.Inspect([&](QWidget* dialog) {
        QTreeView* view = DetailsOf(dialog);
        if (!view)
            return;
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 2);
        for (int row = 0; row < 2; ++row)
            typeOf[view->model()->index(row, 0, view->rootIndex()).data().toString()] =
                view->model()->index(row, 2, view->rootIndex()).data().toString();
        static_cast<QDialog*>(dialog)->reject();
    });
    FileDialog dialog(FileDialog::Kind::Open, QStringLiteral("OpenDialog1"));
    dialog.FileName = tickets.fileName();
    QVERIFY(!dialog.Execute(nullptr));
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(typeOf.value(QStringLiteral("script")), unknown);
    QCOMPARE(typeOf.value(QStringLiteral("tickets.txt")), QStringLiteral("Текстовый документ"));
}

namespace {

// A style that notes the pictures asked of it without a style option: those that ToolkitStyle
// keeps once read. Its push buttons have pictures, as on X (not offscreen).
class PicturesAsked : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

    QIcon standardIcon(StandardPixmap picture, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (!option)
            Asked.append(picture);
        return QProxyStyle::standardIcon(picture, option, widget);
    }

    mutable QList<int> Asked;
};

} // namespace

void TestApplication::firstFileDialogFindsItsPicturesRead_data() {
    QTest::addColumn<FileDialog::Kind>("kind");
    QTest::newRow("open") << FileDialog::Kind::Open;
    QTest::newRow("save") << FileDialog::Kind::Save;
}

// Read while the program waits for its user, the pictures leave nothing for the first dialog to
// read: its buttons, the places beside the list, a folder and a file in it.
void TestApplication::firstFileDialogFindsItsPicturesRead() {
    QFETCH(FileDialog::Kind, kind);
    const QString styleName = QApplication::style()->name();
    auto* asked = new PicturesAsked(QStyleFactory::create(styleName));
    Application::UseStyle(asked);
    FileDialog::ReadAhead();
    const qsizetype readAhead = asked->Asked.size();

    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("old")));
    QFile tickets(folder.filePath(QStringLiteral("tickets.txt")));
    QVERIFY(tickets.open(QIODevice::WriteOnly));
    tickets.close();
    ModalAnswerer answerer;
    answerer.Inspect([&](QWidget* dialog) {
        if (QTreeView* view = DetailsOf(dialog)) {
            QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 2);
            view->viewport()->repaint();
        }
        dialog->repaint();
        static_cast<QDialog*>(dialog)->reject();
    });
    FileDialog dialog(kind, QStringLiteral("Dialog1"));
    dialog.FileName = tickets.fileName();
    QVERIFY(!dialog.Execute(nullptr));
    QVERIFY(answerer.WaitUntilAnswered());
    QStringList readByDialog;
    for (const int picture : asked->Asked.mid(readAhead))
        readByDialog << QString::number(picture);
    Application::UseStyle(QStyleFactory::create(styleName));
    QVERIFY(readAhead > 0);
    QVERIFY2(readByDialog.isEmpty(), qPrintable(readByDialog.join(u',')));
}

// A used dialog lives on hidden for a moment. What its file list's thread finds after it returned
// (a large folder is listed a batch at a time) is not added to its list on the window's thread:
// the window would paint what the command did only after that.
void TestApplication::usedFileDialogTakesInNoMoreFiles() {
#ifdef Q_OS_WIN
    QSKIP("there a used dialog is taken down at once");
#endif
    constexpr int Files = 5000;
    QTemporaryDir folder;
    for (int i = 0; i < Files; ++i) {
        QFile file(folder.filePath(QStringLiteral("f%1.txt").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QPointer<QFileDialog> used;
    ModalAnswerer answerer;
    answerer.Then([&used](QWidget* window) {
        used = qobject_cast<QFileDialog*>(window);
        static_cast<QDialog*>(window)->reject();
    });
    FileDialog dialog(FileDialog::Kind::Open, QStringLiteral("OpenDialog1"));
    dialog.FileName = folder.filePath(QStringLiteral("f0.txt"));
    QVERIFY(!dialog.Execute(nullptr));
    QVERIFY(answerer.WaitUntilAnswered());
    QVERIFY(used && used->proxyModel());
    int added = 0;
    QObject::connect(
        used->proxyModel(), &QAbstractItemModel::rowsInserted, &answerer,
        [&added](const QModelIndex&, int first, int last) { added += last - first + 1; });
    // The same folder listed anew: by the time it is all in, the used dialog's thread has found
    // what it was to find.
    QFileSystemModel control;
    control.setRootPath(folder.path());
    QTRY_COMPARE_WITH_TIMEOUT(control.rowCount(control.index(folder.path())), Files, 20000);
    QCOMPARE(added, 0);
}

// The first dialog has a name typed into it and is accepted or cancelled; the second one shows
// the folder and name of the path the first returned, or of the earlier one.
void TestApplication::fileDialogStartsWithThePathItReturnedLast_data() {
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shownNext");
    QTest::newRow("accepted") << QString() << true << "typed.txt";
    QTest::newRow("accepted, an earlier path") << "earlier.txt" << true << "typed.txt";
    QTest::newRow("cancelled") << QString() << false << QString();
    QTest::newRow("cancelled, an earlier path") << "earlier.txt" << false << "earlier.txt";
}

void TestApplication::fileDialogStartsWithThePathItReturnedLast() {
    QFETCH(QString, earlier);
    QFETCH(bool, accepted);
    QFETCH(QString, shownNext);
    QTemporaryDir folder;
    QWidget parent;
    FileDialog dialog(FileDialog::Kind::Open, QStringLiteral("OpenDialog1"));
    if (!earlier.isEmpty())
        dialog.FileName = QDir(folder.path()).filePath(earlier);
    const QString typed = QDir(folder.path()).filePath(QStringLiteral("typed.txt"));

    ModalAnswerer answerer;
    if (accepted) {
        answerer.Then(ModalAnswerer::TypeFileName(typed));
    } else {
        answerer.Then([&](QWidget* window) {
            window->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
            static_cast<QDialog*>(window)->reject();
        });
    }
    QString nameShown;
    QString folderShown;
    answerer.Inspect([&](QWidget* window) {
        auto* files = qobject_cast<QFileDialog*>(window);
        nameShown = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        folderShown = files->directory().absolutePath();
        files->reject();
    });
    const QString before = dialog.FileName;
    QCOMPARE(dialog.Execute(&parent), accepted);
    QCOMPARE(dialog.FileName, accepted ? typed : before);
    QVERIFY(!dialog.Execute(&parent));
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(nameShown, shownNext);
    if (!shownNext.isEmpty())
        QCOMPARE(folderShown, QDir(folder.path()).absolutePath());
}

// The toolkit's dialog would write its sizes and recent folders into its own settings when it
// closes (~/.config/QtProject.conf, on Windows a registry key): an Open or Save As leaves
// nothing behind, accepted or cancelled, and the window that showed it is active again.
void TestApplication::fileDialogLeavesNoSettingsAndTheWindowActive_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("open, accepted") << false << true;
    QTest::newRow("open, cancelled") << false << false;
    QTest::newRow("save as, accepted") << true << true;
    QTest::newRow("save as, cancelled") << true << false;
}

void TestApplication::fileDialogLeavesNoSettingsAndTheWindowActive() {
    QFETCH(bool, save);
    QFETCH(bool, accepted);
#ifdef Q_OS_WIN
    const QString key =
        QStringLiteral("HKEY_CURRENT_USER\\Software\\QtProject\\OrganizationDefaults");
    QSettings(key, QSettings::NativeFormat).remove(QStringLiteral("FileDialog"));
#endif
    QTemporaryDir folder;
    QWidget parent;
    parent.show();
    parent.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&parent));
    FileDialog dialog(save ? FileDialog::Kind::Save : FileDialog::Kind::Open,
                      QStringLiteral("OpenDialog1"));
    ModalAnswerer answerer;
    if (accepted)
        answerer.Then(ModalAnswerer::TypeFileName(QDir(folder.path()).filePath("a.txt")));
    else
        answerer.Then([](QWidget* window) { static_cast<QDialog*>(window)->reject(); });
    QCOMPARE(dialog.Execute(&parent), accepted);
    QVERIFY(answerer.WaitUntilAnswered());
    // The toolkit's dialog would write them as it goes, which may be after the command.
    QTRY_VERIFY(parent.findChildren<QFileDialog*>().isEmpty());

#ifdef Q_OS_WIN
    QVERIFY(!QSettings(key, QSettings::NativeFormat).childGroups().contains("FileDialog"));
#else
    const QDir config(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    QCOMPARE(config.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
#endif
    QTRY_VERIFY(parent.isActiveWindow());
}

// A file opened from the command line or by a drop: a dialog that has returned no path starts in
// its folder; a folder removed since gives way to the user's own (Documents on Windows).
void TestApplication::fileDialogStartsInTheFolderOfAFileOpenedOtherwise_data() {
    QTest::addColumn<bool>("removed");
    QTest::newRow("its folder") << false;
    QTest::newRow("its folder removed since") << true;
}

void TestApplication::fileDialogStartsInTheFolderOfAFileOpenedOtherwise() {
    QFETCH(bool, removed);
    auto folder = std::make_unique<QTemporaryDir>();
    const QString expected = QDir(folder->path()).absolutePath();
    FileDialog::UseFolderOf(QDir(folder->path()).filePath(QStringLiteral("opened.txt")));
    if (removed)
        folder.reset();
    QString folderShown;
    QString nameShown;
    ModalAnswerer answerer;
    answerer.Inspect([&](QWidget* window) {
        auto* files = qobject_cast<QFileDialog*>(window);
        folderShown = files->directory().absolutePath();
        nameShown = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        files->reject();
    });
    FileDialog dialog(FileDialog::Kind::Save, QStringLiteral("SaveDialog1"));
    QVERIFY(!dialog.Execute(nullptr));
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(nameShown, QString());
#ifdef Q_OS_WIN
    const auto own = QStandardPaths::DocumentsLocation;
#else
    const auto own = QStandardPaths::HomeLocation;
#endif
    QCOMPARE(folderShown,
             removed ? QDir(QStandardPaths::writableLocation(own)).absolutePath() : expected);
}

// A message box is a window of its own: without a font of its own it takes the desktop's.
void TestApplication::messageBoxHasTheWindowsFont() {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Тарвело"), QStringLiteral("Текст."));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    for (const QWidget* shown : {static_cast<const QWidget*>(&box),
                                 static_cast<const QWidget*>(box.findChild<QLabel*>())}) {
        QCOMPARE(shown->font().families(), FormFont().families());
        QCOMPARE(shown->font().pixelSize(), FormFont().pixelSize());
    }
}

void TestApplication::numberFieldTakesTheUsersDecimalSeparator() {
    // Russian words, and still the user's separator.
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    SpinEdit spin;
    QCOMPARE(spin.DecimalSeparator, QStringLiteral("."));
}

int main(int argc, char* argv[]) {
    qunsetenv("LANGUAGE");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LC_TIME");
    // An English desktop: the toolkit's texts would follow it unless told otherwise.
    qputenv("LANG", "en_US.UTF-8");
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // An empty settings folder: the dialogs must leave it so.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
