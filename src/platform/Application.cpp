#include "platform/Application.h"

#include "platform/DialogFrame.h"
#include "platform/FileDialog.h"
#include "platform/FormFont.h"
#include "platform/ToolkitStyle.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QStyleFactory>

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv) {
    title = DefaultTitle();
    // Wayland compositors find the menu entry, and with it the icon, by this name.
    setDesktopFileName(QStringLiteral("tarvelo"));
    // The style the user chose (or the desktop's), by name.
    UseStyle(QStyleFactory::create(style()->name()));
    LoadToolkitTranslations(toolkitTranslator);
    // The toolkit's own words in the windows (the calendar's month and day names and its first
    // day, the file dialog's sizes and dates) follow the program's language. The table's dates
    // and the number field's decimal separator follow the user's settings (QLocale::system()).
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    FileDialog::KeepNoToolkitSettings();
}

void Application::UseStyle(QStyle* base) {
    setStyle(new ToolkitStyle(base));
    // A message box is a window of its own and would take the desktop's font (on Windows under
    // Wine a bitmap face without Cyrillic, the Cyrillic then drawn in a serif at 8.25 pt).
    // Windows' theme gives the text of a message box a font of its own.
    QApplication::setFont(FormFont(), "QMessageBox");
    QApplication::setFont(FormFont(), "QMessageBoxLabel");
}

Application::~Application() = default;

bool Application::LoadToolkitTranslations(QTranslator& translator) {
    // Every text of the program is Russian, so the toolkit's own (standard buttons, file dialogs,
    // context menus) are Russian too, whatever the user's language. Only the texts change: the
    // regional settings, and with them the table's date-time text, stay the user's.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    return translator.load(QStringLiteral("qtbase_ru"), folder) &&
           QCoreApplication::installTranslator(&translator);
}

QString Application::TitleFromFileName(const QString& fileName) {
    QString stem = fileName.section(QLatin1Char('.'), 0, 0);
    if (stem.isEmpty())
        return stem;
    return stem.left(1) + stem.mid(1).toLower();
}

QString Application::WithFullStop(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString Application::MessageOf(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

QString Application::DefaultTitle() {
    return TitleFromFileName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

Application* Application::Current() {
    return qobject_cast<Application*>(QCoreApplication::instance());
}

void Application::ShowError(const std::exception& error) {
    ShowErrorMessage(MessageOf(error));
}

void Application::ShowErrorMessage(const QString& message) {
    ShowErrorBox(title, message);
}

void Application::ReportError(const QString& message) {
    if (Application* app = Current()) {
        app->ShowErrorMessage(message);
        return;
    }
    ShowErrorBox(DefaultTitle(), message);
}

void Application::ShowErrorBox(const QString& caption, const QString& message) {
    QMessageBox box(QMessageBox::Critical, caption, WithFullStop(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    ExecMessageBox(box);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    QString message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        message = MessageOf(error);
    }
    ShowErrorMessage(message);
    return false;
}
