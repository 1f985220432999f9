#include "platform/CodePage.h"
#include "platform/CodePageTable.h"

#include <QTest>

class CodePageTableTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsEveryByteAsTheConverterDoes();
};

void CodePageTableTest::readsEveryByteAsTheConverterDoes() {
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    std::u16string buffer;
    QCOMPARE(CodePageTable::Instance().Decode(all, buffer).toString(), CodePage::ToQString(all));
    const std::string moscow = CodePage::ToBytes(QStringLiteral(" Москва-Ёж "));
    QCOMPARE(CodePageTable::Instance().Decode(moscow, buffer), QStringLiteral(" Москва-Ёж "));
    QVERIFY(CodePageTable::Instance().Decode({}, buffer).isEmpty());
}

QTEST_GUILESS_MAIN(CodePageTableTest)
#include "tst_codepagetable.moc"
