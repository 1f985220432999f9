#include "platform/Application.h"

#include "platform/DialogFrame.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv) {
    title = DefaultTitle();
    LoadToolkitTranslations();
}

Application::~Application() = default;

void Application::LoadToolkitTranslations() {
    // Standard buttons (OK, Yes, No, Cancel) and the file dialogs speak the user's language.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (toolkitTranslator.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                               folder))
        installTranslator(&toolkitTranslator);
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
