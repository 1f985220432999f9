// A file name from the toolkit's text to the store's bytes: the bytes the system gave, also for a
// name that is not UTF-8 (an old KOI8 or CP1251 name), which the toolkit reads with U+FFFD.

#include "platform/FileName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

class TestFileName : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bytesOfAName_data();
    void bytesOfAName();
};

void TestFileName::bytesOfAName_data() {
    QTest::addColumn<QByteArrayList>("made"); // folders (ending in /) and files made first
    QTest::addColumn<QByteArray>("named");    // the name the toolkit read, as bytes
    QTest::addColumn<QByteArray>("expected"); // the store's name
    QTest::addColumn<bool>("relative");       // named from the folder, as on a command line
    const QByteArray cp1251 = "\xEA\xE0\xF1\xF1\xE0.txt"; // "касса.txt"
    const QByteArray koi8 = "\xCB\xC1\xD3\xD3\xC1";       // "касса"
    QTest::newRow("UTF-8") << QByteArrayList{"касса.txt"} << QByteArray("касса.txt")
                           << QByteArray("касса.txt") << false;
    QTest::newRow("CP1251 file") << QByteArrayList{cp1251} << cp1251 << cp1251 << false;
    QTest::newRow("KOI8 folder and CP1251 file")
        << QByteArrayList{koi8 + "/", koi8 + "/" + cp1251} << koi8 + "/" + cp1251
        << koi8 + "/" + cp1251 << false;
    QTest::newRow("relative") << QByteArrayList{cp1251} << cp1251 << cp1251 << true;
    // Nothing to take the bytes from: the name is made as the toolkit wrote it.
    QTest::newRow("new file") << QByteArrayList{} << cp1251
                              << QFile::encodeName(QFile::decodeName(cp1251)) << false;
    // Two names that read the same: the text cannot say which, so neither is taken.
    QTest::newRow("two alike") << QByteArrayList{"\xEA.txt", "\xEB.txt"} << QByteArray("\xEA.txt")
                               << QByteArray("\xEF\xBF\xBD.txt") << false;
}

void TestFileName::bytesOfAName() {
#ifdef Q_OS_WIN
    QSKIP("Windows names are UTF-16");
#else
    QFETCH(QByteArrayList, made);
    QFETCH(QByteArray, named);
    QFETCH(QByteArray, expected);
    QFETCH(bool, relative);
    QTemporaryDir folder;
    const QByteArray root = QFile::encodeName(folder.path()) + '/';
    // The temporary folder's own removal reads names as text and would miss these.
    struct Removal {
        QByteArrayList Paths;
        ~Removal() {
            for (auto path = Paths.crbegin(); path != Paths.crend(); ++path)
                ::remove(path->constData());
        }
    } removal;
    for (const QByteArray& name : made) {
        const QByteArray path = root + name;
        removal.Paths << path;
        if (name.endsWith('/')) {
            QCOMPARE(::mkdir(path.constData(), 0700), 0);
            continue;
        }
        const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    const QString before = QDir::currentPath();
    if (relative)
        QVERIFY(QDir::setCurrent(folder.path()));
    const QByteArray read = (relative ? QByteArray() : root) + named;
    const std::string bytes = StoreFileName(QFile::decodeName(read));
    QDir::setCurrent(before);
    QCOMPARE(QByteArray::fromStdString(bytes), (relative ? QByteArray() : root) + expected);
#endif
}

QTEST_MAIN(TestFileName)
#include "tst_filename.moc"
