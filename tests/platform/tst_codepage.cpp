#include "platform/CodePage.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <string>

class TestCodePage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyByteRoundTrips();
    void knownCharacters_data();
    void knownCharacters();
    void unrepresentableCharacterBecomesEndOfFileByte();
    void oneLineText_data();
    void oneLineText();
    void fieldRefusesTypedAndPastedText_data();
    void fieldRefusesTypedAndPastedText();
};

void TestCodePage::everyByteRoundTrips() {
    // 98, which the code page leaves undefined, too: a ticket file read in saves back unchanged.
    // The table is the same on every system, so this holds on Windows as on Linux.
    for (int b = 0; b < 256; ++b) {
        const std::string bytes(1, static_cast<char>(b));
        const QString text = CodePage::ToQString(bytes);
        QVERIFY2(CodePage::IsRepresentable(text), qPrintable(QString::number(b, 16)));
        QCOMPARE(CodePage::ToBytes(text), bytes);
    }
}

void TestCodePage::knownCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("capital A") << QStringLiteral("А") << QByteArray("\xC0");
    QTest::newRow("capital ya") << QStringLiteral("Я") << QByteArray("\xDF");
    QTest::newRow("small a") << QStringLiteral("а") << QByteArray("\xE0");
    QTest::newRow("small ya") << QStringLiteral("я") << QByteArray("\xFF");
    QTest::newRow("yo") << QStringLiteral("Ёё") << QByteArray("\xA8\xB8");
    QTest::newRow("numero sign") << QStringLiteral("№") << QByteArray("\xB9");
    QTest::newRow("euro sign") << QStringLiteral("€") << QByteArray("\x88");
    QTest::newRow("ukrainian ghe") << QStringLiteral("Ґґ") << QByteArray("\xA5\xB4");
    QTest::newRow("serbian dje") << QStringLiteral("Ђђ") << QByteArray("\x80\x90");
    QTest::newRow("undefined byte 98") << QStringLiteral("\uFFFD") << QByteArray("\x98");
    QTest::newRow("trade mark") << QStringLiteral("™") << QByteArray("\x99");
    QTest::newRow("delete") << QStringLiteral("\u007F") << QByteArray("\x7F");
    QTest::newRow("no-break space") << QStringLiteral("\u00A0") << QByteArray("\xA0");
    QTest::newRow("ascii") << QStringLiteral("Atlasjet ( JAL )") << QByteArray("Atlasjet ( JAL )");
}

void TestCodePage::knownCharacters() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const std::string expected(bytes.constData(), static_cast<size_t>(bytes.size()));
    QCOMPARE(CodePage::ToBytes(text), expected);
    QCOMPARE(CodePage::ToQString(expected), text);
}

void TestCodePage::unrepresentableCharacterBecomesEndOfFileByte() {
    QCOMPARE(CodePage::ToBytes(QStringLiteral("a中b")), std::string("a\x1A"
                                                                    "b"));
    QVERIFY(!CodePage::IsRepresentable(QStringLiteral("a中b")));
    // Asking twice gives the same answer: no converter state is carried over.
    QVERIFY(!CodePage::IsRepresentable(QStringLiteral("中")));
    QVERIFY(CodePage::IsRepresentable(QStringLiteral("Москва")));
    // A character beyond 16 bits is one character, and one byte.
    QCOMPARE(CodePage::ToBytes(QStringLiteral("a\U0001F600b")), std::string("a\x1A"
                                                                            "b"));
}

void TestCodePage::oneLineText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("cyrillic with spaces") << QStringLiteral(" Санкт-Петербург ") << true;
    QTest::newRow("tab") << QStringLiteral("a\tb") << true;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("line feed") << QStringLiteral("a\nb") << false;
    QTest::newRow("carriage return") << QStringLiteral("a\rb") << false;
    QTest::newRow("end-of-file mark") << QStringLiteral("a\u001Ab") << false;
    QTest::newRow("chinese") << QStringLiteral("北京") << false;
    QTest::newRow("emoji") << QStringLiteral("Рим \U0001F600") << false;
    QTest::newRow("greek") << QStringLiteral("Αθήνα") << false;
    QTest::newRow("lone surrogate") << QString(QChar(0xD83D)) << false;
    QTest::newRow("latin-1 letter") << QStringLiteral("Zürich") << false;
    // It stands for the undefined byte 98, so it saves as that byte and reads back the same.
    QTest::newRow("replacement character") << QStringLiteral("\uFFFD") << true;
}

void TestCodePage::oneLineText() {
    QFETCH(QString, text);
    QFETCH(bool, allowed);
    QCOMPARE(CodePage::IsOneLineText(text), allowed);
}

void TestCodePage::fieldRefusesTypedAndPastedText_data() {
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");
    QTest::newRow("typed cyrillic") << false << QStringLiteral("Омск") << QStringLiteral("xОмск");
    QTest::newRow("typed chinese") << false << QStringLiteral("北") << QStringLiteral("x");
    QTest::newRow("pasted cyrillic") << true << QStringLiteral("Омск") << QStringLiteral("xОмск");
    QTest::newRow("pasted two lines")
        << true << QStringLiteral("Омск\nТомск") << QStringLiteral("x");
    QTest::newRow("pasted greek") << true << QStringLiteral("Αθήνα") << QStringLiteral("x");
}

void TestCodePage::fieldRefusesTypedAndPastedText() {
    QFETCH(bool, paste);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    QLineEdit edit;
    edit.setValidator(new OneLineTextValidator(&edit));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QTest::keyClick(&edit, Qt::Key_X);
    if (paste) {
        QApplication::clipboard()->setText(input);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        for (const QChar c : input)
            QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString(c), {});
    }
    QCOMPARE(edit.text(), shown);
}

QTEST_MAIN(TestCodePage)
#include "tst_codepage.moc"
