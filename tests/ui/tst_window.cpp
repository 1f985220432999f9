#include "ui/WindowUnit.h"

#include "datetime/DateTime.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/Guard.h"
#include "platform/LockWaitWindow.h"
#include "platform/StringGrid.h"
#include "store/SanitizedBuild.h"
#include "store/TicketUnit.h"
#include "support/DateTimeValues.h"
#include "support/ModalAnswerer.h"
#include "support/ProgramWindows.h"
#include "support/RightClick.h"
#include "support/RussianSettings.h"
#include "support/TicketFiles.h"
#include "system/KeptCopy.h"
#include "system/LockWait.h"
#include "system/OpenFile.h"
#include "ui/TicketDialogUnit.h"
#include "ui/TicketTableModel.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <chrono>
#include <memory>
#include <utility>

#include <fcntl.h>

#ifndef Q_OS_WIN
#include "support/LockHolder.h"
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

void AddTicket(std::int32_t number, const QString& from = QStringLiteral("Москва"),
               std::int32_t company = 0, std::int32_t cabinClass = 0,
               double departure = At(2016, 3, 5, 9, 5, 37)) {
    TTicket::Add(new TTicket(departure, CodePage::ToBytes(from), CodePage::ToBytes("Дубай"), number,
                             company, cabinClass));
}

// The caption shows the path as the system writes it (back slashes on Windows).
QString Caption(const QString& path) {
    return TWindow::NoFileCaption + QStringLiteral(" - ") + QDir::toNativeSeparators(path);
}

#ifndef Q_OS_WIN
// Only the cases that Windows skips read a file's bytes.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}
#endif

int ListLength() {
    int length = 0;
    for (const TTicket* t = TTicket::First; t; t = t->Next)
        ++length;
    return length;
}

// Drags `urls` over the window and drops them, as a file manager does; false when the window
// refused them.
bool Drop(QWidget* window, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint where = window->rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Closes the ticket editor through its Save button with the departure and destination filled in.
ModalAnswerer::Answer SaveInEditor(const QString& from) {
    return [from](QWidget* window) {
        auto* editor = qobject_cast<TTicketDialog*>(window);
        if (!editor)
            return;
        editor->EditFrom->setText(from);
        editor->EditTo->setText(QStringLiteral("Сочи"));
        QTest::mouseClick(editor->BtnSave, Qt::LeftButton);
    };
}

} // namespace

// Reaches the window's private operations.
class TestWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsWithAnEmptyTable();
    void menuItemsAndShortcuts_data();
    void menuItemsAndShortcuts();
    void dropDownMenusUseTheBarsFont();
    void copyTakesTheHighlightedTicketsAsShown();
    void copyStaysAsCopiedThroughLaterChanges();
    void tableMenuHoldsCopyAndTheEditCommands();
    void tableMenuActsOnTheRowRightClicked_data();
    void tableMenuActsOnTheRowRightClicked();
    void droppedFileOpensAsByOpen();
    void droppedFileAsksAboutUnsavedChangesFirst_data();
    void droppedFileAsksAboutUnsavedChangesFirst();
    void dropTakesOneLocalFileOnly_data();
    void dropTakesOneLocalFileOnly();
    void toolBarButtons();
    void everyCommandByEveryWay_data();
    void everyCommandByEveryWay();
    void exitClosesTheWindow();
    void unsavedChangesQuestion_data();
    void unsavedChangesQuestion();
    void questionLooks();
    void sessionEndAsksTheQuestion();
    void saveAsOpenAndSaveThroughTheDialogs();
    void failedOpenReturnsToNoFile_data();
    void failedOpenReturnsToNoFile();
    void failedSaveIsReported_data();
    void failedSaveIsReported();
    void closeWhenTheQuestionsSaveFails();

    void fileChangedOnDiskAsksFirst_data();
    void fileChangedOnDiskAsksFirst();
    void interruptedSaveOfferedAtOpen_data();
    void interruptedSaveOfferedAtOpen();
    void outOfMemoryAtOpenKeepsTableAndListInStep();
    void addEditDeleteKeepTheTableInStep();
    void selectionRuleWithKeysAndClicks();
    void tableTexts();
    void shortcutsWinOverATextBoxOfAModelessWindow();
    void shortcutsWaitWhileAModalWindowIsOpen();
    void repaintBetweenAListChangeAndTheRebuild_data();
    void repaintBetweenAListChangeAndTheRebuild();
    void errorBoxBetweenAListChangeAndItsRebuild();
    void regionalSettingsChangeBetweenRebuilds();
    void hugeTextCellOpenedAndScrolled();
    void lockedFileWaitShownAndCancelled_data();
    void lockedFileWaitShownAndCancelled();
    void nameThatIsNotUtf8OpensAndSavesBack_data();
    void nameThatIsNotUtf8OpensAndSavesBack();

private:
    QStringList ShownColumn(int col);
    void Rebuild() { window->RefreshGrid(); }
    QString Cell(int col, int row) const { return window->StringGrid1->Cells(col, row); }
    void ClickRow(int row, int col = 2, Qt::KeyboardModifiers modifiers = {});
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    void ClickMenu(QMenu* menu, QAction* action);
    void Run(const QString& command, const QString& way);

    ProgramWindows windows;
    TWindow* window = nullptr;
    TTicketDialog* editor = nullptr;
    std::unique_ptr<QTemporaryDir> folder;
};

void TestWindow::init() {
    windows.Create();
    window = windows.Main.get();
    editor = windows.Editor.get();
    window->Regional = RussianSettings();
    QVERIFY(windows.ShowMain());
    folder = std::make_unique<QTemporaryDir>();
}

void TestWindow::cleanup() {
    windows.Destroy();
    window = nullptr;
    editor = nullptr;
    folder.reset();
}

void TestWindow::ClickRow(int row, int col, Qt::KeyboardModifiers modifiers) {
    StringGrid* grid = window->StringGrid1;
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, col - 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

// Offscreen, no window manager hands the focus back to the main window after a dialog.
void TestWindow::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    window->StringGrid1->setFocus();
    QTest::keyClick(window->StringGrid1, key, modifiers);
}

void TestWindow::ClickMenu(QMenu* menu, QAction* action) {
    QMenuBar* bar = window->MainMenu1;
    if (!menu) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
        return;
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QTRY_VERIFY(menu->isVisible());
    // As a hand does: along the item, then the click. Qt 6.8 takes no click on an item the
    // pointer has not reached first, and a pointer as moved only a drag distance away from where
    // the menu opened or after a few motions.
    const QRect row = menu->actionGeometry(action);
    const QPoint item = row.center();
    for (int x = row.left() + 2; x < item.x(); x += std::max(1, row.width() / 20))
        QTest::mouseMove(menu, QPoint(x, item.y()));
    QTest::mouseMove(menu, item);
    QTRY_COMPARE(menu->activeAction(), action);
    QTest::mouseClick(menu, Qt::LeftButton, {}, item);
}

void TestWindow::startsWithAnEmptyTable() {
    QCOMPARE(window->windowTitle(), QStringLiteral("Тарвело"));
    StringGrid* grid = window->StringGrid1;
    QCOMPARE(grid->RowCount(), 2);
    QCOMPARE(grid->ColCount(), 6);
    QCOMPARE(grid->Row(), 1);
    QCOMPARE(window->SelectedRow, 0);
    const QStringList headers{"Рейс", "Дата", "Откуда", "Куда", "Авиакомпания", "Класс"};
    for (int col = 0; col < 6; ++col) {
        QCOMPARE(Cell(col, 0), headers[col]);
        QCOMPARE(grid->ColWidth(col), col == 0 ? 50 : 200);
    }
    QCOMPARE(grid->horizontalHeader()->sectionSize(4), 200);
    QCOMPARE(window->frameGeometry(), QRect(158, 204, 1085, 480));
    // The bar ends where the table begins: one pixel lower than a bar that the table overlaps.
    QCOMPARE(window->ControlBar1->geometry(), QRect(16, 0, 297, 32));
    const QSize client = window->centralWidget()->size();
    QCOMPARE(grid->geometry(), QRect(16, 32, client.width() - 20, client.height() - 36));
    // The table keeps its margins when the window grows.
    window->resize(window->width() + 100, window->height() + 50);
    QTRY_COMPARE(grid->geometry(),
                 QRect(16, 32, client.width() + 100 - 20, client.height() + 50 - 36));
    QCOMPARE(window->font().pixelSize(), 16);
}

void TestWindow::menuItemsAndShortcuts_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("menu");

    QTest::newRow("new") << "MenuFileNew"
                         << "Новый"
                         << "Ctrl+N"
                         << "MenuFile";
    QTest::newRow("open") << "MenuFileOpen"
                          << "Открыть"
                          << "Ctrl+O"
                          << "MenuFile";
    QTest::newRow("save") << "MenuFileSave"
                          << "Сохранить"
                          << "Ctrl+S"
                          << "MenuFile";
    QTest::newRow("save as") << "MenuFileSaveAs"
                             << "Сохранить как"
                             << "Ctrl+Alt+S"
                             << "MenuFile";
    QTest::newRow("exit") << "MenuFileExit"
                          << "Выйти"
                          << ""
                          << "MenuFile";
    QTest::newRow("add") << "MenuEditAdd"
                         << "Добавить билет"
                         << "F2"
                         << "MenuEdit";
    QTest::newRow("edit") << "MenuEditChange"
                          << "Редактировать билет"
                          << "F3"
                          << "MenuEdit";
    QTest::newRow("delete") << "MenuEditDelete"
                            << "Удалить билет"
                            << "Del"
                            << "MenuEdit";
    QTest::newRow("search") << "MenuSearch"
                            << "Поиск"
                            << "Ctrl+F"
                            << "MainMenu1";
}

void TestWindow::menuItemsAndShortcuts() {
    QFETCH(QString, item);
    QFETCH(QString, menu);
    auto* action = window->findChild<QAction*>(item);
    QVERIFY(action);
    QTEST(action->text(), "caption");
    QTEST(action->shortcut().toString(), "shortcut");
    if (!action->shortcut().isEmpty())
        QCOMPARE(action->shortcutContext(), Qt::ApplicationShortcut);
    QWidget* owner = window->findChild<QWidget*>(menu);
    QVERIFY(owner);
    QVERIFY(owner->actions().contains(action));
    // The bar holds File, Edit and Search, in that order; File has a separator before Exit.
    const QList<QAction*> bar = window->MainMenu1->actions();
    QCOMPARE(bar.size(), 3);
    QCOMPARE(bar[0]->menu(), window->MenuFile);
    QCOMPARE(bar[1]->menu(), window->MenuEdit);
    QCOMPARE(bar[2], window->MenuSearch);
    QCOMPARE(window->MenuFile->title(), QStringLiteral("Файл"));
    QCOMPARE(window->MenuEdit->title(), QStringLiteral("Правка"));
    QCOMPARE(window->MenuFile->actions().indexOf(window->N1), 4);
    QVERIFY(window->N1->isSeparator());
}

void TestWindow::droppedFileOpensAsByOpen() {
    AddTicket(77);
    AddTicket(78);
    const QString path = folder->filePath(QStringLiteral("dropped.txt"));
    SaveList(path);
    TTicket::Clear();

    QVERIFY(Drop(window, {QUrl::fromLocalFile(path)}));
    QTRY_COMPARE(window->windowTitle(), Caption(path));
    QCOMPARE(window->StringGrid1->RowCount(), 4);
    QCOMPARE(Cell(0, 2), QStringLiteral("78"));
    QVERIFY(!TTicket::Modified);
    QCOMPARE(window->SelectedRow, 0);
    // The open dialog starts with it next time, as after it named the file.
    QCOMPARE(window->OpenDialog1.FileName, path);
}

void TestWindow::droppedFileAsksAboutUnsavedChangesFirst_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("no") << int(QMessageBox::No) << true;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
}

void TestWindow::droppedFileAsksAboutUnsavedChangesFirst() {
    QFETCH(int, answer);
    QFETCH(bool, opened);
    const QString path = folder->filePath(QStringLiteral("empty.txt"));
    SaveList(path);
    AddTicket(5);
    QVERIFY(TTicket::Modified);

    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::Click(static_cast<QMessageBox::StandardButton>(answer)));
    QVERIFY(Drop(window, {QUrl::fromLocalFile(path)}));
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(answerer.Seen()[0].Text, QStringLiteral("Текущий файл был изменён. Сохранить?"));
    QTRY_COMPARE(window->windowTitle(), opened ? Caption(path) : TWindow::NoFileCaption);
    QCOMPARE(ListLength(), opened ? 0 : 1);
    QCOMPARE(TTicket::Modified, !opened);
}

void TestWindow::dropTakesOneLocalFileOnly_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")),
                                              QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt"))};
    QTest::newRow("a web address") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a"))};
    QTest::newRow("no address") << QList<QUrl>{};
}

void TestWindow::dropTakesOneLocalFileOnly() {
    QFETCH(QList<QUrl>, urls);
    QVERIFY(!Drop(window, urls));
    QTest::qWait(50);
    QCOMPARE(window->windowTitle(), TWindow::NoFileCaption);
}

void TestWindow::copyTakesTheHighlightedTicketsAsShown() {
    AddTicket(-12, QStringLiteral("  Санкт-Петербург "), 3, 2, At(2020, 1, 2, 0, 0, 0));
    AddTicket(5);
    AddTicket(6);
    Rebuild();
    ClickRow(1);
    ClickRow(2, 3, Qt::ShiftModifier);
    QApplication::clipboard()->clear();
    QTest::keyClick(window->StringGrid1, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("-12\t02.01.2020\t  Санкт-Петербург \tДубай\tКореан Эйр\t"
                            "Эконом-премиум\n"
                            "5\t05.03.2016 9:05:37\tМосква\tДубай\tЭмирейтс\tПервый\n"));
    QVERIFY(QApplication::clipboard()->mimeData()->html().contains(
        QStringLiteral("<td>05.03.2016 9:05:37</td>")));
    // Copying is no command on the list: the selected ticket and the list stay.
    QCOMPARE(window->SelectedRow, 1);
    QVERIFY(TTicket::Modified);
}

void TestWindow::copyStaysAsCopiedThroughLaterChanges() {
    AddTicket(5);
    AddTicket(6, QStringLiteral("Омск"));
    AddTicket(7);
    Rebuild();
    ClickRow(1);
    ClickRow(2, 3, Qt::ShiftModifier);
    QApplication::clipboard()->clear();
    QTest::keyClick(window->StringGrid1, Qt::Key_C, Qt::ControlModifier);
    const QString text = QStringLiteral("5\t05.03.2016 9:05:37\tМосква\tДубай\tЭмирейтс\tПервый\n"
                                        "6\t05.03.2016 9:05:37\tОмск\tДубай\tЭмирейтс\tПервый\n");

    // The copied tickets deleted and changed, another date form: the clipboard is read after.
    ClickRow(1);
    window->MenuEditDeleteClick();
    TTicket* changed = TTicket::GetAt(1);
    changed->SetFields(changed->DepartureTime, CodePage::ToBytes("Тверь"), changed->ToPoint, 60, 1,
                       1);
    window->Tickets->TicketChanged(1);
    window->Regional.ShortDatePattern = QStringLiteral("yyyy/MM/dd");
    Rebuild();
    QCOMPARE(Cell(2, 1), QStringLiteral("Тверь"));
    QCOMPARE(Cell(1, 1), QStringLiteral("2016.03.05 9:05:37"));

    const QMimeData* copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied);
    QCOMPARE(copied->text(), text);
    QVERIFY(copied->html().contains(
        QStringLiteral("<tr><td>6</td><td>05.03.2016 9:05:37</td><td>Омск</td><td>Дубай</td>")));
}

void TestWindow::tableMenuHoldsCopyAndTheEditCommands() {
    QStringList items;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* action : menu->actions())
                items << (action->isSeparator() ? QStringLiteral("-") : action->text());
            menu->close();
        }
    });
    QWidget* cells = window->StringGrid1->viewport();
    const QPoint where = cells->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, where, cells->mapToGlobal(where));
    QApplication::sendEvent(cells, &event);
    QCOMPARE(items, (QStringList{"Копировать", "-", "Добавить билет", "Редактировать билет",
                                 "Удалить билет"}));
}

void TestWindow::tableMenuActsOnTheRowRightClicked_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("fourthFrom");
    using L = QList<int>;
    QTest::newRow("delete row 4") << "Удалить билет" << 4 << L{1, 2, 3, 5} << "Казань";
    QTest::newRow("edit row 4") << "Редактировать билет" << 4 << L{1, 2, 3, 4, 5} << "Омск";
    // As a left click there: no ticket selected, nothing deleted.
    QTest::newRow("delete on the empty last row")
        << "Удалить билет" << 6 << L{1, 2, 3, 4, 5} << "Москва";
}

void TestWindow::tableMenuActsOnTheRowRightClicked() {
    QFETCH(QString, item);
    QFETCH(int, row);
    for (int number = 1; number <= 5; ++number)
        AddTicket(number, number == 5 ? QStringLiteral("Казань") : QStringLiteral("Москва"));
    Rebuild();
    ClickRow(1);
    QCOMPARE(window->SelectedRow, 1);

    const bool edits = item == u"Редактировать билет";
    ModalAnswerer answerer;
    if (edits)
        answerer.Then(SaveInEditor(QStringLiteral("Омск")));
    StringGrid* grid = window->StringGrid1;
    const QPoint where = grid->visualRect(grid->model()->index(row - 1, 2)).center();
    bool found = false;
    RightClick(grid->viewport(), where, [&](QMenu& menu) {
        QAction* action = MenuItem(menu, item);
        found = action != nullptr;
        if (action)
            action->trigger();
    });
    QVERIFY(found);
    if (edits)
        QVERIFY(answerer.WaitUntilAnswered());

    QList<int> numbers;
    for (const TTicket* ticket = TTicket::First; ticket; ticket = ticket->Next)
        numbers << ticket->Number;
    QTEST(numbers, "numbers");
    QTEST(CodePage::ToQString(TTicket::GetAt(4)->FromPoint), "fourthFrom");
    QCOMPARE(grid->RowCount(), numbers.size() + 2);
    for (int shown = 1; shown <= numbers.size(); ++shown)
        QCOMPARE(Cell(0, shown), QString::number(numbers[shown - 1]));
}

void TestWindow::dropDownMenusUseTheBarsFont() {
    const QFont bar = window->MainMenu1->font();
    QCOMPARE(bar.pixelSize(), 16);
    for (QMenu* menu : {window->MenuFile, window->MenuEdit}) {
        QCOMPARE(menu->font().pixelSize(), bar.pixelSize());
        QCOMPARE(menu->font().families(), bar.families());
    }
}

void TestWindow::toolBarButtons() {
    const QList<QToolButton*> buttons{window->btnNew,    window->btnOpen, window->btnSave,
                                      window->btnSaveAs, window->BtnAdd,  window->btnEdit,
                                      window->btnDelete, window->btnFind};
    for (int i = 0; i < buttons.size(); ++i) {
        QToolButton* button = buttons[i];
        QCOMPARE(button->parentWidget(), window->ControlBar1);
        QCOMPARE(button->geometry(), QRect(11 + 36 * i, 5, 23, 22));
        QVERIFY(button->text().isEmpty());
        QVERIFY(button->toolTip().isEmpty());
        // The picture comes from the resources and draws.
        QVERIFY2(!button->icon().pixmap(18, 18).isNull(), qPrintable(button->objectName()));
    }
}

// How each command shows that it ran: the window it opens, or what it changed.
void TestWindow::everyCommandByEveryWay_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("way");
    for (const char* command : {"new", "open", "save", "save as", "add", "edit", "delete"})
        for (const char* way : {"shortcut", "menu", "button"})
            QTest::addRow("%s by %s", command, way) << command << way;
}

void TestWindow::Run(const QString& command, const QString& way) {
    struct Way {
        QKeySequence Key;
        QMenu* Menu;
        QAction* Item;
        QToolButton* Button;
    };
    TWindow* w = window;
    const QMap<QString, Way> ways{
        {"new", {QKeySequence("Ctrl+N"), w->MenuFile, w->MenuFileNew, w->btnNew}},
        {"open", {QKeySequence("Ctrl+O"), w->MenuFile, w->MenuFileOpen, w->btnOpen}},
        {"save", {QKeySequence("Ctrl+S"), w->MenuFile, w->MenuFileSave, w->btnSave}},
        {"save as", {QKeySequence("Ctrl+Alt+S"), w->MenuFile, w->MenuFileSaveAs, w->btnSaveAs}},
        {"add", {QKeySequence("F2"), w->MenuEdit, w->MenuEditAdd, w->BtnAdd}},
        {"edit", {QKeySequence("F3"), w->MenuEdit, w->MenuEditChange, w->btnEdit}},
        {"delete", {QKeySequence("Del"), w->MenuEdit, w->MenuEditDelete, w->btnDelete}},
    };
    const Way chosen = ways.value(command);
    if (way == u"shortcut")
        QTest::keyClick(w->StringGrid1, chosen.Key[0].key(), chosen.Key[0].keyboardModifiers());
    else if (way == u"menu")
        ClickMenu(chosen.Menu, chosen.Item);
    else
        QTest::mouseClick(chosen.Button, Qt::LeftButton);
}

void TestWindow::everyCommandByEveryWay() {
    QFETCH(QString, command);
    QFETCH(QString, way);
    AddTicket(1);
    AddTicket(2);
    TTicket::Modified = false;
    Rebuild();
    ClickRow(1);
    QCOMPARE(window->SelectedRow, 1);

    ModalAnswerer answerer;
    if (command != u"new" && command != u"delete")
        answerer.Then(ModalAnswerer::Reject());
    window->StringGrid1->setFocus();
    Run(command, way);
    QVERIFY(answerer.WaitUntilAnswered());
    const QList<ModalWindowSeen>& seen = answerer.Seen();
    if (command == u"new") {
        QCOMPARE(ListLength(), 0);
        QCOMPARE(window->StringGrid1->RowCount(), 2);
    } else if (command == u"delete") {
        QCOMPARE(ListLength(), 1);
        QCOMPARE(TTicket::First->Number, 2);
        QCOMPARE(window->SelectedRow, 0);
    } else {
        QCOMPARE(seen.size(), 1);
        const QMap<QString, QString> opens{{"open", "OpenDialog1"},
                                           {"save", "SaveDialog1"},
                                           {"save as", "SaveDialog1"},
                                           {"add", "TicketDialog"},
                                           {"edit", "TicketDialog"}};
        QCOMPARE(seen[0].ObjectName, opens.value(command));
        QCOMPARE(ListLength(), 2);
    }
}

void TestWindow::exitClosesTheWindow() {
    QSignalSpy closed(window, &TWindow::Closed);
    ClickMenu(window->MenuFile, window->MenuFileExit);
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(closed.count(), 1);
}

// Answers: "yes", "no", "cancel", "escape"; then, for Yes without a file, the save dialog:
// "save-cancel" or "save-name".
void TestWindow::unsavedChangesQuestion_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("listDropped");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QStringList>("windowsSeen");

    const QString box = QStringLiteral("QMessageBox");
    const QString save = QStringLiteral("SaveDialog1");
    const QString open = QStringLiteral("OpenDialog1");
    QTest::newRow("new, no") << "new" << false << QStringList{"no"} << true << false
                             << QStringList{box};
    QTest::newRow("new, cancel") << "new" << false << QStringList{"cancel"} << false << false
                                 << QStringList{box};
    QTest::newRow("new, escape") << "new" << true << QStringList{"escape"} << false << false
                                 << QStringList{box};
    QTest::newRow("new, yes, bound")
        << "new" << true << QStringList{"yes"} << true << true << QStringList{box};
    QTest::newRow("new, yes, name given") << "new" << false << QStringList{"yes", "save-name"}
                                          << true << true << QStringList{box, save};
    // The changes the user asked to keep are kept.
    QTest::newRow("new, yes, save cancelled") << "new" << false << QStringList{"yes", "save-cancel"}
                                              << false << false << QStringList{box, save};
    QTest::newRow("open, no, open cancelled") << "open" << true << QStringList{"no", "open-cancel"}
                                              << false << false << QStringList{box, open};
    QTest::newRow("open, yes, save cancelled")
        << "open" << false << QStringList{"yes", "save-cancel"} << false << false
        << QStringList{box, save};
    QTest::newRow("close, no") << "close" << false << QStringList{"no"} << true << false
                               << QStringList{box};
    QTest::newRow("close, cancel")
        << "close" << true << QStringList{"cancel"} << false << false << QStringList{box};
    QTest::newRow("close, yes, bound")
        << "close" << true << QStringList{"yes"} << true << true << QStringList{box};
    QTest::newRow("close, yes, save cancelled")
        << "close" << false << QStringList{"yes", "save-cancel"} << false << false
        << QStringList{box, save};
}

void TestWindow::unsavedChangesQuestion() {
    QFETCH(QString, command);
    QFETCH(bool, bound);
    QFETCH(QStringList, answers);
    QFETCH(bool, listDropped);
    QFETCH(bool, written);

    const QString path = folder->filePath(QStringLiteral("tickets.txt"));
    if (bound) {
        ModalAnswerer naming;
        naming.Then(ModalAnswerer::TypeFileName(path));
        window->MenuFileSaveAsClick();
        QVERIFY(naming.WaitUntilAnswered());
        QFile::remove(path);
    }
    AddTicket(7);
    Rebuild();
    const QString caption = window->windowTitle();
    QCOMPARE(caption, bound ? Caption(path) : TWindow::NoFileCaption);

    ModalAnswerer answerer;
    for (const QString& answer : answers) {
        if (answer == u"yes")
            answerer.Then(ModalAnswerer::Click(QMessageBox::Yes));
        else if (answer == u"no")
            answerer.Then(ModalAnswerer::Click(QMessageBox::No));
        else if (answer == u"cancel")
            answerer.Then(ModalAnswerer::Click(QMessageBox::Cancel));
        else if (answer == u"escape")
            answerer.Then([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
        else if (answer == u"save-name")
            answerer.Then(ModalAnswerer::TypeFileName(path));
        else
            answerer.Then(ModalAnswerer::Reject());
    }
    QSignalSpy closed(window, &TWindow::Closed);
    if (command == u"new")
        Key(Qt::Key_N, Qt::ControlModifier);
    else if (command == u"open")
        Key(Qt::Key_O, Qt::ControlModifier);
    else
        window->close();
    QVERIFY(answerer.WaitUntilAnswered());
    QStringList seen;
    for (const ModalWindowSeen& s : answerer.Seen())
        seen << (s.ClassName == u"QMessageBox" ? s.ClassName : s.ObjectName);
    QTEST(seen, "windowsSeen");

    QCOMPARE(QFile::exists(path), written);
    if (command == u"close") {
        QCOMPARE(closed.count(), listDropped ? 1 : 0);
        QCOMPARE(window->isVisible(), !listDropped);
    } else {
        QCOMPARE(ListLength(), listDropped ? 0 : 1);
    }
    if (!listDropped) {
        QVERIFY(TTicket::Modified);
        QCOMPARE(window->windowTitle(), caption);
    }
    if (written)
        QVERIFY(!FileBytes(path).isEmpty());
}

void TestWindow::questionLooks() {
    AddTicket(1);
    ModalAnswerer answerer;
    answerer.Then([](QWidget* shown) {
        auto* box = qobject_cast<QMessageBox*>(shown);
        QVERIFY(box);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
        QCOMPARE(box->escapeButton(), box->button(QMessageBox::Cancel));
        box->button(QMessageBox::Cancel)->click();
    });
    Key(Qt::Key_N, Qt::ControlModifier);
    QVERIFY(answerer.WaitUntilAnswered());
    const ModalWindowSeen& box = answerer.Seen().at(0);
    QCOMPARE(box.Caption, QStringLiteral("Закрытие файла"));
    QCOMPARE(box.Text, QStringLiteral("Текущий файл был изменён. Сохранить?"));
    QCOMPARE(box.Icon, QMessageBox::Question);
    QCOMPARE(box.Buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);

    // Nothing unsaved: no question.
    TTicket::Modified = false;
    Key(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(ListLength(), 0);
}

void TestWindow::sessionEndAsksTheQuestion() {
    QVERIFY(window->SessionMayEnd());
    AddTicket(1);
    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::Click(QMessageBox::Cancel));
    answerer.Then(ModalAnswerer::Click(QMessageBox::No));
    QVERIFY(!window->SessionMayEnd());
    QVERIFY(window->SessionMayEnd());
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().size(), 2);
}

void TestWindow::saveAsOpenAndSaveThroughTheDialogs() {
    const QString first = folder->filePath(QStringLiteral("first.txt"));
    const QString second = folder->filePath(QStringLiteral("second.txt"));
    AddTicket(-12, QStringLiteral("  Санкт-Петербург "), 3, 2, At(2020, 1, 2, 0, 0, 0));
    AddTicket(5);
    Rebuild();

    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::TypeFileName(first));
    Key(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(window->windowTitle(), Caption(first));
    QVERIFY(!TTicket::Modified);
    const QByteArray saved = FileBytes(first);
    QVERIFY(saved.startsWith("-12\r\n"));

    // Save with a file bound writes without asking, also with nothing changed.
    QFile::remove(first);
    Key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(FileBytes(first), saved);

    // A second file replaces the list; the dialog starts with the path it gave last.
    TTicket::Clear();
    AddTicket(99);
    TTextFile other;
    other.Assign(QFile::encodeName(second).toStdString());
    TTicket::SaveToFile(other);
    TTicket::Clear();
    Rebuild();
    answerer.Then(ModalAnswerer::TypeFileName(second));
    Key(Qt::Key_O, Qt::ControlModifier);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(window->windowTitle(), Caption(second));
    QCOMPARE(window->StringGrid1->RowCount(), 3);
    QCOMPARE(Cell(0, 1), QStringLiteral("99"));

    QString startedWith;
    answerer.Then([&startedWith](QWidget* dialog) {
        startedWith = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        static_cast<QDialog*>(dialog)->reject();
    });
    answerer.Then(ModalAnswerer::TypeFileName(first));
    Key(Qt::Key_O, Qt::ControlModifier);
    Key(Qt::Key_O, Qt::ControlModifier);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(startedWith, QStringLiteral("second.txt"));
    QCOMPARE(window->windowTitle(), Caption(first));
    QCOMPARE(window->StringGrid1->RowCount(), 4);
    QCOMPARE(Cell(0, 1), QStringLiteral("-12"));
    QCOMPARE(Cell(1, 1), QStringLiteral("02.01.2020"));
    QCOMPARE(Cell(2, 1), QStringLiteral("  Санкт-Петербург "));
    QCOMPARE(Cell(0, 2), QStringLiteral("5"));
    // Saved again, the list gives the same bytes.
    QFile::remove(first);
    Key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(FileBytes(first), saved);
}

void TestWindow::failedOpenReturnsToNoFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("ticketsLeft");

    QTest::newRow("missing file") << "missing.txt"
                                  << "File not found." << 0;
    QTest::newRow("missing folder") << "nowhere/missing.txt"
                                    << "Invalid filename." << 0;
    QTest::newRow("damaged after one ticket") << "damaged.txt"
                                              << "Invalid numeric input." << 1;
}

void TestWindow::failedOpenReturnsToNoFile() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(int, ticketsLeft);
    // A folder cannot be chosen here: the dialog opens it instead.
    const QString damaged = folder->filePath(QStringLiteral("damaged.txt"));
    AddTicket(1);
    QVERIFY(SaveListDamaged(damaged));
    AddTicket(2);
    AddTicket(3);
    TTicket::Modified = false;
    Rebuild();
    QCOMPARE(window->StringGrid1->RowCount(), 5);
    ClickRow(3);

    const QString path = QDir::cleanPath(folder->filePath(name));
    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::TypeFileName(path));
    answerer.Then(ModalAnswerer::Click(QMessageBox::Ok));
    Key(Qt::Key_O, Qt::ControlModifier);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().size(), 2);
    const ModalWindowSeen& error = answerer.Seen()[1];
    QCOMPARE(error.Caption, Application::DefaultTitle());
    QCOMPARE(error.Icon, QMessageBox::Critical);
    if (!message.isEmpty())
        QCOMPARE(error.Text, message);

    // Back to no file: the table shows what the list holds now, nothing selected.
    QCOMPARE(window->windowTitle(), TWindow::NoFileCaption);
    QCOMPARE(ListLength(), ticketsLeft);
    QCOMPARE(window->StringGrid1->RowCount(), ticketsLeft + 2);
    QCOMPARE(window->SelectedRow, 0);
    QCOMPARE(Cell(0, ticketsLeft + 1), QString());
    // The next Save asks for a name instead of writing over the file.
    const QByteArray before = FileBytes(damaged);
    answerer.Then(ModalAnswerer::Reject());
    Key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().last().ObjectName, QStringLiteral("SaveDialog1"));
    QCOMPARE(FileBytes(damaged), before);
}

void TestWindow::failedSaveIsReported_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

#ifdef Q_OS_WIN
    // NUL names the null device in every folder.
    QTest::newRow("device") << QDir::tempPath() + "/NUL"
                            << "File access denied.";
#else
    QTest::newRow("device") << "/dev/full"
                            << "File access denied.";
#endif
    QTest::newRow("missing folder") << QDir::rootPath() + "nonexistent-folder/t.txt"
                                    << "Invalid filename.";
    QTest::newRow("folder") << ""
                            << "File access denied.";
}

void TestWindow::failedSaveIsReported() {
    QFETCH(QString, path);
    QFETCH(QString, message);
    AddTicket(1);
    Rebuild();
    ModalAnswerer answerer;
    const bool folderPath = path.isEmpty();
    if (folderPath) {
        // The dialog opens a folder instead of returning it: bind a file that then becomes one.
        path = folder->filePath(QStringLiteral("became-a-folder"));
        answerer.Then(ModalAnswerer::TypeFileName(path));
        Key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(answerer.WaitUntilAnswered());
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
        TTicket::Modified = true;
    } else {
        answerer.Then(ModalAnswerer::TypeFileName(path));
    }
    answerer.Then(ModalAnswerer::Click(QMessageBox::Ok));
    Key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().size(), 2);
    QCOMPARE(answerer.Seen()[1].Text, message);
    QCOMPARE(answerer.Seen()[1].Caption, Application::DefaultTitle());
    // The caption names the chosen file; the changes are still unsaved.
    QCOMPARE(window->windowTitle(), Caption(path));
    QVERIFY(TTicket::Modified);
}

void TestWindow::closeWhenTheQuestionsSaveFails() {
    // Bound to a file that has become a folder since: the save that Yes runs fails.
    const QString path = folder->filePath(QStringLiteral("became-a-folder"));
    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::TypeFileName(path));
    Key(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(answerer.WaitUntilAnswered());
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkdir(path));
    AddTicket(7);
    Rebuild();

    answerer.Then(ModalAnswerer::Click(QMessageBox::Yes));
    answerer.Then(ModalAnswerer::Click(QMessageBox::Ok));
    QSignalSpy closed(window, &TWindow::Closed);
    window->close();
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().size(), 3);
    QCOMPARE(answerer.Seen()[2].Text, QStringLiteral("File access denied."));
    // The window stays, and so do the list, its table and the unsaved changes.
    QCOMPARE(closed.count(), 0);
    QVERIFY(window->isVisible());
    QCOMPARE(ListLength(), 1);
    QCOMPARE(Cell(0, 1), QStringLiteral("7"));
    QVERIFY(TTicket::Modified);
    QCOMPARE(window->windowTitle(), Caption(path));
}

void TestWindow::fileChangedOnDiskAsksFirst_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("replaced") << int(QMessageBox::Yes);
    QTest::newRow("kept") << int(QMessageBox::No);
}

void TestWindow::fileChangedOnDiskAsksFirst() {
    QFETCH(int, answer);
    const QString path = folder->filePath(QStringLiteral("shared.txt"));
    AddTicket(1);
    Rebuild();
    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::TypeFileName(path));
    Key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(answerer.WaitUntilAnswered());
    // Nothing changed on disk: Save writes without a question.
    AddTicket(2);
    Key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(answerer.Seen().size(), 1);
    QVERIFY(!TTicket::Modified);

    // Another program writes the file; the next Save asks before replacing it.
    QFile other(path);
    QVERIFY(other.open(QIODevice::WriteOnly));
    QCOMPARE(other.write("77\r\n"), 4);
    other.close();
    AddTicket(3);
    answerer.Then(ModalAnswerer::Click(QMessageBox::StandardButton(answer)));
    Key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().size(), 2);
    const ModalWindowSeen& question = answerer.Seen()[1];
    QCOMPARE(question.Text, QStringLiteral("Файл изменён другой программой. Заменить его?"));
    QCOMPARE(question.Icon, QMessageBox::Question);
    QCOMPARE(question.Buttons, QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        QVERIFY(FileBytes(path).startsWith("1\r\n"));
        QVERIFY(!TTicket::Modified);
        return;
    }
    QCOMPARE(FileBytes(path), QByteArray("77\r\n"));
    QVERIFY(TTicket::Modified);
    // Saving from the unsaved-changes question asks too, and No keeps the window's list.
    answerer.Then(ModalAnswerer::Click(QMessageBox::Yes));
    answerer.Then(ModalAnswerer::Click(QMessageBox::No));
    Key(Qt::Key_N, Qt::ControlModifier);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().size(), 4);
    QCOMPARE(ListLength(), 3);
    QCOMPARE(window->windowTitle(), Caption(path));
    QCOMPARE(FileBytes(path), QByteArray("77\r\n"));
}

void TestWindow::interruptedSaveOfferedAtOpen_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("firstColumn");
    QTest::addColumn<bool>("modified");
    // The kept copy holds tickets 1 and 2; the cut file the first of them only.
    QTest::newRow("the kept copy") << int(QMessageBox::Yes) << QStringList{"1", "2", ""} << true;
    QTest::newRow("the file as it is") << int(QMessageBox::No) << QStringList{"1", ""} << false;
}

void TestWindow::interruptedSaveOfferedAtOpen() {
    QFETCH(int, answer);
    QFETCH(QStringList, firstColumn);
    QFETCH(bool, modified);
    // What a save killed while it wrote a file in place leaves: the file cut, its old content
    // kept by the store (its index in the user's cache, here the test's folder).
    const char* cacheVariable =
        QSysInfo::productType() == "windows" ? "LOCALAPPDATA" : "XDG_CACHE_HOME";
    qputenv(cacheVariable, QDir::toNativeSeparators(folder->filePath("cache")).toLocal8Bit());
    const auto restore = qScopeGuard([&] { qunsetenv(cacheVariable); });
    const QString path = folder->filePath(QStringLiteral("cut.txt"));
    AddTicket(1);
    SaveList(path);
    const QByteArray cut = FileBytes(path);
    AddTicket(2);
    SaveList(path);
    TTicket::Clear();
    {
        OpenFile file(path.toStdString(), O_RDWR);
        KeptCopy kept(file, path.toStdString(), ContentMark{});
    }
    QFile cutFile(path);
    QVERIFY(cutFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(cutFile.write(cut), cut.size());
    cutFile.close();
    const QString copy = QString::fromStdString(FindKeptCopy(path.toStdString()));
    QVERIFY(!copy.isEmpty());

    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::TypeFileName(path));
    answerer.Then(ModalAnswerer::Click(QMessageBox::StandardButton(answer)));
    Key(Qt::Key_O, Qt::ControlModifier);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().size(), 2);
    QCOMPARE(answerer.Seen()[1].Text,
             QStringLiteral("Сохранение этого файла было прервано, и он может быть неполным. "
                            "Открыть сохранённую копию его прежнего содержимого?"));
    QCOMPARE(answerer.Seen()[1].Buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(ShownColumn(0), firstColumn);
    QCOMPARE(window->windowTitle(), Caption(path));
    QCOMPARE(TTicket::Modified, modified);
    // Saved, the file is whole again and the copy has done its work.
    Key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(answerer.Seen().size(), 2);
    QVERIFY(!QFile::exists(copy));
}

void TestWindow::outOfMemoryAtOpenKeepsTableAndListInStep() {
#ifdef Q_OS_WIN
    QSKIP("needs a limit on the process's address space (setrlimit), which Windows does not have");
#else
    if (SanitizedBuild)
        QSKIP("the sanitizers need more address space than the limit leaves");
    const QByteArray limitedRun = qgetenv("TARVELO_TEST_LIMITED_OPEN");
    if (limitedRun.isEmpty()) {
        // Many small tickets, more than fit into the address space that the run of this test in
        // a child process leaves itself.
        const QString path = folder->filePath(QStringLiteral("huge.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray block =
            QByteArray("1\r\n 4.25365368258796E+0004\r\n\r\n\r\n0\r\n2\r\n").repeated(10'000);
        for (int i = 0; i < 300; ++i)
            QCOMPARE(file.write(block), block.size());
        file.close();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TARVELO_TEST_LIMITED_OPEN"), path);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("outOfMemoryAtOpenKeepsTableAndListInStep")});
        QVERIFY(child.waitForFinished(120'000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAll().constData());
        return;
    }
    AddTicket(1);
    Rebuild();
    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::Click(QMessageBox::Ok));
    rlimit original{};
    QCOMPARE(::getrlimit(RLIMIT_AS, &original), 0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    QVERIFY(statm.open(QIODevice::ReadOnly));
    const rlim_t inUse =
        statm.readAll().split(' ').value(0).toULongLong() * ::sysconf(_SC_PAGESIZE);
    const rlimit low{inUse + rlim_t{64} * 1024 * 1024, original.rlim_max};
    QCOMPARE(::setrlimit(RLIMIT_AS, &low), 0);
    RunGuarded([&] { window->OpenFile(QString::fromLocal8Bit(limitedRun)); });
    QCOMPARE(::setrlimit(RLIMIT_AS, &original), 0);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(answerer.Seen()[0].Text, QStringLiteral("Out of memory."));
    // The table shows what the list holds, and a list that the file cut short is not saved
    // over it.
    QCOMPARE(window->StringGrid1->RowCount(), ListLength() + 2);
    QCOMPARE(window->windowTitle(), TWindow::NoFileCaption);
    if (ListLength() == 0)
        QVERIFY(!TTicket::Modified);
    else
        QCOMPARE(Cell(0, ListLength()), QStringLiteral("1"));
#endif
}

void TestWindow::addEditDeleteKeepTheTableInStep() {
    ModalAnswerer answerer;
    answerer.Then(SaveInEditor(QStringLiteral("Казань")));
    Key(Qt::Key_F2);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(ListLength(), 1);
    QVERIFY(TTicket::Modified);
    QCOMPARE(window->StringGrid1->RowCount(), 3);
    QCOMPARE(Cell(2, 1), QStringLiteral("Казань"));
    QCOMPARE(Cell(4, 1), editor->CompanyName(0));
    QCOMPARE(window->StringGrid1->Row(), 2);
    QVERIFY(editor->Ticket == nullptr);

    // Cancelled: nothing changes.
    TTicket::Modified = false;
    answerer.Then(ModalAnswerer::Reject());
    Key(Qt::Key_F2);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(ListLength(), 1);
    QVERIFY(!TTicket::Modified);

    // F3 right after a rebuild does nothing; with the row selected it edits.
    Key(Qt::Key_F3);
    QCOMPARE(answerer.Seen().size(), 2);
    ClickRow(1);
    answerer.Then(SaveInEditor(QStringLiteral("Омск")));
    Key(Qt::Key_F3);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(Cell(2, 1), QStringLiteral("Омск"));
    QVERIFY(TTicket::Modified);
    QCOMPARE(window->SelectedRow, 0);

    // Delete twice removes one ticket.
    AddTicket(2);
    Rebuild();
    ClickRow(1);
    Key(Qt::Key_Delete);
    Key(Qt::Key_Delete);
    QCOMPARE(ListLength(), 1);
    QCOMPARE(TTicket::First->Number, 2);
    QCOMPARE(Cell(0, 1), QStringLiteral("2"));
    QCOMPARE(Cell(0, 2), QString());
}

void TestWindow::selectionRuleWithKeysAndClicks() {
    AddTicket(1);
    AddTicket(2);
    AddTicket(3);
    Rebuild();
    StringGrid* grid = window->StringGrid1;
    QCOMPARE(grid->RowCount(), 5);
    QCOMPARE(grid->Row(), 4);
    ClickRow(2);
    QCOMPARE(window->SelectedRow, 2);
    ClickRow(4);
    QCOMPARE(window->SelectedRow, 0);
    ClickRow(1, 5);
    QCOMPARE(window->SelectedRow, 1);
    // The header row and column 0 change nothing.
    QHeaderView* top = grid->horizontalHeader();
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {},
                      {top->sectionViewportPosition(1) + 9, 9});
    QHeaderView* left = grid->verticalHeader();
    QTest::mouseClick(left->viewport(), Qt::LeftButton, {},
                      {9, left->sectionViewportPosition(2) + 9});
    QCOMPARE(window->SelectedRow, 1);
    QCOMPARE(grid->Row(), 1);
    // Shift and a click highlight only; Shift and Down moves.
    ClickRow(3, 2, Qt::ShiftModifier);
    QCOMPARE(window->SelectedRow, 1);
    QCOMPARE(grid->HighlightLast(), 3);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(window->SelectedRow, 2);
    QTest::keyClick(grid, Qt::Key_End);
    QCOMPARE(window->SelectedRow, 0);
    QTest::keyClick(grid, Qt::Key_Left);
    QCOMPARE(window->SelectedRow, 3);
    QTest::keyClick(grid, Qt::Key_Home);
    QCOMPARE(window->SelectedRow, 1);
    // With nothing but the empty row, a click selects nothing and Delete does nothing.
    TTicket::Clear();
    Rebuild();
    ClickRow(1);
    QCOMPARE(window->SelectedRow, 0);
}

void TestWindow::tableTexts() {
    AddTicket(-42, QStringLiteral(" Москва  "), 20, 5, At(2016, 3, 5, 9, 5, 37));
    AddTicket(7, QStringLiteral("Рим"), -1, 1, At(2016, 3, 5, 0, 0, 0));
    AddTicket(8, QStringLiteral("Рим"), 19, 4, At(2016, 3, 5, 0, 0, 1));
    Rebuild();
    QCOMPARE(Cell(0, 1), QStringLiteral("-42"));
    QCOMPARE(Cell(1, 1), QStringLiteral("05.03.2016 9:05:37"));
    QCOMPARE(Cell(2, 1), QStringLiteral(" Москва  "));
    QCOMPARE(Cell(3, 1), QStringLiteral("Дубай"));
    QCOMPARE(Cell(4, 1), QString());
    QCOMPARE(Cell(5, 1), QString());
    QCOMPARE(Cell(1, 2), QStringLiteral("05.03.2016"));
    QCOMPARE(Cell(4, 2), QString());
    QCOMPARE(Cell(5, 2), editor->ClassName(1));
    QCOMPARE(Cell(1, 3), QStringLiteral("05.03.2016 0:00:01"));
    QCOMPARE(Cell(4, 3), editor->CompanyName(19));
    QCOMPARE(Cell(5, 3), editor->ClassName(4));
    QVERIFY(!Cell(4, 3).isEmpty());

    // Under a 12-hour clock with the designator first.
    RegionalSettings twelve;
    twelve.ShortDatePattern = QStringLiteral("M/d/yyyy");
    twelve.DesignatorFirst = true;
    twelve.PmDesignator = QStringLiteral("PM");
    window->Regional = twelve;
    Rebuild();
    QCOMPARE(Cell(1, 1), QStringLiteral("3/5/2016 am 9:05:37"));
    // A shorter list leaves nothing of the rows that fell away.
    TTicket::DeleteAt(3);
    TTicket::DeleteAt(2);
    Rebuild();
    QCOMPARE(window->StringGrid1->RowCount(), 3);
    AddTicket(9);
    Rebuild();
    QCOMPARE(Cell(0, 2), QStringLiteral("9"));
    QCOMPARE(Cell(0, 3), QString());
    QCOMPARE(Cell(2, 3), QString());
}

void TestWindow::shortcutsWinOverATextBoxOfAModelessWindow() {
    AddTicket(1);
    AddTicket(2);
    Rebuild();
    ClickRow(1);
    QWidget other;
    auto* edit = new QLineEdit(QStringLiteral("abc"), &other);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    edit->setFocus();
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(ListLength(), 1);
    QCOMPARE(edit->text(), QStringLiteral("abc"));
    // A key that is no shortcut stays with the text box.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("ab"));
    // F2 there opens the editor.
    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::Reject());
    QTest::keyClick(edit, Qt::Key_F2);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().at(0).ObjectName, QStringLiteral("TicketDialog"));
}

void TestWindow::shortcutsWaitWhileAModalWindowIsOpen() {
    AddTicket(1);
    Rebuild();
    ClickRow(1);
    ModalAnswerer answerer;
    int shortcutsRun = 0;
    answerer.Inspect([&](QWidget* dialog) {
        // Keys through the main window's QWindow, as the user would press them there.
        QTest::keyClick(window->windowHandle(), Qt::Key_Delete);
        QTest::keyClick(window->windowHandle(), Qt::Key_N, Qt::ControlModifier);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("EditFrom"));
        edit->setText(QStringLiteral("xyz"));
        edit->setFocus();
        edit->setCursorPosition(0);
        QTest::keyClick(edit, Qt::Key_Delete);
        shortcutsRun = ListLength() == 1 && edit->text() == u"yz" ? 0 : 1;
        static_cast<QDialog*>(dialog)->reject();
    });
    Key(Qt::Key_F3);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(shortcutsRun, 0);
    QCOMPARE(ListLength(), 1);
}

// Repaints the table now and reads the texts of one column, every row but the header.
QStringList TestWindow::ShownColumn(int col) {
    StringGrid* grid = window->StringGrid1;
    grid->viewport()->repaint();
    grid->verticalHeader()->viewport()->repaint();
    QStringList texts;
    for (int row = 1; row < grid->RowCount(); ++row)
        texts << Cell(col, row);
    return texts;
}

// The steps of a command, with a repaint between the change of the list and the rebuild.
void TestWindow::repaintBetweenAListChangeAndTheRebuild_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("beforeRebuild");
    QTest::addColumn<QStringList>("afterRebuild");

    // The table changes with the list, in one step: no row reads a freed ticket.
    QTest::newRow("delete the first")
        << "delete 1" << QStringList{"Рим", "Тверь", ""} << QStringList{"Рим", "Тверь", ""};
    QTest::newRow("delete the last")
        << "delete 3" << QStringList{"Омск", "Рим", ""} << QStringList{"Омск", "Рим", ""};
    QTest::newRow("clear") << "clear" << QStringList{""} << QStringList{""};
    // An edit changes the ticket in place: nothing is freed, the row reads it as it is now.
    const QStringList edited{"Омск", "Сочи", "Тверь", ""};
    QTest::newRow("edit the second") << "edit 2" << edited << edited;
}

void TestWindow::repaintBetweenAListChangeAndTheRebuild() {
    QFETCH(QString, change);
    AddTicket(1, QStringLiteral("Омск"));
    AddTicket(2, QStringLiteral("Рим"));
    AddTicket(3, QStringLiteral("Тверь"));
    Rebuild();
    const QStringList words = change.split(u' ');
    if (words[0] == u"delete") {
        window->Tickets->DeleteAt(words[1].toInt());
    } else if (words[0] == u"clear") {
        window->Tickets->Clear();
    } else {
        TTicket* ticket = TTicket::GetAt(words[1].toInt());
        ticket->SetFields(ticket->DepartureTime, CodePage::ToBytes("Сочи"), ticket->ToPoint,
                          ticket->Number, ticket->CompanyIndex, ticket->ClassIndex);
        window->Tickets->TicketChanged(words[1].toInt());
    }
    QTEST(ShownColumn(2), "beforeRebuild");
    Rebuild();
    QTEST(ShownColumn(2), "afterRebuild");
}

void TestWindow::errorBoxBetweenAListChangeAndItsRebuild() {
    // A box that the window opens between freeing tickets and the rebuild.
    AddTicket(1);
    AddTicket(2);
    Rebuild();
    QStringList shownDuringTheBox;
    ModalAnswerer answerer;
    answerer.Then([&](QWidget* box) {
        shownDuringTheBox = ShownColumn(0);
        ModalAnswerer::Click(QMessageBox::Ok)(box);
    });
    window->Tickets->Clear();
    QMessageBox::critical(window, QStringLiteral("x"), QStringLiteral("y"));
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(shownDuringTheBox, QStringList{""});
    Rebuild();
    QCOMPARE(ShownColumn(0), QStringList{""});

    // Open of a file that fails after one ticket: the old tickets are freed before the box.
    const QString damaged = folder->filePath(QStringLiteral("damaged.txt"));
    AddTicket(7);
    QVERIFY(SaveListDamaged(damaged));
    AddTicket(8);
    AddTicket(9);
    TTicket::Modified = false;
    Rebuild();
    answerer.Then(ModalAnswerer::TypeFileName(damaged));
    answerer.Then([&](QWidget* box) {
        shownDuringTheBox = ShownColumn(0);
        ModalAnswerer::Click(QMessageBox::Ok)(box);
    });
    Key(Qt::Key_O, Qt::ControlModifier);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().last().Text, QStringLiteral("Invalid numeric input."));
    QCOMPARE(shownDuringTheBox, (QStringList{"7", ""}));
    QCOMPARE(ShownColumn(0), (QStringList{"7", ""}));
}

void TestWindow::regionalSettingsChangeBetweenRebuilds() {
    const double departure = At(2016, 3, 5, 21, 5, 37);
    AddTicket(1, QStringLiteral("Омск"), 0, 0, departure);
    Rebuild();
    RegionalSettings twelve;
    twelve.ShortDatePattern = QStringLiteral("M/d/yyyy");
    window->Regional = twelve;
    // The texts keep their form until the next rebuild, also the cells read for the first time.
    QCOMPARE(ShownColumn(1), (QStringList{"05.03.2016 21:05:37", ""}));
    AddTicket(2, QStringLiteral("Рим"), 0, 0, departure);
    QCOMPARE(Cell(1, 1), QStringLiteral("05.03.2016 21:05:37"));
    Rebuild();
    QCOMPARE(ShownColumn(1), (QStringList{"3/5/2016 9:05:37 pm", "3/5/2016 9:05:37 pm", ""}));
    // A change the system announces is read at once and shows at the next rebuild too.
    window->Regional = RussianSettings();
    QEvent changed(QEvent::LocaleChange);
    QApplication::sendEvent(window, &changed);
    QCOMPARE(Cell(1, 1), QStringLiteral("3/5/2016 9:05:37 pm"));
    Rebuild();
    QCOMPARE(Cell(1, 1), DateTimeText(departure, SystemRegionalSettings()));
}

void TestWindow::hugeTextCellOpenedAndScrolled() {
    const std::string huge(10'000'000, '\xe6'); // ж
    const QString path = folder->filePath(QStringLiteral("huge.txt"));
    for (int i = 0; i < 60; ++i)
        AddTicket(i + 1, QStringLiteral("Омск"));
    TTicket::GetAt(2)->FromPoint = huge;
    SaveList(path);
    TTicket::Clear();

    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::TypeFileName(path));
    Key(Qt::Key_O, Qt::ControlModifier);
    QVERIFY(answerer.WaitUntilAnswered());
    StringGrid* grid = window->StringGrid1;
    QCOMPARE(grid->RowCount(), 62);
    // To the top, where the huge cell shows, and across to the right end.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Home);
    QCOMPARE(grid->Row(), 1);
    QVERIFY(grid->visualRect(grid->model()->index(1, 1)).intersects(grid->viewport()->rect()));
    grid->viewport()->repaint();
    QScrollBar* sideways = grid->horizontalScrollBar();
    sideways->setValue(sideways->maximum());
    grid->viewport()->repaint();
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(window->SelectedRow, 2);
    // What is read is the whole text.
    const QString read = Cell(2, 2);
    QCOMPARE(read.size(), 10'000'000);
    QCOMPARE(read.front(), QChar(u'ж'));
    QCOMPARE(Cell(2, 3), QStringLiteral("Омск"));
}

void TestWindow::lockedFileWaitShownAndCancelled_data() {
    QTest::addColumn<bool>("saving"); // else opening
    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
}

// Another program keeps the file locked: the windows go on running while the program waits, a
// modal window says so and lets the user cancel, no command starts meanwhile, and the error box
// says why the command ended.
void TestWindow::lockedFileWaitShownAndCancelled() {
#ifdef Q_OS_WIN
    QSKIP("the other program's lock is an flock");
#else
    QFETCH(bool, saving);
    const QString path = folder->filePath(QStringLiteral("locked.txt"));
    AddTicket(77);
    SaveList(path);
    const QByteArray before = ReadBytes(path);
    if (saving) {
        window->OpenFile(path);
        AddTicket(78);
    }
    // Once the wait has begun, before its window is up: a file dropped on the window and its
    // close button. Timed from the wait's start, as the open dialog before it may be slow.
    bool droppedEarly = true;
    bool closedEarly = true;
    bool earlyPlanned = false;
    const auto planEarly = [&] {
        if (std::exchange(earlyPlanned, true))
            return;
        QTimer::singleShot(LockWaitWindow::ShownAfter / 4, this, [&] {
            droppedEarly = Drop(window, {QUrl::fromLocalFile(path)});
            closedEarly = window->close();
        });
    };
    LockWaitWindow lockWait;
    const InstalledLockWait installed({[&](std::chrono::milliseconds waited) {
                                           planEarly();
                                           return lockWait.KeepWaiting(waited);
                                       },
                                       [&lockWait] { lockWait.Ended(); }});
    const LockHolder other(path, LOCK_EX);
    QVERIFY(other.Held());

    int ticks = 0;
    QTimer ticking;
    connect(&ticking, &QTimer::timeout, this, [&] { ++ticks; });
    ticking.start(10);
    QSignalSpy opens(window->MenuFileOpen, &QAction::triggered);
    int ticksWhenShown = 0;
    // By name: the wait window is gone once it is cancelled.
    QString modalAfterKey;
    ModalAnswerer answerer;
    if (!saving)
        answerer.Then(ModalAnswerer::TypeFileName(path));
    answerer.Inspect([&](QWidget* wait) {
        ticksWhenShown = ticks;
        // The main window's shortcut reaches no command while the wait is open.
        QTest::keyClick(window->windowHandle(), Qt::Key_O, Qt::ControlModifier);
        const QWidget* modal = QApplication::activeModalWidget();
        modalAfterKey = modal ? modal->objectName() : QString();
        QTest::mouseClick(wait->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    answerer.Then(ModalAnswerer::Click(QMessageBox::Ok));
    Key(saving ? Qt::Key_S : Qt::Key_O, Qt::ControlModifier);
    QVERIFY(answerer.WaitUntilAnswered());

    const QList<ModalWindowSeen>& seen = answerer.Seen();
    QCOMPARE(seen.size(), saving ? 2 : 3);
    const ModalWindowSeen& wait = seen[saving ? 0 : 1];
    QCOMPARE(wait.Caption, QStringLiteral("Файл занят"));
    QCOMPARE(wait.ButtonTexts, QStringList{QStringLiteral("Отмена")});
    QVERIFY2(ticksWhenShown > 5, qPrintable(QString::number(ticksWhenShown)));
    QCOMPARE(modalAfterKey, QStringLiteral("LockWaitWindow"));
    QCOMPARE(opens.count(), saving ? 0 : 1);
    QVERIFY(!droppedEarly);
    QVERIFY(!closedEarly);
    QVERIFY(window->isVisible());
    QCOMPARE(seen.last().Text, QStringLiteral("Файл занят другой программой."));
    QCOMPARE(seen.last().Icon, QMessageBox::Critical);
    QCOMPARE(ReadBytes(path), before);
    QVERIFY(!QApplication::activeModalWidget());
    if (saving) {
        QCOMPARE(window->windowTitle(), Caption(path));
        QVERIFY(TTicket::Modified);
    } else {
        QCOMPARE(window->windowTitle(), TWindow::NoFileCaption);
    }
#endif
}

void TestWindow::nameThatIsNotUtf8OpensAndSavesBack_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("open dialog") << QStringLiteral("dialog");
    QTest::newRow("dropped") << QStringLiteral("drop");
}

// An old name in CP1251, which the toolkit reads with U+FFFD: opened as any other, the caption
// showing what can be read of it, and saved back under the same bytes.
void TestWindow::nameThatIsNotUtf8OpensAndSavesBack() {
#ifdef Q_OS_WIN
    QSKIP("Windows names are UTF-16");
#else
    QFETCH(QString, way);
    const QByteArray bytes = QFile::encodeName(folder->path()) + "/\xEA\xE0\xF1\xF1\xE0.txt";
    AddTicket(77);
    const QString written = folder->filePath(QStringLiteral("written.txt"));
    SaveList(written);
    const QByteArray content = ReadBytes(written);
    QVERIFY(QFile::remove(written));
    TTicket::Clear();
    const int fd = ::open(bytes.constData(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    // The temporary folder's own removal reads names as text and would miss this one.
    const std::unique_ptr<const char, void (*)(const char*)> removed(
        bytes.constData(), [](const char* name) { ::unlink(name); });
    QCOMPARE(::write(fd, content.constData(), content.size()), content.size());
    ::close(fd);
    const QString path = QFile::decodeName(bytes);
    QVERIFY(path.contains(QChar::ReplacementCharacter));

    if (way == QStringLiteral("drop")) {
        QVERIFY(Drop(window, {QUrl::fromLocalFile(path)}));
    } else {
        ModalAnswerer answerer;
        answerer.Then(ModalAnswerer::TypeFileName(path));
        Key(Qt::Key_O, Qt::ControlModifier);
        QVERIFY(answerer.WaitUntilAnswered());
    }
    QTRY_COMPARE(window->windowTitle(), Caption(path));
    QCOMPARE(window->StringGrid1->RowCount(), 3);
    QCOMPARE(Cell(0, 1), QStringLiteral("77"));

    AddTicket(78);
    Key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!TTicket::Modified);
    // The one file, under its own bytes, holds both tickets.
    QStringList names;
    DIR* entries = ::opendir(QFile::encodeName(folder->path()).constData());
    QVERIFY(entries);
    while (const dirent* entry = ::readdir(entries))
        if (entry->d_name[0] != '.')
            names << QString::fromLatin1(QByteArray(entry->d_name).toHex());
    ::closedir(entries);
    QCOMPARE(names, QStringList{QStringLiteral("eae0f1f1e02e747874")});
    TTicket::Clear();
    TTextFile file;
    file.Assign(bytes.toStdString());
    TTicket::LoadFromFile(file);
    QCOMPARE(ListLength(), 2);
#endif
}

int main(int argc, char* argv[]) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    TestWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window.moc"
