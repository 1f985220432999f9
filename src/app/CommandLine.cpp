#include "app/CommandLine.h"

#include "app/ParentConsole.h"

#include "platform/Guard.h"
#include "ui/WindowUnit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace {

struct ToolkitOption {
    const char* Name;
    bool TakesValue;
};

// The options that the toolkit's application object takes from the command line itself: they
// are let through here, unlisted in the help.
constexpr ToolkitOption ToolkitOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"session", true},
    {"display", true},         {"geometry", true},
    {"style", true},           {"stylesheet", true},
    {"qmljsdebugger", true},   {"reverse", false},
    {"widgetcount", false},    {"nograb", false},
    {"dograb", false},
};

void AddToolkitOptions(QCommandLineParser& parser) {
    for (const ToolkitOption& known : ToolkitOptions) {
        QCommandLineOption option(QString::fromLatin1(known.Name));
        if (known.TakesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

const QCommandLineOption HelpOption({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("Показать эту справку и выйти."));
const QCommandLineOption VersionOption({QStringLiteral("v"), QStringLiteral("version")},
                                       QStringLiteral("Показать версию программы и выйти."));
const QCommandLineOption ExportOption(
    QStringLiteral("export-csv"),
    QStringLiteral("Записать билеты из файла БИЛЕТЫ в таблицу CSV и выйти, не открывая окна. "
                   "Билеты, которых не принял бы импорт, перечисляются; тогда ничего не "
                   "записывается."));
const QCommandLineOption ImportOption(
    QStringLiteral("import-csv"),
    QStringLiteral("Прочитать таблицу CSV в файл билетов БИЛЕТЫ и выйти, не открывая окна. Каждая "
                   "строка проверяется, как её проверил бы редактор билетов; если хоть одна "
                   "неверна, ничего не записывается."));

QString Description() {
    return QStringLiteral(
        "Ведение списка авиабилетов.\n"
        "\n"
        "  tarvelo [файл]                      окно программы с открытым файлом билетов\n"
        "  tarvelo --export-csv БИЛЕТЫ CSV     файл билетов в таблицу для электронных таблиц\n"
        "  tarvelo --import-csv CSV БИЛЕТЫ     таблицу обратно в файл билетов\n"
        "\n"
        "Таблица CSV: UTF-8 с меткой порядка байтов, поля через «;», первая строка — заголовки\n"
        "столбцов «Рейс;Дата;Откуда;Куда;Авиакомпания;Класс», дата в виде\n"
        "ГГГГ-ММ-ДД ЧЧ:ММ:СС.ммм, авиакомпания и класс названиями. Перед ячейкой, которая\n"
        "начинается с =, +, -, @, табуляции, CR или апострофа, пишется апостроф, чтобы\n"
        "электронная таблица не приняла её за формулу; при чтении он снимается. Неверные\n"
        "строки таблицы перечисляются с номерами и причинами в стандартном потоке ошибок.");
}

void SetUp(QCommandLineParser& parser) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(Description());
    parser.addOption(HelpOption);
    parser.addOption(VersionOption);
    parser.addOption(ExportOption);
    parser.addOption(ImportOption);
    AddToolkitOptions(parser);
    parser.addPositionalArgument(QStringLiteral("файл"),
                                 QStringLiteral("Файл билетов, который открыть при запуске."),
                                 QStringLiteral("[файл]"));
}

ProgramCommand Answer(const QString& text, bool fault) {
    PrintOnTerminal(text, fault);
    ProgramCommand command;
    command.What = ProgramCommand::Kind::Answered;
    command.ExitStatus = fault ? 1 : 0;
    return command;
}

ProgramCommand Fault(const QCommandLineParser& parser, const QString& message) {
    return Answer(QCoreApplication::applicationName() + QStringLiteral(": ") + message +
                      QStringLiteral("\n\n") + parser.helpText(),
                  true);
}

ProgramCommand Conversion(const QCommandLineParser& parser, const QStringList& files) {
    if (files.size() != 2)
        return Fault(parser, QStringLiteral("Для преобразования нужны два файла: откуда и куда."));
    ProgramCommand command;
    const bool exports = parser.isSet(ExportOption);
    command.What = exports ? ProgramCommand::Kind::ExportCsv : ProgramCommand::Kind::ImportCsv;
    command.TicketFile = exports ? files[0] : files[1];
    command.CsvFile = exports ? files[1] : files[0];
    return command;
}

} // namespace

void PrintOnTerminal(const QString& text, bool fault) {
    WriteToTerminal(text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n'), fault);
}

ProgramCommand ReadCommandLine(const QStringList& arguments) {
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVELO_VERSION));
    QCommandLineParser parser;
    SetUp(parser);
    if (!parser.parse(arguments))
        return Fault(parser, parser.errorText());
    if (parser.isSet(HelpOption))
        return Answer(parser.helpText(), false);
    if (parser.isSet(VersionOption))
        return Answer(QCoreApplication::applicationName() + QLatin1Char(' ') +
                          QCoreApplication::applicationVersion(),
                      false);

    const QStringList files = parser.positionalArguments();
    if (parser.isSet(ExportOption) && parser.isSet(ImportOption))
        return Fault(parser, QStringLiteral("--export-csv и --import-csv вместе не работают."));
    if (parser.isSet(ExportOption) || parser.isSet(ImportOption))
        return Conversion(parser, files);
    if (files.size() > 1)
        return Fault(parser, QStringLiteral("Можно назвать только один файл."));
    ProgramCommand command;
    // The caption shows the full path, as after Open.
    if (!files.isEmpty())
        command.TicketFile = QFileInfo(files.front()).absoluteFilePath();
    return command;
}

void OpenWhenRunning(TWindow& window, const QString& path) {
    // The file dialogs start in its folder.
    FileDialog::UseFolderOf(path);
    // The error box of a failed read belongs to the active window, as after Open: the file is
    // opened once the window manager has activated the new window, or after a second where none
    // does (a desktop may refuse the focus to a new window).
    auto* pending = new QTimer(&window);
    pending->setSingleShot(true);
    QObject::connect(pending, &QTimer::timeout, &window, [&window, path, pending] {
        // Once only, also when the focus moves while the error box is open.
        QObject::disconnect(qApp, nullptr, pending, nullptr);
        pending->deleteLater();
        RunGuarded([&] { window.OpenFile(path); });
    });
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, pending,
                     [&window, pending](QWindow* focus) {
                         if (focus && focus == window.windowHandle())
                             pending->start(0);
                     });
    pending->start(window.isActiveWindow() ? 0 : 1000);
}
