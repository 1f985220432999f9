// Find in the search window over a ticket table of 10 thousand to 1 million rows, with no row
// and with every row matching, the window shown. The table shows a ticket list as the main
// window's does.
//
//   QT_QPA_PLATFORM=offscreen build/default/bench/ui/search_bench [--benchmark_filter=...]

#include "platform/CompletingComboBox.h"
#include "platform/StringGrid.h"
#include "store/TicketUnit.h"
#include "ui/SearchDialogUnit.h"
#include "ui/TicketTableModel.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

void FillTable(TicketTableModel& table, int tickets) {
    table.Clear();
    // Windows-1251 bytes of Москва and Санкт-Петербург.
    const std::string moscow = "\xcc\xee\xf1\xea\xe2\xe0";
    const std::string petersburg = "\xd1\xe0\xed\xea\xf2-\xcf\xe5\xf2\xe5\xf0\xe1\xf3\xf0\xe3";
    for (int row = 1; row <= tickets; ++row)
        TTicket::Add(new TTicket(42434.37890625, moscow, petersburg, row, 4, 4));
    table.Refresh(RegionalSettings{});
}

void Find(benchmark::State& state, const QString& value) {
    StringGrid grid;
    TicketTableModel table(RegionalSettings{});
    grid.setModel(&table);
    FillTable(table, static_cast<int>(state.range(0)));
    TSearchDialog dialog;
    dialog.SourceGrid = &grid;
    dialog.CmbField->SetItemIndex(2);
    dialog.EditValue->setText(value);
    dialog.show();
    QApplication::processEvents();
    for (auto _ : state) {
        dialog.BtnFindClick();
        QApplication::processEvents();
    }
    state.counters["results"] = dialog.StringGrid1->RowCount() - 2;
    table.Clear();
}

void BM_FindNothing(benchmark::State& state) {
    Find(state, QStringLiteral("Казань"));
}
void BM_FindEveryRow(benchmark::State& state) {
    Find(state, QStringLiteral("Москва"));
}

BENCHMARK(BM_FindNothing)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindEveryRow)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
