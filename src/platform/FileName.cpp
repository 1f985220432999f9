// A file name as the ticket store takes it, and back as the window shows it.

#include "platform/FileName.h"

#include <QDir>
#include <QFile>
#include <QList>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

#ifndef Q_OS_WIN

bool Names(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

// The one entry of `folder` that reads as `part`; the part's UTF-8 where none or several do,
// since the toolkit's text cannot tell them apart.
QByteArray EntryReadAs(const QByteArray& folder, const QString& part) {
    QByteArray found = QFile::encodeName(part);
    DIR* entries = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (!entries)
        return found;
    int matches = 0;
    while (const dirent* entry = ::readdir(entries)) {
        if (QFile::decodeName(entry->d_name) == part && ++matches == 1)
            found = QByteArray(entry->d_name);
    }
    ::closedir(entries);
    return matches == 1 ? found : QFile::encodeName(part);
}

// The path with every part that the toolkit could not read taken from its folder.
QByteArray EntriesReadAs(const QString& path) {
    QByteArray bytes;
    const QList<QStringView> parts = QStringView(path).split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            bytes += '/';
        const QString part = parts[i].toString();
        bytes += part.contains(QChar::ReplacementCharacter) ? EntryReadAs(bytes, part)
                                                            : QFile::encodeName(part);
    }
    return bytes;
}

#endif

} // namespace

std::string StoreFileName(const QString& path) {
#ifdef Q_OS_WIN
    // The store names files to Windows in UTF-16, from UTF-8; QFile::encodeName() would give
    // the ANSI code page, which holds no name outside it.
    return path.toStdString();
#else
    const QByteArray bytes = QFile::encodeName(path);
    if (!path.contains(QChar::ReplacementCharacter) || Names(bytes))
        return bytes.toStdString();
    return EntriesReadAs(path).toStdString();
#endif
}

QString ShownFileName(const std::string& name) {
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(QString::fromStdString(name));
#else
    return QFile::decodeName(QByteArray::fromStdString(name));
#endif
}
