#include "platform/CodePage.h"
#include "platform/CodePageTable.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

// The fixed table against the toolkit's own Windows-1251 converter, where the toolkit has one
// (ICU, on Linux): it is the independent source the table must agree with.
class TestCodePageTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsEveryByteAsTheConverter();
    void writesEveryCharacterAsTheConverter();
    void decodesIntoTheBuffer();

private:
    static constexpr const char* Name = "windows-1251";
};

#define SKIP_WITHOUT_CONVERTER()                                                                   \
    if (!QStringDecoder(Name).isValid())                                                           \
    QSKIP("this Qt has no Windows-1251 converter to compare with (built without ICU)")

void TestCodePageTable::readsEveryByteAsTheConverter() {
    SKIP_WITHOUT_CONVERTER();
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        // The converter reads the undefined byte as the control character of the same number;
        // the table gives the replacement character, which every font can show.
        const QString expected =
            byte == 0x98 ? QStringLiteral("\uFFFD") : QStringDecoder(Name).decode(one);
        QCOMPARE(CodePage::ToQString(one), expected);
    }
}

void TestCodePageTable::writesEveryCharacterAsTheConverter() {
    SKIP_WITHOUT_CONVERTER();
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c) || c == 0x98 || c == 0xFFFD)
            continue;
        const QString text(QChar(static_cast<char16_t>(c)));
        QStringEncoder encoder(Name); // a fresh one: its error state holds for one text only
        const QByteArray bytes = encoder.encode(text);
        const std::string ours = CodePage::ToBytes(text);
        QVERIFY2(CodePage::IsRepresentable(text) == !encoder.hasError(),
                 qPrintable(QString::number(c, 16)));
        // Refused either way; the converter drops some such characters instead of writing 1A.
        if (!encoder.hasError())
            QCOMPARE(QByteArray::fromStdString(ours), bytes);
    }
}

void TestCodePageTable::decodesIntoTheBuffer() {
    const std::string moscow = CodePage::ToBytes(QStringLiteral(" Москва-Ёж "));
    std::u16string buffer;
    QCOMPARE(CodePageTable::Instance().Decode(moscow, buffer), QStringLiteral(" Москва-Ёж "));
    QVERIFY(CodePageTable::Instance().Decode({}, buffer).isEmpty());
}

QTEST_GUILESS_MAIN(TestCodePageTable)
#include "tst_codepagetable.moc"
