#include "platform/FormFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QTest>

#include <algorithm>

// The face the windows should show: the toolkit's pick for "MS Sans Serif" and its stand-ins.
QFont WholeList() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans Condensed"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(16);
    return font;
}

class TestFormFont : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheFaceOfTheWholeList_data();
    void showsTheFaceOfTheWholeList();
    void namesAnInstalledFamily();
};

void TestFormFont::showsTheFaceOfTheWholeList_data() {
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<int>("writingSystem");
    QTest::newRow("regular, Latin") << false << false << int(QFontDatabase::Latin);
    QTest::newRow("regular, Cyrillic") << false << false << int(QFontDatabase::Cyrillic);
    QTest::newRow("bold, Cyrillic") << true << false << int(QFontDatabase::Cyrillic);
    QTest::newRow("italic, Latin") << false << true << int(QFontDatabase::Latin);
}

void TestFormFont::showsTheFaceOfTheWholeList() {
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(int, writingSystem);
#ifdef Q_OS_WIN
    if (italic && QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("the designed face has no italic, and the offscreen platform's font list on Windows "
              "then takes another family; Windows' own font engine slants the designed face");
#endif
    QFont font = FormFont();
    QFont wanted = WholeList();
    for (QFont* each : {&font, &wanted}) {
        each->setBold(bold);
        each->setItalic(italic);
    }
    QCOMPARE(font.pixelSize(), 16);
    QCOMPARE(QFontInfo(font).family(), QFontInfo(wanted).family());
    QCOMPARE(QFontInfo(font).style(), QFontInfo(wanted).style());
    const auto system = static_cast<QFontDatabase::WritingSystem>(writingSystem);
    QCOMPARE(QRawFont::fromFont(font, system).familyName(),
             QRawFont::fromFont(wanted, system).familyName());
}

// A missing family in front costs the toolkit a fontconfig search for each script and style.
void TestFormFont::namesAnInstalledFamily() {
    const QStringList wanted = WholeList().families();
    const bool anyInstalled = std::any_of(wanted.begin(), wanted.end(), [](const QString& family) {
        return QFontDatabase::hasFamily(family);
    });
    if (!anyInstalled)
        QSKIP("none of the faces is installed here");
    const QStringList families = FormFont().families();
    QCOMPARE(families.size(), 1);
    QVERIFY(QFontDatabase::hasFamily(families.first()));
    // A face without Cyrillic (Wine's bitmap "MS Sans Serif") would leave the Russian text to a
    // serif on another baseline.
    QVERIFY(QFontDatabase::writingSystems(families.first()).contains(QFontDatabase::Cyrillic));
    if (QFontDatabase::writingSystems(QStringLiteral("MS Sans Serif"))
            .contains(QFontDatabase::Cyrillic))
        QCOMPARE(families.first(), QStringLiteral("MS Sans Serif"));
}

QTEST_MAIN(TestFormFont)
#include "tst_formfont.moc"
