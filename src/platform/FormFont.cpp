#include "platform/FormFont.h"

#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

namespace {

const QStringList& WantedFamilies() {
    static const QStringList families{
        QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
        QStringLiteral("Arial"),         QStringLiteral("Liberation Sans"),
        QStringLiteral("Nimbus Sans"),   QStringLiteral("DejaVu Sans Condensed"),
        QStringLiteral("DejaVu Sans")};
    return families;
}

// The first installed family of the list, which is the face the toolkit picks for the whole list.
// Handing it over alone spares the toolkit asking fontconfig for substitutes of every missing
// family before it, again for each script and style the windows draw, which is a good part of
// the start-up. With none of them installed the list goes as it is.
QStringList FamiliesToRequest() {
    QStringList installed = QFontDatabase::families();
    // A family that more than one foundry makes is listed as "Family [Foundry]".
    for (QString& family : installed)
        family = family.section(QStringLiteral(" ["), 0, 0);
    for (const QString& family : WantedFamilies()) {
        if (installed.contains(family, Qt::CaseInsensitive))
            return {family};
    }
    return WantedFamilies();
}

} // namespace

QFont FormFont() {
    // Fonts installed while the program runs do not change the windows' face.
    static const QStringList families = FamiliesToRequest();
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(16);
    return font;
}

void UseBarFontInMenus(QMenuBar* bar) {
    for (QMenu* menu : bar->findChildren<QMenu*>())
        menu->setFont(bar->font());
}
