#include "ui/TicketNames.h"

namespace TicketNames {

const QStringList& Companies() {
    static const QStringList names{QStringLiteral("Эмирейтс"),
                                   QStringLiteral("Сингапур Эйрлайнз"),
                                   QStringLiteral("Катар Эйрвейз"),
                                   QStringLiteral("Кореан Эйр"),
                                   QStringLiteral("Япония Эйрлайнз ( JAL )"),
                                   QStringLiteral("Малайзия Эйрлайнз ( MAS )"),
                                   QStringLiteral("Тайские авиалинии"),
                                   QStringLiteral("Галф Эйр"),
                                   QStringLiteral("Этихад Эйрвэйз"),
                                   QStringLiteral("Катай Пасифик"),
                                   QStringLiteral("Турецкие Авиалинии"),
                                   QStringLiteral("Эйр Астана"),
                                   QStringLiteral("Азиана Эйрлайнз"),
                                   QStringLiteral("Драгонэйр"),
                                   QStringLiteral("Atlasjet Украина"),
                                   QStringLiteral("Верджин Америка"),
                                   QStringLiteral("Свис Эйр"),
                                   QStringLiteral("Люфтганза"),
                                   QStringLiteral("Финнэйр"),
                                   QStringLiteral("Эгейские Авиалинии")};
    return names;
}

const QStringList& Classes() {
    static const QStringList names{QStringLiteral("Первый"), QStringLiteral("Бизнес"),
                                   QStringLiteral("Эконом-премиум"),
                                   QStringLiteral("Эконом-комфорт"), QStringLiteral("Эконом")};
    return names;
}

QString NameAt(const QStringList& names, int index) {
    return index >= 0 && index < names.size() ? names[index] : QString();
}

} // namespace TicketNames
