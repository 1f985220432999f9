// The program as a terminal sees it: a child process with no display at all.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifndef Q_OS_WIN
#include "support/LockHolder.h"
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

struct Finished {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Runs the program with no display: no X server, no Wayland compositor, no platform chosen. A
// window would abort the process.
Finished RunProgram(const QStringList& arguments,
                    const QString& program = QStringLiteral(TARVELO_PROGRAM)) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Finished finished;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return finished;
    finished.ExitCode = process.exitCode();
    finished.Out = QString::fromUtf8(process.readAllStandardOutput());
    finished.Err = QString::fromUtf8(process.readAllStandardError());
    return finished;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestTerminal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void helpListsEveryWayToStart();
    void versionNamesTheProgram();
    void faultsAnswerOnStandardError_data();
    void faultsAnswerOnStandardError();
    void conversionsRunWithoutADisplay();
    void refusedLinesAreReportedByNumber();
    void nameThatIsNotUtf8Converts();
    void lockedFileEndsWithTheReason();
};

void TestTerminal::helpListsEveryWayToStart() {
    const Finished run = RunProgram({QStringLiteral("--help")});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.contains(QStringLiteral(" [параметры] [файл]")), qPrintable(run.Out));
    QVERIFY(run.Out.contains(QStringLiteral("tarvelo --export-csv БИЛЕТЫ CSV")));
    QVERIFY(run.Out.contains(QStringLiteral("tarvelo --import-csv CSV БИЛЕТЫ")));
    // The toolkit's options are let through, not listed.
    QVERIFY(!run.Out.contains(QStringLiteral("platform")));
    QVERIFY(run.Err.isEmpty());
}

void TestTerminal::versionNamesTheProgram() {
    const Finished run = RunProgram({QStringLiteral("-v")});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, QStringLiteral("tarvelo " TARVELO_VERSION "\n"));
}

void TestTerminal::faultsAnswerOnStandardError_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "tarvelo: Неизвестный параметр";
    QTest::newRow("two files") << QStringList{"a.txt", "b.txt"}
                               << "tarvelo: Можно назвать только один файл.";
    QTest::newRow("conversion of one file")
        << QStringList{"--export-csv", "a.txt"}
        << "tarvelo: Для преобразования нужны два файла: откуда и куда.";
    QTest::newRow("both conversions") << QStringList{"--export-csv", "--import-csv", "a", "b"}
                                      << "tarvelo: --export-csv и --import-csv вместе не работают.";
    QTest::newRow("missing ticket file") << QStringList{"--export-csv", "/nowhere/a.txt", "b.csv"}
                                         << "/nowhere/a.txt: Invalid filename.";
}

void TestTerminal::faultsAnswerOnStandardError() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Finished run = RunProgram(arguments);
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.startsWith(message), qPrintable(run.Err));
    QVERIFY(run.Out.isEmpty());
}

void TestTerminal::conversionsRunWithoutADisplay() {
    QTemporaryDir folder;
    const QString tickets = folder.filePath(QStringLiteral("tickets.txt"));
    const QString csv = folder.filePath(QStringLiteral("tickets.csv"));
    const QString back = folder.filePath(QStringLiteral("back.txt"));
    const QByteArray file = "77\r\n 4.25365368258796E+0004\r\n\xcc\xee\xf1\xea\xe2\xe0\r\n"
                            "\xc4\xf3\xe1\xe0\xe9\r\n0\r\n2\r\n";
    QVERIFY(WriteFile(tickets, file));

    Finished run = RunProgram({QStringLiteral("--export-csv"), tickets, csv});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Err.isEmpty(), qPrintable(run.Err));
    QFile written(csv);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("\xEF\xBB\xBF"
                                           "Рейс;Дата;Откуда;Куда;Авиакомпания;Класс\r\n"
                                           "77;2016-06-15 12:53:01.756;Москва;Дубай;Эмирейтс;"
                                           "Эконом-премиум\r\n"));

    run = RunProgram({QStringLiteral("--import-csv"), csv, back});
    QCOMPARE(run.ExitCode, 0);
    QFile read(back);
    QVERIFY(read.open(QIODevice::ReadOnly));
    QCOMPARE(read.readAll(), file);
}

void TestTerminal::refusedLinesAreReportedByNumber() {
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("t.csv"));
    const QString tickets = folder.filePath(QStringLiteral("tickets.txt"));
    QVERIFY(WriteFile(csv, "Рейс;Дата;Откуда;Куда;Авиакомпания;Класс\n"
                           "1;2016-06-15;a;b;Эмирейтс;Первый\n"
                           "0;2016-06-15;a;b;Эмирейтс;Первый\n"
                           "2;2016-06-15;a;b;Аэрофлот;Первый\n"));
    const Finished run = RunProgram({QStringLiteral("--import-csv"), csv, tickets});
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(run.Err, csv + QStringLiteral(":3: номер рейса «0» не целое число от 1 до 1000000\n") +
                          csv + QStringLiteral(":4: авиакомпании «Аэрофлот» нет в списке\n") +
                          tickets + QStringLiteral(": не записан, неверных строк: 2\n"));
    QVERIFY(!QFile::exists(tickets));
}

#ifndef Q_OS_WIN
// The bytes of the file that `name` names, read past the toolkit, which would read the name as
// text.
QByteArray RawBytes(const QByteArray& name) {
    QByteArray bytes;
    const int fd = ::open(name.constData(), O_RDONLY);
    char buffer[4096];
    for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    if (fd >= 0)
        ::close(fd);
    return bytes;
}
#endif

// A CP1251 name, as an old file keeps it: the shell passes its bytes, which no text holds.
void TestTerminal::nameThatIsNotUtf8Converts() {
#ifdef Q_OS_WIN
    QSKIP("Windows names are UTF-16");
#else
    QTemporaryDir folder;
    const QByteArray name = QFile::encodeName(folder.path()) + "/\xEA\xE0\xF1\xF1\xE0.txt";
    const std::unique_ptr<const char, void (*)(const char*)> removed(
        name.constData(), [](const char* path) { ::unlink(path); });
    const QByteArray file = "77\r\n 4.25365368258796E+0004\r\n\xcc\xee\xf1\xea\xe2\xe0\r\n"
                            "\xc4\xf3\xe1\xe0\xe9\r\n0\r\n2\r\n";
    const int fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, file.constData(), file.size()), file.size());
    ::close(fd);
    const auto convert = [&](const char* how) {
        return RunProgram({QStringLiteral("-c"),
                           QStringLiteral("cd \"$1\" && exec \"$0\" ") + QLatin1String(how),
                           QStringLiteral(TARVELO_PROGRAM), folder.path()},
                          QStringLiteral("/bin/sh"));
    };
    const char* const cp1251 = "\"$(printf '\\352\\340\\361\\361\\340.txt')\"";

    Finished run = convert(QByteArray("--export-csv ") + cp1251 + " t.csv");
    QVERIFY2(run.Err.isEmpty(), qPrintable(run.Err));
    QCOMPARE(run.ExitCode, 0);
    QFile table(folder.filePath(QStringLiteral("t.csv")));
    QVERIFY(table.open(QIODevice::ReadOnly));
    QVERIFY(table.readAll().contains("77;2016-06-15 12:53:01.756;Москва;Дубай"));

    QVERIFY(::unlink(name.constData()) == 0);
    run = convert(QByteArray("--import-csv t.csv ") + cp1251);
    QVERIFY2(run.Err.isEmpty(), qPrintable(run.Err));
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(RawBytes(name), file);
    // Not a name the toolkit's text would make of it.
    QVERIFY(!QFile::exists(QFile::decodeName(name)));
#endif
}

// Another program keeps the ticket file locked: the conversion waits a few seconds, then says
// why it ended.
void TestTerminal::lockedFileEndsWithTheReason() {
#ifdef Q_OS_WIN
    QSKIP("the other program's lock is an flock");
#else
    QTemporaryDir folder;
    const QString tickets = folder.filePath(QStringLiteral("tickets.txt"));
    const QString csv = folder.filePath(QStringLiteral("tickets.csv"));
    QVERIFY(WriteFile(tickets, "77\r\n"));
    const LockHolder other(tickets, LOCK_EX);
    QVERIFY(other.Held());
    const Finished run = RunProgram({QStringLiteral("--export-csv"), tickets, csv});
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(run.Err, tickets + QStringLiteral(": Файл занят другой программой.\n"));
    QVERIFY(!QFile::exists(csv));
#endif
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    TestTerminal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_terminal.moc"
