#pragma once

// A file name as the ticket store takes it: the bytes the operating system's file calls name the
// file by; and back, as the window shows it.

#include <QDir>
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

// The store's name of a file as the user reads it, with the system's own separators.
inline QString ShownFileName(const std::string& name) {
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(QString::fromStdString(name));
#else
    return QFile::decodeName(QByteArray::fromStdString(name));
#endif
}
