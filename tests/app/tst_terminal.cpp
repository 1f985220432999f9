// The program as a terminal sees it: a child process with no display at all.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Finished {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Runs the program with no display: no X server, no Wayland compositor, no platform chosen. A
// window would abort the process.
Finished RunProgram(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TARVELO_PROGRAM), arguments);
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

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    TestTerminal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_terminal.moc"
