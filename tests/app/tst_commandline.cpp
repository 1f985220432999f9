#include "app/CommandLine.h"
#include "platform/Application.h"
#include "platform/FileName.h"
#include "platform/StringGrid.h"
#include "support/ModalAnswerer.h"
#include "support/ProgramWindows.h"
#include "support/RussianSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void namesTheFileByItsFullPath_data();
    void namesTheFileByItsFullPath();
    void namedFileIsOpenedAsByOpen();
    void namedFileWaitsForTheWindowToBeActive();
    void namedFileThatIsNotUtf8IsOpened();
    void unreadableNamedFileShowsTheErrorBox_data();
    void unreadableNamedFileShowsTheErrorBox();

private:
    QString WriteTicketFile();

    ProgramWindows windows;
    std::unique_ptr<QTemporaryDir> folder;
};

void TestCommandLine::init() {
    windows.Create();
    windows.Main->Regional = RussianSettings();
    QVERIFY(windows.ShowMain());
    folder = std::make_unique<QTemporaryDir>();
}

void TestCommandLine::cleanup() {
    windows.Destroy();
    folder.reset();
}

void TestCommandLine::namesTheFileByItsFullPath_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    const QString here = QDir::currentPath();
    // "/" on Linux, "C:/" or the like on Windows.
    const QString root = QDir::rootPath();
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("absolute") << QStringList{root + "srv/a.txt"} << root + "srv/a.txt";
    QTest::newRow("relative") << QStringList{"a.txt"} << here + "/a.txt";
    QTest::newRow("dot segments") << QStringList{root + "srv/x/../a.txt"} << root + "srv/a.txt";
    QTest::newRow("dash after --") << QStringList{"--", "-a.txt"} << here + "/-a.txt";
    QTest::newRow("cyrillic") << QStringList{root + "srv/билеты.txt"} << root + "srv/билеты.txt";
#ifdef Q_OS_WIN
    QTest::newRow("backslashes") << QStringList{root + "srv\\билеты.txt"}
                                 << root + "srv/билеты.txt";
#endif
}

void TestCommandLine::namesTheFileByItsFullPath() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    arguments.prepend(QStringLiteral("tarvelo"));
    const ProgramCommand command = ReadCommandLine(arguments);
    QCOMPARE(command.What, ProgramCommand::Kind::Run);
    QCOMPARE(command.TicketFile, file);
}

// Flight 77 from Москва to Дубай, 15 June 2016 12:53:01.756, company 0, class 2.
QString TestCommandLine::WriteTicketFile() {
    const QString path = folder->filePath(QStringLiteral("tickets.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("77\r\n 4.25365368258796E+0004\r\n\xcc\xee\xf1\xea\xe2\xe0\r\n"
               "\xc4\xf3\xe1\xe0\xe9\r\n0\r\n2\r\n");
    return path;
}

void TestCommandLine::namedFileIsOpenedAsByOpen() {
    const QString path = WriteTicketFile();
    QVERIFY(!path.isEmpty());
    OpenWhenRunning(*windows.Main, path);
    QTRY_COMPARE(windows.Main->windowTitle(),
                 QStringLiteral("Тарвело - ") + QDir::toNativeSeparators(path));
    StringGrid* grid = windows.Main->StringGrid1;
    QCOMPARE(grid->RowCount(), 3);
    QCOMPARE(grid->Cells(0, 1), QStringLiteral("77"));
    QCOMPARE(grid->Cells(1, 1), QStringLiteral("15.06.2016 12:53:01"));
    QCOMPARE(grid->Cells(2, 1), QStringLiteral("Москва"));
    QCOMPARE(grid->Cells(3, 1), QStringLiteral("Дубай"));
    QVERIFY(!TTicket::Modified);
    QCOMPARE(windows.Main->SelectedRow, 0);
}

// A CP1251 name from a shell, relative to the folder it runs in: the window reads the file that
// the bytes name and saves it back under them.
void TestCommandLine::namedFileThatIsNotUtf8IsOpened() {
#ifdef Q_OS_WIN
    QSKIP("Windows names are UTF-16");
#else
    const QByteArray name = "\xEA\xE0\xF1\xF1\xE0.txt";
    const QString written = WriteTicketFile();
    const QByteArray full = QFile::encodeName(folder->path()) + '/' + name;
    QVERIFY(::rename(QFile::encodeName(written).constData(), full.constData()) == 0);
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder->path()));
    const char* const argv[] = {"tarvelo", name.constData()};
    TakeCommandLineNames(2, argv);
    const ProgramCommand command = ReadCommandLine({"tarvelo", QFile::decodeName(name)});
    QDir::setCurrent(before);
    OpenWhenRunning(*windows.Main, command.TicketFile);
    QTRY_COMPARE(windows.Main->windowTitle(),
                 QStringLiteral("Тарвело - ") + QFile::decodeName(full));
    QCOMPARE(windows.Main->StringGrid1->Cells(0, 1), QStringLiteral("77"));
    QCOMPARE(QByteArray::fromStdString(windows.Main->TicketFile.Path()), full);
    QVERIFY(::unlink(full.constData()) == 0);
#endif
}

void TestCommandLine::namedFileWaitsForTheWindowToBeActive() {
    const QString path = WriteTicketFile();
    QVERIFY(!path.isEmpty());
    const QString bound = QStringLiteral("Тарвело - ") + QDir::toNativeSeparators(path);
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    // Opened when the main window becomes active...
    OpenWhenRunning(*windows.Main, path);
    QTest::qWait(100);
    QCOMPARE(windows.Main->windowTitle(), TWindow::NoFileCaption);
    windows.Main->activateWindow();
    QTRY_COMPARE(windows.Main->windowTitle(), bound);

    // ... or a moment later where the desktop never activates it; once only either way.
    windows.Main->MenuFileNew->trigger();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    OpenWhenRunning(*windows.Main, path);
    QTRY_COMPARE_WITH_TIMEOUT(windows.Main->windowTitle(), bound, 3000);
    QCOMPARE(windows.Main->StringGrid1->RowCount(), 3);
    windows.Main->MenuFileNew->trigger();
    windows.Main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(windows.Main.get()));
    QTest::qWait(100);
    QCOMPARE(windows.Main->windowTitle(), TWindow::NoFileCaption);
}

void TestCommandLine::unreadableNamedFileShowsTheErrorBox_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << "missing.txt"
                                  << "File not found.";
    QTest::newRow("missing folder") << "nowhere/missing.txt"
                                    << "Invalid filename.";
    QTest::newRow("a folder") << "."
                              << "File access denied.";
}

void TestCommandLine::unreadableNamedFileShowsTheErrorBox() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    const QString path =
        ReadCommandLine({QStringLiteral("tarvelo"), folder->filePath(name)}).TicketFile;

    ModalAnswerer answerer;
    answerer.Then(ModalAnswerer::Click(QMessageBox::Ok));
    OpenWhenRunning(*windows.Main, path);
    QVERIFY(answerer.WaitUntilAnswered());
    QCOMPARE(answerer.Seen().size(), 1);
    const ModalWindowSeen& box = answerer.Seen().front();
    QCOMPARE(box.Caption, Application::Current()->Title());
    QCOMPARE(box.Text, message);
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    QCOMPARE(windows.Main->windowTitle(), TWindow::NoFileCaption);
    QCOMPARE(windows.Main->StringGrid1->RowCount(), 2);
    QVERIFY(!TTicket::Modified);
}

int main(int argc, char* argv[]) {
    Application app(argc, argv);
    TestCommandLine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_commandline.moc"
