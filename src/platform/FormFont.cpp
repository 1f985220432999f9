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

// The first installed family of the list that draws Cyrillic: the toolkit would take the first
// installed one for the whole list, and a face without Cyrillic (the bitmap "MS Sans Serif" of
// Wine, say) draws the Latin letters itself and leaves the Cyrillic ones to a serif face on
// another baseline. Naming it alone spares the toolkit asking fontconfig for substitutes of every
// missing family before it, again for each script and style the windows draw. With none of them
// installed the list goes as it is.
QStringList FamiliesToRequest() {
    for (const QString& family : WantedFamilies()) {
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Cyrillic))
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
