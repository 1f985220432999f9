// A file name as the ticket store takes it, and back as the window shows it.

#include "platform/FileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

#ifndef Q_OS_WIN

// The command line's names that are not UTF-8, by the text the toolkit made of them, as given
// and as a full path; empty for a text that two names make.
QHash<QString, QByteArray>& GivenNames() {
    static QHash<QString, QByteArray> names;
    return names;
}

void KnowGivenName(const QString& text, const QByteArray& bytes) {
    auto known = GivenNames().find(text);
    if (known == GivenNames().end())
        GivenNames().insert(text, bytes);
    else if (*known != bytes)
        known->clear();
}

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
    // A stream of this call's own, which no other thread reads.
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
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

void TakeCommandLineNames(int argc, const char* const* argv) {
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
#else
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        const QString text = QFile::decodeName(bytes);
        if (!text.contains(QChar::ReplacementCharacter))
            continue;
        KnowGivenName(text, bytes);
        const QString full = QFileInfo(text).absoluteFilePath();
        const QString folder = QDir::currentPath() + QLatin1Char('/');
        // A full path made by more than putting the folder in front is left to the folder's
        // entries.
        if (!text.startsWith(QLatin1Char('/')) && full == folder + text)
            KnowGivenName(full, QFile::encodeName(folder) + bytes);
    }
#endif
}

std::string StoreFileName(const QString& path) {
#ifdef Q_OS_WIN
    // The store names files to Windows in UTF-16, from UTF-8; QFile::encodeName() would give
    // the ANSI code page, which holds no name outside it.
    return path.toStdString();
#else
    if (const auto given = GivenNames().constFind(path);
        given != GivenNames().cend() && !given->isEmpty())
        return given->toStdString();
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
