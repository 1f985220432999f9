#include "platform/FileDialog.h"

#ifdef Q_OS_WIN
#include "platform/NativeFileDialog.h"
#endif

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <memory>

namespace {

constexpr qint64 Kilobyte = 1024;

// A used dialog is hidden at once but taken down only once the window has painted what the
// command did (taking it down waits for the toolkit's file-list thread).
constexpr int TeardownDelayMs = 250;

// The toolkit's Russian "%1 bytes" has one form for every count ("332 байты") and writes larger
// sizes in the international units (KiB); here they take the forms a Russian reader expects:
// 1 байт, 2 байта, 5 байт, 1,5 кБ, 2,3 МБ.
QString SizeText(const QLocale& language, qint64 bytes) {
    if (bytes >= Kilobyte)
        return language.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
    const qint64 last = bytes % 10;
    const qint64 lastTwo = bytes % 100;
    const bool few = last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14);
    return language.toString(bytes) + (few ? QStringLiteral(" байта") : QStringLiteral(" байт"));
}

// A file's type in words. Qt 6.8 for Windows has a MIME database without descriptions and gives
// a type by its MIME name ("text/plain"), where Qt 6.4 and the Linux desktops give words.
QString TypeText(const QFileSystemModel& files, const QModelIndex& source) {
    QString type = files.type(source);
    if (!type.contains(u'/') || type.contains(u' '))
        return type;
    if (type == u"text/plain")
        return QStringLiteral("Текстовый документ");
    const QString suffix = files.fileInfo(source).suffix();
    return suffix.isEmpty() ? QStringLiteral("Файл")
                            : QStringLiteral("Файл %1").arg(suffix.toUpper());
}

// File types told by the files' names alone. The toolkit's file list asks the MIME database for
// each file's type on the window's thread, and the database reads the first bytes of every file
// whose name does not tell (a folder of programs, of downloads): a second and more for a folder
// of 1500 programs, longer on a busy disk, before the dialog answers. By name a file of a known
// extension has the same type as before; one whose name tells nothing is of unknown type.
class TypesByName : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
};

// Gives a dialog the types by name for as long as it lives: a dialog does not own its icon
// provider.
class OwnTypesByName : public QObject {
public:
    explicit OwnTypesByName(QFileDialog* dialog)
        : QObject(dialog) {
        dialog->setIconProvider(&types);
    }

private:
    TypesByName types;
};

#ifndef Q_OS_WIN
// Stops the list of a used dialog, which lives on hidden until it is taken down (on Windows it goes
// at once). What the toolkit's file-list thread still finds (a folder of thousands of files is
// listed a batch at a time) would be added to the hidden list on the window's thread before the
// window paints what the command did: 24 ms for a folder of 2 000 files. The thread's findings
// come to the list as queued calls; they are dropped.
class FileListStopped : public QObject {
public:
    explicit FileListStopped(QObject& files)
        : QObject(&files) {
        files.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::MetaCall; }
};

void StopFileList(const QFileDialog& dialog) {
    if (const QAbstractProxyModel* texts = dialog.proxyModel())
        if (QAbstractItemModel* files = texts->sourceModel())
            new FileListStopped(*files);
}
#endif

// The file list in the program's language. The toolkit writes the sizes and dates of the list by
// the user's regional settings and leaves a folder's type untranslated; here all three follow the
// program's (Russian) locale. The file types come in that language already.
class FileListTexts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    enum Column { Name, Size, Type, Modified };

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() == Name)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale language;
        switch (index.column()) {
        case Size:
            return files->isDir(source) ? QString() : SizeText(language, files->size(source));
        case Type:
            return files->isDir(source) ? QStringLiteral("Папка") : TypeText(*files, source);
        case Modified:
            return language.toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

// Widens the dialog, as far as its screen allows, when it is shown: every column of the list is in
// view at the opening size.
class WideEnoughOnShow : public QObject {
public:
    WideEnoughOnShow(QFileDialog* watched, QTreeView* list)
        : QObject(watched)
        , dialog(watched)
        , view(list) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == dialog && event->type() == QEvent::Show) {
            const int shortfall = view->header()->length() - view->viewport()->width();
            const int room = dialog->screen()->availableGeometry().width() - dialog->width();
            if (shortfall > 0)
                dialog->resize(dialog->width() + std::min(shortfall, room), dialog->height());
        }
        return false;
    }

private:
    QFileDialog* dialog;
    QTreeView* view;
};

// The list of details: the tree view that shows the dialog's proxy model. The dialog names its
// views only in its private form, and has no public access to them; with a native dialog there is
// none and the columns stay the toolkit's.
QTreeView* DetailView(const QFileDialog& dialog) {
    const QAbstractItemModel* proxy = dialog.proxyModel();
    const QList<QTreeView*> views = dialog.findChildren<QTreeView*>();
    const auto found = std::find_if(views.begin(), views.end(), [proxy](const QTreeView* view) {
        return proxy && view->model() == proxy;
    });
    return found == views.end() ? nullptr : *found;
}

// The toolkit sizes the detail columns for English texts; the Russian ones are longer.
void WidenColumns(QFileDialog& dialog) {
    QTreeView* view = DetailView(dialog);
    if (!view)
        return;
    const QFontMetrics metrics(view->font());
    const int padding = 3 * metrics.horizontalAdvance(QLatin1Char('m'));
    const QLocale language;
    QHeaderView* header = view->header();
    header->resizeSection(FileListTexts::Size,
                          metrics.horizontalAdvance(SizeText(language, 999'900'000'000)) + padding);
    header->resizeSection(FileListTexts::Type,
                          metrics.horizontalAdvance(QStringLiteral("Простой текстовый документ")) +
                              padding);
    header->resizeSection(
        FileListTexts::Modified,
        metrics.horizontalAdvance(language.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)),
                                                    QLocale::ShortFormat)) +
            padding);
    new WideEnoughOnShow(&dialog, view);
}

// The folder of the latest path a dialog returned or the program opened otherwise (the command
// line, a drop): where a dialog with no path of its own starts.
QString& LatestFolder() {
    static QString folder;
    return folder;
}

// Before any path: the Documents folder on Windows (the working folder of a program started from
// the Start menu is its install folder, full of DLLs), the home folder elsewhere.
QString FirstFolder() {
#ifdef Q_OS_WIN
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#else
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
#endif
}

// Windows' own dialog shows the title it is given, an empty one too; these are its own words.
QString NativeTitle(FileDialog::Kind kind) {
#ifdef Q_OS_WIN
    return kind == FileDialog::Kind::Open ? QStringLiteral("Открытие")
                                          : QStringLiteral("Сохранение");
#else
    (void)kind;
    return {};
#endif
}

#ifdef Q_OS_WIN
// Windows keeps the toolkit's settings in the registry, which no folder setting moves, and the
// toolkit's dialog writes its state under HKCU\Software\QtProject when it closes; the program shows
// Windows' own dialog itself (NativeFileDialog), which writes nothing there. Where the toolkit's
// dialog is shown all the same (its widgets, for the tests, or where Windows' own cannot be made),
// only what it made under that key, which every program built on the toolkit shares, is taken
// away again once it is gone.
class ToolkitSettingsLeftAsFound {
public:
    ToolkitSettingsLeftAsFound()
        : dialogKeyFound(Registry().childGroups().contains(DialogKey))
        , organizationKeyFound(Registry().childGroups().contains(OrganizationKey)) {}
    ToolkitSettingsLeftAsFound(const ToolkitSettingsLeftAsFound&) = delete;
    ToolkitSettingsLeftAsFound& operator=(const ToolkitSettingsLeftAsFound&) = delete;
    ~ToolkitSettingsLeftAsFound() {
        if (dialogKeyFound)
            return;
        QSettings toolkit = Registry();
        toolkit.beginGroup(OrganizationKey);
        toolkit.remove(QStringLiteral("FileDialog"));
        const bool organizationEmpty = toolkit.allKeys().isEmpty();
        toolkit.endGroup();
        if (!organizationKeyFound && organizationEmpty)
            toolkit.remove(OrganizationKey);
        const bool toolkitEmpty = toolkit.allKeys().isEmpty() && toolkit.childGroups().isEmpty();
        toolkit.sync();
        if (toolkitEmpty)
            QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat)
                .remove(QStringLiteral("QtProject"));
    }

private:
    static QSettings Registry() {
        return QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\QtProject"),
                         QSettings::NativeFormat);
    }
    static inline const QString OrganizationKey = QStringLiteral("OrganizationDefaults");
    static inline const QString DialogKey = QStringLiteral("OrganizationDefaults/FileDialog");

    bool dialogKeyFound;
    bool organizationKeyFound;
};
#endif

} // namespace

// The toolkit's dialog keeps its sizes and recent folders in the toolkit's own settings each time
// it closes (a file written with two syncs: slow on a busy disk), stored state the
// program does not promise. Those settings are the native format's, which on Linux is a file
// under a folder the program may set: one that cannot be made (the program file itself), so not
// even a lock or temporary file is created. The program keeps no settings of its own. Windows
// keeps the native format in the registry, where no folder can be set: there the program shows
// Windows' own dialog itself, and only what the toolkit's dialog made, where that is shown, is
// taken away after it (ToolkitSettingsLeftAsFound).
void FileDialog::KeepNoToolkitSettings() {
    static const bool done = [] {
        const QString nowhere = QCoreApplication::applicationFilePath();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
        return true;
    }();
    (void)done;
}

void FileDialog::ReadAhead() {
#ifdef Q_OS_WIN
    if (!QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs))
        return;
#endif
    // What the dialog asks the style for, each without a style option: the arrows and buttons
    // over the list, the places beside it, the list's folders and files, and where the desktop's
    // push buttons have pictures (on X, not offscreen), those of its OK, Open, Save and Cancel.
    static constexpr QStyle::StandardPixmap Pictures[] = {
        QStyle::SP_ArrowBack,          QStyle::SP_ArrowForward,
        QStyle::SP_FileDialogToParent, QStyle::SP_FileDialogNewFolder,
        QStyle::SP_FileDialogListView, QStyle::SP_FileDialogDetailedView,
        QStyle::SP_ComputerIcon,       QStyle::SP_DriveHDIcon,
        QStyle::SP_DirHomeIcon,        QStyle::SP_DirIcon,
        QStyle::SP_FileIcon,           QStyle::SP_DialogOkButton,
        QStyle::SP_DialogOpenButton,   QStyle::SP_DialogSaveButton,
        QStyle::SP_DialogCancelButton};
    const QStyle* style = QApplication::style();
    for (const QStyle::StandardPixmap picture : Pictures)
        (void)style->standardIcon(picture);
    // The dialog's texts are in the application's font, which the program's windows do not use,
    // and its list's column headings are measured in its bold face: both are found and the
    // advances of their Russian letters and figures read.
    const QString letters = QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                                           "абвгдеёжзийклмнопрстуфхцчшщъыьэюя 0123456789.,:()*");
    QFont font = QApplication::font();
    (void)QFontMetrics(font).horizontalAdvance(letters);
    font.setBold(true);
    (void)QFontMetrics(font).horizontalAdvance(letters);
}

void FileDialog::UseFolderOf(const QString& path) {
    LatestFolder() = QFileInfo(path).absolutePath();
}

FileDialog::FileDialog(Kind dialogKind, QString name)
    : kind(dialogKind)
    , objectName(std::move(name)) {}

void FileDialog::Configure(QFileDialog& dialog) const {
    dialog.setObjectName(objectName);
    dialog.setAcceptMode(kind == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    new OwnTypesByName(&dialog);
    dialog.setProxyModel(new FileListTexts(&dialog));
    WidenColumns(dialog);
    if (!FileName.isEmpty()) {
        const QFileInfo last(FileName);
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }
}

QString FileDialog::StartFolder() const {
    if (!FileName.isEmpty())
        return QFileInfo(FileName).absolutePath();
    // A folder removed since would show as a file name in the dialog.
    const QString& latest = LatestFolder();
    return !latest.isEmpty() && QFileInfo(latest).isDir() ? latest : FirstFolder();
}

bool FileDialog::Execute(QWidget* parent) {
    KeepNoToolkitSettings();
    QString chosen;
#ifdef Q_OS_WIN
    const NativeFileDialogAnswer answer =
        QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs)
            ? NativeFileDialogAnswer{}
            : ShowNativeFileDialog(
                  {kind == Kind::Save, NativeTitle(kind), StartFolder(),
                   FileName.isEmpty() ? QString() : QFileInfo(FileName).fileName()},
                  parent);
    if (answer.Result == NativeFileDialogAnswer::Unavailable)
        chosen = ExecuteToolkitDialog(parent);
    else if (answer.Result == NativeFileDialogAnswer::Chosen)
        chosen = answer.Path;
#else
    chosen = ExecuteToolkitDialog(parent);
#endif
    // After a native dialog Windows (Wine at least) gives the focus to no window: the keys would
    // do nothing until a click.
    if (parent)
        parent->window()->activateWindow();
    if (chosen.isEmpty())
        return false;
    FileName = QFileInfo(chosen).absoluteFilePath();
    UseFolderOf(FileName);
    return true;
}

QString FileDialog::ExecuteToolkitDialog(QWidget* parent) const {
#ifdef Q_OS_WIN
    // Outlives the dialog, which writes its settings as it goes. Elsewhere the toolkit's settings
    // are a file under a folder the program sets (KeepNoToolkitSettings): nothing to take away.
    const ToolkitSettingsLeftAsFound toolkitSettings;
#endif
    // Made without a folder, the toolkit's dialog first lists the working folder (a home or
    // temporary folder of hundreds of entries, each one looked up) before the one it is told.
    auto dialog = std::make_unique<QFileDialog>(parent, NativeTitle(kind), StartFolder());
    Configure(*dialog);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QStringList chosen = dialog->selectedFiles();
#ifndef Q_OS_WIN
    // Here the toolkit keeps nothing of it (KeepNoToolkitSettings), so it may go after the
    // command; on Windows it goes before its settings are taken away.
    QFileDialog* used = dialog.release();
    StopFileList(*used);
    QTimer::singleShot(TeardownDelayMs, used, [used] { used->deleteLater(); });
#endif
    return accepted && !chosen.isEmpty() ? chosen.first() : QString();
}
