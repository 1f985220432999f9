#pragma once

// Ticket files for the window tests, written from the ticket list as Save writes them; the list
// stays as it is.

#include "store/TicketUnit.h"

#include <QFile>
#include <QString>

inline void SaveList(const QString& path) {
    TTextFile file;
    file.Assign(QFile::encodeName(path).toStdString());
    TTicket::SaveToFile(file);
}

// The list's tickets followed by a line that is no number: a load fails after them.
inline bool SaveListDamaged(const QString& path) {
    SaveList(path);
    QFile append(path);
    if (!append.open(QIODevice::Append))
        return false;
    return append.write("x\r\n") == 3;
}
