#pragma once

// A file name as the ticket store takes it: the bytes the operating system's file calls name the
// file by.

#include <QFile>
#include <QString>

#include <string>

inline std::string StoreFileName(const QString& path) {
#ifdef Q_OS_WIN
    // The store names files to Windows in UTF-16, from UTF-8; QFile::encodeName() would give
    // the ANSI code page, which holds no name outside it.
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}
