#pragma once

#include <QApplication>
#include <QString>
#include <QTranslator>

#include <exception>

// The program's application object. Its title comes from the program file's name and is the
// caption of the default error box, which it also shows: the error's message with a full stop
// added where the message does not end in one, the error icon and a single OK button.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    QString Title() const { return title; }
    // The toolkit's own texts in Russian (Qt's qtbase_ru catalogue), installed at start.
    const QTranslator& ToolkitTranslations() const { return toolkitTranslator; }

    // The default error box for an error that no handler caught.
    void ShowError(const std::exception& error);
    void ShowErrorMessage(const QString& message);

    // The last net: an exception escaping an event handler that was not connected through
    // guarded() is reported here instead of ending the program.
    bool notify(QObject* receiver, QEvent* event) override;

    // The running Application, or null when the program runs on a plain QApplication (tests).
    static Application* Current();

    // "TARVELO.exe" -> "Tarvelo": the part before the first full stop, its first character as
    // stored and every further letter in lower case.
    static QString TitleFromFileName(const QString& fileName);
    // A message that does not end in a full stop, nor in any character of a lower code, gains one.
    static QString WithFullStop(const QString& message);
    // Text of an exception's message; the program's messages are plain ASCII.
    static QString MessageOf(const std::exception& error);

    // The title a plain QApplication would have, from its program file.
    static QString DefaultTitle();

    // Shows the error box through the running Application, or with DefaultTitle() on another
    // application object; usable from anywhere on the window thread.
    static void ReportError(const QString& message);

    // Loads the toolkit's own Russian texts (standard buttons, file dialogs, the command line's
    // help) into `translator` and installs it on the running application object.
    static bool LoadToolkitTranslations(QTranslator& translator);

    // The application's style: `base` (owned) under the program's proxy (ToolkitStyle), with the
    // fonts of the message boxes, which a change of style takes back to the desktop's.
    static void UseStyle(QStyle* base);

private:
    // Closes with a close button only and is wide enough for its caption.
    static void ShowErrorBox(const QString& caption, const QString& message);

    QString title;
    QTranslator toolkitTranslator;
};
