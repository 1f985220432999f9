#pragma once

// The program's three windows, created over an empty ticket list as at start-up: the main window,
// the ticket editor, the search window, each bound to its program-wide pointer. From a test's
// init() and cleanup():
//
//     windows.Create();
//     windows.Main->Regional = RussianSettings();
//     QVERIFY(windows.ShowMain());
//     ...
//     windows.Destroy();

#include "store/TicketUnit.h"
#include "ui/SearchDialogUnit.h"
#include "ui/TicketDialogUnit.h"
#include "ui/WindowUnit.h"

#include <QTest>

#include <memory>

struct ProgramWindows {
    std::unique_ptr<TWindow> Main;
    std::unique_ptr<TTicketDialog> Editor;
    std::unique_ptr<TSearchDialog> Search;

    void Create() {
        TTicket::Clear();
        Main = std::make_unique<TWindow>();
        Window = Main.get();
        Editor = std::make_unique<TTicketDialog>();
        TicketDialog = Editor.get();
        Search = std::make_unique<TSearchDialog>();
        SearchDialog = Search.get();
    }

    // Shows the main window; false when it did not become the active window.
    [[nodiscard]] bool ShowMain() {
        Main->show();
        return QTest::qWaitForWindowActive(Main.get());
    }

    // In reverse order of creation; the ticket list is emptied again.
    void Destroy() {
        Search.reset();
        Editor.reset();
        Main.reset();
        TTicket::Clear();
    }
};
