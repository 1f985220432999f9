#pragma once

#include <QStringList>

// The airline and cabin class names that a ticket's indices refer to. Their order is fixed: an
// index keeps its meaning in every saved ticket file.
namespace TicketNames {

const QStringList& Companies();
const QStringList& Classes();

// The name at `index` of one of the lists, or an empty text: a ticket read from a file may hold
// any index.
QString NameAt(const QStringList& names, int index);

} // namespace TicketNames
