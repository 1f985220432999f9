// Find in the search window over a ticket table of 10 thousand to 1 million rows, with no row
// and with every row matching, the window shown.
//
//   QT_QPA_PLATFORM=offscreen build/default/bench/ui/search_bench [--benchmark_filter=...]

#include "platform/CompletingComboBox.h"
#include "platform/StringGrid.h"
#include "ui/SearchDialogUnit.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

void FillTable(StringGrid& grid, int tickets) {
    grid.SetColCount(6);
    grid.BeginUpdate();
    grid.SetRowCount(tickets + 2);
    for (int row = 1; row <= tickets; ++row) {
        grid.SetCells(0, row, QString::number(row));
        grid.SetCells(1, row, QStringLiteral("05.03.2016 9:05:37"));
        grid.SetCells(2, row, QStringLiteral("Москва"));
        grid.SetCells(3, row, QStringLiteral("Санкт-Петербург"));
        grid.SetCells(4, row, QStringLiteral("Япония Эйрлайнз ( JAL )"));
        grid.SetCells(5, row, QStringLiteral("Эконом"));
    }
    grid.EndUpdate();
}

void Find(benchmark::State& state, const QString& value) {
    StringGrid table;
    FillTable(table, static_cast<int>(state.range(0)));
    TSearchDialog dialog;
    dialog.SourceGrid = &table;
    dialog.CmbField->SetItemIndex(2);
    dialog.EditValue->setText(value);
    dialog.show();
    QApplication::processEvents();
    for (auto _ : state) {
        dialog.BtnFindClick();
        QApplication::processEvents();
    }
    state.counters["results"] = dialog.StringGrid1->RowCount() - 2;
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
