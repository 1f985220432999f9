// Runs each measurement in a child process of its own, so that start-up is a real start and the
// peak memory is that of one open alone:
//   window_bench [tickets]          all measurements (default 1000000 tickets)
//   window_bench --startup-only [runs]   start-up beside the floor program (startup_floor)
// Children (started by the above): --minimal, --minimal-text, --minimal-form-font,
// --minimal-program-setup, --startup,
// --load FILE (the store alone), --delete FILE [runs] (open, then only Delete of the first ticket,
// default 11 times), --open FILE (open, then Add, Edit, Delete, Find and Ctrl+C of all
// rows), --open-only FILE (the open alone), --open-steps FILE [times] (where an open goes),
// --dialog FILE [runs] (the open dialog alone), --dialog-listed FOLDER [runs] (the open dialog
// until its list of the folder is filled).

#include "app/AfterFirstPaint.h"
#include "app/CommandLine.h"
#include "app/ProgramIcon.h"
#include "app/StartWindows.h"
#include "datetime/DateTime.h"
#include "platform/Application.h"
#include "platform/BareLocale.h"
#include "platform/CompletingComboBox.h"
#include "platform/FileDialog.h"
#include "platform/FileName.h"
#include "platform/FormFont.h"
#include "platform/LockWaitWindow.h"
#include "platform/RegionalSettingsWatch.h"
#include "platform/StringGrid.h"
#include "store/TicketUnit.h"
#include "support/ProgramWindows.h"
#include "system/LockWait.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

long long StatusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name(field);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

long long PeakRssKb() {
    return StatusKb("VmHWM:");
}

long long RssKb() {
    return StatusKb("VmRSS:");
}

double SinceLaunchMs() {
    return static_cast<double>(MonotonicNs() - qEnvironmentVariable("BENCH_T0_NS").toLongLong()) /
           1e6;
}

void Shown(QWidget& window) {
    (void)QTest::qWaitForWindowExposed(&window);
    QCoreApplication::processEvents();
}

// Runs `then` once a window has first painted itself, as the floor program reports its window
// (startup_floor.cpp), and ends the event loop. A paint event goes to each of the window's
// widgets in turn, all in one pass; `then` is queued behind that pass. Waiting for the window
// with a polling wait instead would add its sleep, up to 10 ms, to every start that the window
// manager keeps waiting.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> work)
        : painted(window)
        , then(std::move(work)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &painted) {
            qApp->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &AfterFirstPaint::Run, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Run() {
        then();
        QCoreApplication::quit();
    }

    QWidget& painted;
    std::function<void()> then;
};

enum class MinimalKind { Blank, Text, FormFontText, ProgramSetUp };

std::unique_ptr<QApplication> MinimalApplication(int& argc, char** argv, MinimalKind kind) {
    if (kind == MinimalKind::ProgramSetUp)
        return std::make_unique<Application>(argc, argv);
    return std::make_unique<QApplication>(argc, argv);
}

// A blank window, or one that shows a line of text (which loads the fonts, as any program does
// that shows text), in the toolkit's default font or in the font of the program's windows, each
// timed to its first paint as the program is. The last kind first sets up what the program does
// before its first window, its application object (with the toolkit's translations): what the
// program takes beyond that is the building of its windows and their first show.
int Minimal(int argc, char** argv, MinimalKind kind) {
    const std::unique_ptr<QApplication> app = MinimalApplication(argc, argv, kind);
    QLabel window(kind == MinimalKind::Blank ? QString() : QStringLiteral("Тарвело"));
    if (kind == MinimalKind::FormFontText || kind == MinimalKind::ProgramSetUp)
        window.setFont(FormFont());
    window.resize(1069, 445);
    const AfterFirstPaint report(window, [] { std::printf("%.1f\n", SinceLaunchMs()); });
    window.show();
    return QApplication::exec();
}

// What main.cpp does before the windows' application object: the command line read on a core
// application object, with the toolkit's translations (here as if no argument was given).
void ReadCommandLineAsTheProgram(int argc, char** argv) {
    QCoreApplication core(argc, argv);
    QTranslator toolkitTexts;
    Application::LoadToolkitTranslations(toolkitTexts);
    TakeCommandLineNames(argc, argv);
    (void)ReadCommandLine({QCoreApplication::arguments().constFirst()});
}

// As the program starts (src/app/main.cpp): the empty list, the command line, the application
// object, the regional settings' watch and the lock wait's window, the windows, the first show,
// and the event loop until the main window is first painted.
int Startup(int argc, char** argv) {
    UseUtf8OnABareLocale();
    TTicket::Clear();
    ReadCommandLineAsTheProgram(argc, argv);
    Application app(argc, argv);
    const RegionalSettingsWatch regionalSettings;
    LockWaitWindow lockWait;
    const InstalledLockWait waitInWindow(
        {[&lockWait](std::chrono::milliseconds waited) { return lockWait.KeepWaiting(waited); },
         [&lockWait] { lockWait.Ended(); }});
    StartWindows windows;
    SetProgramIconAfterFirstPaint(windows.Main);
    RunAfterFirstPaint(windows.Main, &FileDialog::ReadAhead);
    // Made after the program's own watch of the first paint, the report sees that paint first:
    // it is queued before the icon that the program sets behind the paint.
    const AfterFirstPaint report(windows.Main, [] { std::printf("%.1f\n", SinceLaunchMs()); });
    windows.Main.show();
    windows.Main.activateWindow();
    return QApplication::exec();
}

// Accepts the open dialog as soon as it is up; it starts with the path it is given.
void AcceptFileDialogSoon() {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            static_cast<QDialog*>(dialog)->accept();
            timer->deleteLater();
        }
    });
    timer->start(1);
}

// The store's own load of the file, as the program's Open does it, with the peak memory.
int Load(int argc, char** argv, const QString& path) {
    QCoreApplication app(argc, argv);
    TTicket::Clear();
    TTextFile file;
    file.Assign(QFile::encodeName(path).toStdString());
    QElapsedTimer clock;
    clock.start();
    TTicket::LoadFromFile(file);
    std::printf("%.1f %lld\n", static_cast<double>(clock.nsecsElapsed()) / 1e6, PeakRssKb());
    return 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Ms(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

std::string Range(const std::vector<double>& values) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.1f-%.1f", *low, *high);
    return text;
}

// Runs a command that opens the editor, saves it there, and returns the time from the Save
// click to the repainted table.
template <class Command>
double EditorCommand(TWindow& window, const QString& from, Command command) {
    auto clock = std::make_shared<QElapsedTimer>();
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, from, clock] {
        if (QApplication::activeModalWidget() != TicketDialog)
            return;
        TicketDialog->EditFrom->setText(from);
        TicketDialog->EditTo->setText(QStringLiteral("Сочи"));
        timer->stop();
        timer->deleteLater();
        clock->start();
        TicketDialog->BtnSave->click();
    });
    timer->start(1);
    command();
    window.StringGrid1->viewport()->repaint();
    return Ms(*clock);
}

double FindMs(TSearchDialog& search, int field, const QString& value, int& found) {
    search.CmbField->SetItemIndex(field);
    search.EditValue->setText(value);
    QElapsedTimer clock;
    clock.start();
    search.BtnFindClick();
    search.StringGrid1->viewport()->repaint();
    const double ms = Ms(clock);
    found = search.StringGrid1->RowCount() - 2;
    return ms;
}

// The floor every command is measured against: a walk of the list comparing each ticket's
// departure point with a text.
double ScanMs(const std::string& point, int& found) {
    QElapsedTimer clock;
    clock.start();
    found = 0;
    for (const TTicket* ticket = TTicket::First; ticket; ticket = ticket->Next)
        found += ticket->FromPoint == point ? 1 : 0;
    return Ms(clock);
}

// One line of figures: the median and the range in ms, and the median over the scan's.
void PrintFigures(const char* what, const std::vector<double>& figures, double scanMs,
                  const QString& note = {}) {
    const auto [low, high] = std::minmax_element(figures.begin(), figures.end());
    const double median = Median(figures);
    std::printf("  %-20s %7.1f ms (%.1f-%.1f), %.2f x the scan%s\n", what, median, *low, *high,
                median / scanMs, qPrintable(note));
}

double MB(long long kb) {
    return static_cast<double>(kb) / 1024.0;
}

// Ctrl+C with every row highlighted: the time until the window takes events again, and then the
// time a program pasting it waits for each of the two forms, with the memory they take.
void CopyAllRows(TWindow& window) {
    StringGrid& grid = *window.StringGrid1;
    grid.setFocus();
    grid.SetRow(1);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ShiftModifier);
    QGuiApplication::clipboard()->clear();
    QCoreApplication::processEvents();
    const long long rssBefore = RssKb();
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    const double copyMs = Ms(clock);
    const long long rssCopied = RssKb();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    clock.restart();
    const qsizetype textChars = copied ? copied->text().size() : 0;
    const double textMs = Ms(clock);
    clock.restart();
    const qsizetype htmlChars = copied ? copied->html().size() : 0;
    const double htmlMs = Ms(clock);
    std::printf("  Ctrl+C of %d rows: %.1f ms to the event loop, RSS +%.1f MB while held; read as "
                "text %.1f ms (%.1f M chars), as HTML %.1f ms (%.1f M chars); peak RSS %.1f MB\n",
                grid.HighlightLast() - grid.HighlightFirst() + 1, copyMs, MB(rssCopied - rssBefore),
                textMs, static_cast<double>(textChars) / 1e6, htmlMs,
                static_cast<double>(htmlChars) / 1e6, MB(PeakRssKb()));
    QGuiApplication::clipboard()->clear();
}

// The Delete command on the first ticket, to the repainted table.
double DeleteFirstMs(TWindow& window) {
    window.SelectedRow = 1;
    QElapsedTimer clock;
    clock.start();
    window.MenuEditDeleteClick();
    window.StringGrid1->viewport()->repaint();
    return Ms(clock);
}

// The file opened in the main window; the time to the repainted table.
double OpenInWindow(TWindow& window, const QString& path) {
    window.OpenDialog1.FileName = path;
    AcceptFileDialogSoon();
    QElapsedTimer clock;
    clock.start();
    window.MenuFileOpenClick();
    window.StringGrid1->viewport()->repaint();
    QCoreApplication::processEvents();
    return Ms(clock);
}

// Where an Open goes, in milliseconds from the command: the dialog shown, accepted and hidden,
// the list cleared, the load with the table told of its rows, the repaint.
void OpenSteps(TWindow& window, const QString& path) {
    QElapsedTimer clock;
    std::vector<std::pair<const char*, double>> marks;
    const auto mark = [&](const char* name) { marks.emplace_back(name, Ms(clock)); };
    class DialogWatch : public QObject {
    public:
        explicit DialogWatch(std::function<void(const char*)> note)
            : QObject(qApp)
            , mark(std::move(note)) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (qobject_cast<QFileDialog*>(watched) && event->type() == QEvent::Show)
                mark("dialog shown");
            if (qobject_cast<QFileDialog*>(watched) && event->type() == QEvent::Hide)
                mark("dialog hidden");
            return false;
        }
        std::function<void(const char*)> mark;
    };
    auto* watch = new DialogWatch(mark);
    qApp->installEventFilter(watch);
    QAbstractItemModel* model = window.StringGrid1->model();
    int resets = 0;
    const auto about = QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset,
                                        [&] { mark(resets == 0 ? "clear from" : "load from"); });
    const auto done = QObject::connect(model, &QAbstractItemModel::modelReset, [&] {
        mark(resets == 0 ? "cleared" : "loaded, rows told");
        ++resets;
    });
    window.OpenDialog1.FileName = path;
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &mark] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            mark("accept");
            static_cast<QDialog*>(dialog)->accept();
            timer->deleteLater();
        }
    });
    timer->start(1);
    clock.start();
    window.MenuFileOpenClick();
    mark("command done");
    window.StringGrid1->viewport()->repaint();
    mark("repainted");
    QCoreApplication::processEvents();
    mark("events");
    QObject::disconnect(about);
    QObject::disconnect(done);
    qApp->removeEventFilter(watch);
    double last = 0;
    std::printf("--\n");
    for (const auto& [name, ms] : marks) {
        std::printf("%s %.1f (+%.1f)\n", name, ms, ms - last);
        last = ms;
    }
}

// The open dialog alone, `runs` times, from the command to its return (accepted as soon as it is
// up): quick to repeat under perf.
// The open dialog shown in `folder` until its list holds every entry of the folder, then
// accepted: the time the list takes to fill (its file types are found on the window's thread).
double DialogListedMs(TWindow& window, const QString& folder) {
    const auto entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    window.OpenDialog1.FileName = QDir(folder).filePath(QStringLiteral("no such file"));
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, folder, entries] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        const QAbstractItemModel* list = dialog ? dialog->proxyModel() : nullptr;
        if (!list)
            return;
        const auto* files = qobject_cast<const QFileSystemModel*>(
            static_cast<const QAbstractProxyModel*>(list)->sourceModel());
        if (!files || files->rowCount(files->index(folder)) < entries)
            return;
        dialog->reject();
        timer->deleteLater();
    });
    timer->start(1);
    QElapsedTimer clock;
    clock.start();
    (void)window.OpenDialog1.Execute(&window);
    return Ms(clock);
}

void DialogOnly(TWindow& window, const QString& path, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        window.OpenDialog1.FileName = path;
        AcceptFileDialogSoon();
        QElapsedTimer clock;
        clock.start();
        (void)window.OpenDialog1.Execute(&window);
        times.push_back(Ms(clock));
        // As a user would, some time after the last.
        QTest::qWait(300);
    }
    std::printf("open dialog up and accepted: %.1f ms (%s), first %.1f ms, median of %d\n",
                Median(times), Range(times).c_str(), times.front(), runs);
}

// Runs `work` with the program's windows made and the main window shown, the list empty.
template <class Work> int InMainWindow(int argc, char** argv, Work work) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    TTicket::Clear();
    Application app(argc, argv);
    ProgramWindows windows;
    windows.Create();
    // What the program does behind its first paint, done before the first command: a user sees
    // the window before giving one. No longer a wait than that: after a pause this machine is
    // slow to hand out fresh memory, which would slow the load down.
    bool readAhead = false;
    RunAfterFirstPaint(*windows.Main, [&readAhead] {
        FileDialog::ReadAhead();
        readAhead = true;
    });
    windows.Main->show();
    Shown(*windows.Main);
    while (!readAhead)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    work(windows);
    TTicket::Modified = false;
    return 0;
}

// Only the Delete of the first ticket, `runs` times, after the open: quick to repeat, and to run
// under perf or callgrind.
void DeleteOnly(TWindow& window, const QString& path, int runs) {
    OpenInWindow(window, path);
    std::vector<double> deletes;
    for (int i = 0; i < runs; ++i)
        deletes.push_back(DeleteFirstMs(window));
    const auto [low, high] = std::minmax_element(deletes.begin(), deletes.end());
    std::printf("delete the first of %d rows, Qt %s (%s): %.1f ms (%.1f-%.1f), median of %d\n",
                window.StringGrid1->RowCount() - 2 + runs, qVersion(),
                qPrintable(QGuiApplication::platformName()), Median(deletes), *low, *high, runs);
}

void Open(ProgramWindows& windows, const QString& path) {
    TWindow& window = *windows.Main;
    const long long rssBefore = PeakRssKb();
    const double openMs = OpenInWindow(window, path);
    const int rows = window.StringGrid1->RowCount();
    const long long rssOpen = PeakRssKb();
    // The first line is the parent's.
    std::printf("%.1f\n", openMs);
    std::printf("  open and show: %.1f ms, %d rows; peak RSS %.1f MB (%.1f MB before the open, "
                "%.1f MB after it)\n",
                openMs, rows, static_cast<double>(rssOpen) / 1024.0,
                static_cast<double>(rssBefore) / 1024.0, static_cast<double>(RssKb()) / 1024.0);

    const std::string moscow = "\xcc\xee\xf1\xea\xe2\xe0";
    std::vector<double> scans;
    int scanned = 0;
    for (int i = 0; i < 5; ++i)
        scans.push_back(ScanMs(moscow, scanned));
    const double scanMs = Median(scans);
    PrintFigures("scan of the list", scans, scanMs, QStringLiteral(", %1 matches").arg(scanned));

    // Each command five times, from the editor's Save (or the command) to the repainted table.
    std::vector<double> adds;
    std::vector<double> edits;
    std::vector<double> deletes;
    for (int i = 0; i < 5; ++i)
        adds.push_back(EditorCommand(window, QStringLiteral("Омск%1").arg(i),
                                     [&] { window.MenuEditAddClick(); }));
    for (int i = 0; i < 5; ++i) {
        window.SelectedRow = 2 + i;
        edits.push_back(EditorCommand(window, QStringLiteral("Тверь%1").arg(i),
                                      [&] { window.MenuEditChangeClick(); }));
    }
    for (int i = 0; i < 5; ++i)
        deletes.push_back(DeleteFirstMs(window));
    PrintFigures("add", adds, scanMs);
    PrintFigures("edit", edits, scanMs);
    PrintFigures("delete the first", deletes, scanMs);

    // Find: none from Нигде, a fifth of the tickets from Москва, a fifth in the class Эконом, and
    // the departure one ticket's row shows.
    TSearchDialog& search = *windows.Search;
    window.MenuSearchClick();
    Shown(search);
    const QString date = window.StringGrid1->Cells(1, 5000 % (rows - 1) + 1);
    const std::array<std::tuple<const char*, int, QString>, 4> finds{{
        {"find, no match", 2, QStringLiteral("Нигде")},
        {"find, many matches", 2, QStringLiteral("Москва")},
        {"find, a class", 5, QStringLiteral("Эконом")},
        {"find, a date", 1, date},
    }};
    for (const auto& [what, field, value] : finds) {
        std::vector<double> times;
        int found = 0;
        for (int i = 0; i < 5; ++i)
            times.push_back(FindMs(search, field, value, found));
        PrintFigures(what, times, scanMs,
                     QStringLiteral(", %1 found, RSS %2 MB")
                         .arg(found)
                         .arg(static_cast<double>(RssKb()) / 1024.0, 0, 'f', 1));
    }
    std::printf("  peak RSS after the Finds %.1f MB\n", static_cast<double>(PeakRssKb()) / 1024.0);
    CopyAllRows(window);
}

void WriteTickets(const QString& path, int count) {
    // Windows-1251 names of a few cities, as the editor would store them.
    const std::vector<std::string> cities{
        "\xcc\xee\xf1\xea\xe2\xe0", "\xc4\xf3\xe1\xe0\xe9", "\xd1\xee\xf7\xe8",
        "\xca\xe0\xe7\xe0\xed\xfc", "\xd1\xe0\xed\xea\xf2-\xcf\xe5\xf2\xe5\xf0\xe1\xf3\xf0\xe3"};
    TTicket::Clear();
    const double start = EncodeDateTime({2024, 1, 1, 0, 0, 0, 0});
    for (int i = 0; i < count; ++i) {
        const double departure = start + i / 97.0 + (i % 7) / 86400.0;
        TTicket::Add(new TTicket(departure, cities[i % cities.size()],
                                 cities[(i / 5 + 1) % cities.size()] + std::to_string(i % 1000),
                                 i % 1'000'000 + 1, i % 20, i % 5));
    }
    TTextFile file;
    file.Assign(QFile::encodeName(path).toStdString());
    TTicket::SaveToFile(file);
    TTicket::Clear();
}

// Offscreen unless BENCH_PLATFORM names another platform (xcb under bench/ui/startup_under_x.sh).
QString RunProgram(const QString& program, const QStringList& arguments) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       qEnvironmentVariable("BENCH_PLATFORM", QStringLiteral("offscreen")));
    environment.insert(QStringLiteral("BENCH_T0_NS"), QString::number(MonotonicNs()));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, arguments);
    child.waitForFinished(120'000);
    return QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
}

QString RunChild(const QStringList& arguments) {
    return RunProgram(QCoreApplication::applicationFilePath(), arguments);
}

// Where start-up goes, step by step in one process (milliseconds each): the application object,
// the windows' font, the windows, their first show to the main window's first paint, and then
// the program icon, which the program sets behind that paint.
int StartupSteps(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    std::vector<std::pair<const char*, double>> steps;
    const auto step = [&](const char* name) {
        steps.emplace_back(name, static_cast<double>(clock.nsecsElapsed()) / 1e6);
        clock.restart();
    };
    TTicket::Clear();
    Application app(argc, argv);
    step("application");
    (void)FormFont();
    step("font");
    StartWindows windows;
    step("windows");
    const AfterFirstPaint report(windows.Main, [&] {
        step("shown");
        SetProgramIcon();
        step("icon-after-paint");
        for (const auto& [name, ms] : steps)
            std::printf("%s %.2f ", name, ms);
        std::printf("\n");
    });
    windows.Main.show();
    windows.Main.activateWindow();
    return QApplication::exec();
}

// Start-up alone, side by side in one run: the program (as main.cpp starts it) and the floor
// program beside this one (startup_floor: a minimal window with a line of text), alternately.
int StartupOnly(int argc, char** argv, int runs) {
    QCoreApplication app(argc, argv);
    const QString floorProgram =
        QCoreApplication::applicationDirPath() + QStringLiteral("/startup_floor");
    std::vector<double> floor;
    std::vector<double> program;
    for (int i = 0; i < runs; ++i) {
        floor.push_back(RunProgram(floorProgram, {}).toDouble());
        program.push_back(RunChild({QStringLiteral("--startup")}).toDouble());
    }
    const double floorMs = Median(floor);
    const double programMs = Median(program);
    std::printf("start-up until painted on %s (median of %d): program %.1f ms (%s), minimal window "
                "with a line of text %.1f ms (%s): %.2f x\n",
                qPrintable(qEnvironmentVariable("BENCH_PLATFORM", QStringLiteral("offscreen"))),
                runs, programMs, Range(program).c_str(), floorMs, Range(floor).c_str(),
                programMs / floorMs);
    return 0;
}

int Parent(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int tickets = argc > 1 ? std::atoi(argv[1]) : 1'000'000;

    std::vector<double> blank;
    std::vector<double> text;
    std::vector<double> formFont;
    std::vector<double> setUp;
    std::vector<double> program;
    for (int i = 0; i < 11; ++i) {
        blank.push_back(RunChild({QStringLiteral("--minimal")}).toDouble());
        text.push_back(RunChild({QStringLiteral("--minimal-text")}).toDouble());
        formFont.push_back(RunChild({QStringLiteral("--minimal-form-font")}).toDouble());
        setUp.push_back(RunChild({QStringLiteral("--minimal-program-setup")}).toDouble());
        program.push_back(RunChild({QStringLiteral("--startup")}).toDouble());
    }
    const double blankMs = Median(blank);
    const double textMs = Median(text);
    const double formFontMs = Median(formFont);
    const double setUpMs = Median(setUp);
    const double programMs = Median(program);
    std::printf("start-up until painted (median of 11): program %.1f ms; minimal Qt window %.1f ms "
                "blank (%.2f x), %.1f ms with a line of text (%.2f x), %.1f ms with that line in "
                "the windows' font (%.2f x)\n",
                programMs, blankMs, programMs / blankMs, textMs, programMs / textMs, formFontMs,
                programMs / formFontMs);
    std::printf("  that window after the program's application object: %.1f ms (%.2f x)\n", setUpMs,
                programMs / setUpMs);
    // The machine may be shared: the spread tells how far to trust the medians.
    std::printf("  ranges: program %s, blank %s, text %s, windows' font %s, with the application "
                "object %s ms\n",
                Range(program).c_str(), Range(blank).c_str(), Range(text).c_str(),
                Range(formFont).c_str(), Range(setUp).c_str());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tickets.txt"));
    WriteTickets(path, tickets);
    std::printf("ticket file: %d tickets, %.1f MB\n", tickets,
                static_cast<double>(QFile(path).size()) / 1e6);
    std::vector<double> loads;
    std::vector<double> loadPeaks;
    for (int i = 0; i < 3; ++i) {
        const QStringList load = RunChild({QStringLiteral("--load"), path}).split(u' ');
        if (load.size() != 2) {
            std::printf("load run failed\n");
            return 1;
        }
        loads.push_back(load[0].toDouble());
        loadPeaks.push_back(load[1].toDouble() / 1024.0);
    }
    std::printf("store's own load: %.1f ms (%s), peak RSS %.1f MB\n", Median(loads),
                Range(loads).c_str(), Median(loadPeaks));
    std::vector<double> opens;
    for (int i = 0; i < 3; ++i) {
        const QString report = RunChild({QStringLiteral("--open"), path});
        const qsizetype lineEnd = report.indexOf(u'\n');
        if (lineEnd < 0) {
            std::printf("open run failed\n");
            return 1;
        }
        opens.push_back(report.left(lineEnd).toDouble());
        std::printf("run %d:\n%s\n", i + 1, qPrintable(report.mid(lineEnd + 1)));
    }
    std::printf("open over the store's load: %.2f x (medians)\n", Median(opens) / Median(loads));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--minimal")
        return Minimal(argc, argv, MinimalKind::Blank);
    if (mode == "--minimal-text")
        return Minimal(argc, argv, MinimalKind::Text);
    if (mode == "--minimal-form-font")
        return Minimal(argc, argv, MinimalKind::FormFontText);
    if (mode == "--minimal-program-setup")
        return Minimal(argc, argv, MinimalKind::ProgramSetUp);
    if (mode == "--startup")
        return Startup(argc, argv);
    if (mode == "--startup-steps")
        return StartupSteps(argc, argv);
    if (mode == "--startup-only")
        return StartupOnly(argc, argv, argc > 2 ? std::atoi(argv[2]) : 31);
    if (mode == "--write" && argc > 3) {
        QCoreApplication app(argc, argv);
        WriteTickets(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
        return 0;
    }
    if (mode == "--load" && argc > 2)
        return Load(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (mode == "--delete" && argc > 2)
        return InMainWindow(argc, argv, [&](ProgramWindows& windows) {
            DeleteOnly(*windows.Main, QString::fromLocal8Bit(argv[2]),
                       argc > 3 ? std::atoi(argv[3]) : 11);
        });
    if (mode == "--open-only" && argc > 2)
        return InMainWindow(argc, argv, [&](ProgramWindows& windows) {
            std::printf("%.1f\n", OpenInWindow(*windows.Main, QString::fromLocal8Bit(argv[2])));
        });
    if (mode == "--dialog" && argc > 2)
        return InMainWindow(argc, argv, [&](ProgramWindows& windows) {
            DialogOnly(*windows.Main, QString::fromLocal8Bit(argv[2]),
                       argc > 3 ? std::atoi(argv[3]) : 11);
        });
    if (mode == "--dialog-listed" && argc > 2)
        return InMainWindow(argc, argv, [&](ProgramWindows& windows) {
            std::vector<double> times;
            for (int i = 0, runs = argc > 3 ? std::atoi(argv[3]) : 5; i < runs; ++i) {
                times.push_back(DialogListedMs(*windows.Main, QString::fromLocal8Bit(argv[2])));
                QTest::qWait(300);
            }
            std::printf("open dialog with its list filled: %.1f ms (%s), first %.1f ms, median "
                        "of %zu\n",
                        Median(times), Range(times).c_str(), times.front(), times.size());
        });
    if (mode == "--open-steps" && argc > 2)
        return InMainWindow(argc, argv, [&](ProgramWindows& windows) {
            for (int i = 0, times = argc > 3 ? std::atoi(argv[3]) : 1; i < times; ++i)
                OpenSteps(*windows.Main, QString::fromLocal8Bit(argv[2]));
        });
    if (mode == "--open" && argc > 2)
        return InMainWindow(argc, argv, [&](ProgramWindows& windows) {
            Open(windows, QString::fromLocal8Bit(argv[2]));
        });
    return Parent(argc, argv);
}
