// Find in the search window, from the click to the repainted results, each beside its floor, the
// scan: a walk over the list comparing the searched field as Find compares it (the list's
// code-page bytes, the number, the index, the departure through the date text's match), keeping
// nothing. Each iteration times a scan and a Find one after the other, so that both see the same
// machine; the counters give the scan's median and the ratio of the medians, and how long the
// repaint of the results took after the click's handler returned (paint_ms).
//
// Realistic lists (bench/support/RealisticTickets.h: 150 cities with a skewed spread, twenty
// airlines and five classes) searched by each of the six fields, the most used value and a rare
// one; and the synthetic list of the older figures (every ticket from Москва to
// Санкт-Петербург), searched for no row and for every row. Then what an Edit, a Delete and New
// cost once a Find holds every ticket of that list, and with none held.
//
//   QT_QPA_PLATFORM=offscreen build/default/bench/ui/search_bench [--benchmark_filter=...]
//   SEARCH_BENCH_TICKETS=10000000 ... for a list of ten million (default one million)

#include "platform/CodePage.h"
#include "platform/CompletingComboBox.h"
#include "platform/RegionalSettings.h"
#include "platform/StringGrid.h"
#include "store/TicketUnit.h"
#include "support/RealisticTickets.h"
#include "ui/SearchDialogUnit.h"
#include "ui/TicketNames.h"
#include "ui/TicketTableModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

enum class Data { Realistic, Synthetic };

// The fields searched, by their places in the search window's field list (TicketColumns).
enum Field { NumberField, DateField, FromField, ToField, CompanyField, ClassField };

// The list and the table over it, made once for each kind of data and size.
struct Table {
    Data Kind = Data::Realistic;
    int Tickets = 0;
    std::unique_ptr<StringGrid> Grid;
    std::unique_ptr<TicketTableModel> Model;
    std::unique_ptr<TSearchDialog> Dialog;
};

Table& Shared() {
    static Table table;
    return table;
}

void FillRealistic(int tickets) {
    for (const RealisticTicket& t : RealisticTickets(tickets))
        TTicket::Add(new TTicket(t.Departure, t.From, t.To, t.Number, t.Company, t.Class));
}

void FillSynthetic(int tickets) {
    // Windows-1251 bytes of Москва and Санкт-Петербург.
    const std::string moscow = "\xcc\xee\xf1\xea\xe2\xe0";
    const std::string petersburg = "\xd1\xe0\xed\xea\xf2-\xcf\xe5\xf2\xe5\xf0\xe1\xf3\xf0\xe3";
    for (int row = 1; row <= tickets; ++row)
        TTicket::Add(new TTicket(42434.37890625, moscow, petersburg, row, 4, 4));
}

Table& TableOf(Data kind, int tickets) {
    Table& table = Shared();
    if (table.Model && table.Kind == kind && table.Tickets == tickets)
        return table;
    table.Dialog.reset();
    if (table.Model)
        table.Model->Clear();
    table.Model = std::make_unique<TicketTableModel>(RegionalSettings{});
    table.Grid = std::make_unique<StringGrid>();
    table.Grid->setModel(table.Model.get());
    table.Model->Clear();
    if (kind == Data::Realistic)
        FillRealistic(tickets);
    else
        FillSynthetic(tickets);
    table.Model->Refresh(RegionalSettings{});
    table.Kind = kind;
    table.Tickets = tickets;
    table.Dialog = std::make_unique<TSearchDialog>();
    table.Dialog->SourceGrid = table.Grid.get();
    table.Dialog->show();
    QApplication::processEvents();
    return table;
}

int ListSize() {
    const char* size = std::getenv("SEARCH_BENCH_TICKETS");
    return size ? std::atoi(size) : 1'000'000;
}

// A walk comparing one field, as Find compares it, counting the matches.
using Scan = std::function<int()>;

template <class Match> int Count(Match matches) {
    int found = 0;
    for (const TTicket* ticket = TTicket::First; ticket; ticket = ticket->Next)
        found += matches(*ticket) ? 1 : 0;
    return found;
}

int NameIndex(const QStringList& names, const QString& value) {
    return static_cast<int>(names.indexOf(value));
}

Scan ScanOf(const TicketTableModel& model, int field, const QString& value) {
    switch (field) {
    case NumberField: {
        const std::int32_t number = value.toInt();
        return [number] { return Count([&](const TTicket& t) { return t.Number == number; }); };
    }
    case DateField:
        return [&model, value] {
            DateTimeTextMatch date(*model.DateForm(), value);
            return Count([&](const TTicket& t) { return date.Matches(t.DepartureTime); });
        };
    case FromField:
    case ToField: {
        const std::string bytes = CodePage::ExactBytes(value).value_or(std::string());
        const auto point = field == FromField ? &TTicket::FromPoint : &TTicket::ToPoint;
        return
            [bytes, point] { return Count([&](const TTicket& t) { return t.*point == bytes; }); };
    }
    case CompanyField: {
        const int company = NameIndex(TicketNames::Companies(), value);
        return [company] {
            return Count([&](const TTicket& t) { return t.CompanyIndex == company; });
        };
    }
    default: {
        const int cabinClass = NameIndex(TicketNames::Classes(), value);
        return [cabinClass] {
            return Count([&](const TTicket& t) { return t.ClassIndex == cabinClass; });
        };
    }
    }
}

double Seconds(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The value of a ticket's cell in the middle of the list, for a field whose values never repeat.
QString CellOfMiddle(const Table& table, int field) {
    return table.Model->index(table.Tickets / 2, field).data().toString();
}

// The most used city of the realistic list and a rare one, as the user types them.
const QString TopCity = QStringLiteral("Москва");
const QString RareCity = QStringLiteral("Барселона");

void Find(benchmark::State& state, Data kind, int field, const QString& given) {
    Table& table = TableOf(kind, ListSize());
    const QString value = given.isEmpty() ? CellOfMiddle(table, field) : given;
    TSearchDialog& dialog = *table.Dialog;
    dialog.CmbField->SetItemIndex(field);
    dialog.EditValue->setText(value);
    const Scan scan = ScanOf(*table.Model, field, value);
    // The floor of the older figures for every field: the departure points compared with Москва.
    const Scan pointScan = ScanOf(*table.Model, FromField, TopCity);
    std::vector<double> scans;
    std::vector<double> pointScans;
    std::vector<double> finds;
    std::vector<double> paints;
    int scanned = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        scanned = scan();
        benchmark::DoNotOptimize(scanned);
        scans.push_back(Seconds(clock));
        clock.restart();
        benchmark::DoNotOptimize(pointScan());
        pointScans.push_back(Seconds(clock));
        clock.restart();
        dialog.BtnFindClick();
        const double clicked = Seconds(clock);
        dialog.StringGrid1->viewport()->repaint();
        finds.push_back(Seconds(clock));
        paints.push_back(finds.back() - clicked);
        state.SetIterationTime(finds.back());
    }
    const int found = dialog.StringGrid1->RowCount() - 2;
    state.counters["tickets"] = table.Tickets;
    state.counters["found"] = found;
    state.counters["scan_ms"] = Median(scans) * 1e3;
    state.counters["find_ms"] = Median(finds) * 1e3;
    state.counters["paint_ms"] = Median(paints) * 1e3;
    state.counters["x_scan"] = Median(finds) / Median(scans);
    state.counters["x_point_scan"] = Median(finds) / Median(pointScans);
    if (found != scanned)
        state.SkipWithError("Find and the scan disagree");
    dialog.BtnResetClick();
}

// What the list's changes cost once the results hold the tickets of a Find of every ticket of
// the synthetic list, each beside the same change with the results reset first (none held): an
// Edit of a found ticket (the first after the Find, which makes the holder's index of its
// tickets), a Delete of the first, and New, which copies every ticket held before the list goes.
enum class Change { Edit, Delete, New };

void ChangeAfterFind(benchmark::State& state, Change change, bool held) {
    for (auto _ : state) {
        Table& table = TableOf(Data::Synthetic, ListSize());
        TSearchDialog& dialog = *table.Dialog;
        dialog.CmbField->SetItemIndex(FromField);
        dialog.EditValue->setText(TopCity);
        dialog.BtnFindClick();
        if (!held)
            dialog.BtnResetClick();
        QElapsedTimer clock;
        clock.start();
        switch (change) {
        case Change::Edit: {
            TTicket& ticket = *TTicket::GetAt(table.Tickets / 2);
            ticket.SetFields(ticket.DepartureTime, "elsewhere", ticket.ToPoint, ticket.Number,
                             ticket.CompanyIndex, ticket.ClassIndex);
            table.Model->TicketChanged(table.Tickets / 2);
            break;
        }
        case Change::Delete:
            table.Model->DeleteAt(1);
            break;
        case Change::New:
            table.Model->Clear();
            break;
        }
        state.SetIterationTime(Seconds(clock));
        // The next iteration's list as this one's was.
        if (change == Change::New)
            table.Tickets = 0;
        else if (change == Change::Delete)
            table.Model->Add(
                std::make_unique<TTicket>(42434.37890625, "\xcc\xee\xf1\xea\xe2\xe0", "", 0, 4, 4));
        dialog.BtnResetClick();
    }
    state.counters["held"] = held ? ListSize() : 0;
}

void RegisterChange(const char* name, Change change, bool held) {
    benchmark::RegisterBenchmark(
        name, [=](benchmark::State& state) { ChangeAfterFind(state, change, held); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(change == Change::New ? 5 : 20);
}

void Register(const char* name, Data kind, int field, const QString& value) {
    benchmark::RegisterBenchmark(name,
                                 [=](benchmark::State& state) { Find(state, kind, field, value); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
}

void RegisterAll() {
    const QStringList& companies = TicketNames::Companies();
    const QStringList& classes = TicketNames::Classes();
    // An empty value stands for the middle ticket's own cell: one match.
    Register("Realistic/Number/one", Data::Realistic, NumberField, {});
    Register("Realistic/Number/none", Data::Realistic, NumberField, QStringLiteral("0"));
    Register("Realistic/Date/one", Data::Realistic, DateField, {});
    Register("Realistic/From/many", Data::Realistic, FromField, TopCity);
    Register("Realistic/From/few", Data::Realistic, FromField, RareCity);
    Register("Realistic/To/many", Data::Realistic, ToField, TopCity);
    Register("Realistic/To/few", Data::Realistic, ToField, RareCity);
    Register("Realistic/Company/many", Data::Realistic, CompanyField, companies.first());
    Register("Realistic/Company/few", Data::Realistic, CompanyField, companies.last());
    Register("Realistic/Class/many", Data::Realistic, ClassField, classes.first());
    Register("Realistic/Class/few", Data::Realistic, ClassField, classes.last());
    Register("Synthetic/From/none", Data::Synthetic, FromField, QStringLiteral("Казань"));
    Register("Synthetic/From/every", Data::Synthetic, FromField, TopCity);
    RegisterChange("Held/Edit/none", Change::Edit, false);
    RegisterChange("Held/Edit/every", Change::Edit, true);
    RegisterChange("Held/Delete/none", Change::Delete, false);
    RegisterChange("Held/Delete/every", Change::Delete, true);
    RegisterChange("Held/New/none", Change::New, false);
    RegisterChange("Held/New/every", Change::New, true);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Shared().Dialog.reset();
    if (Shared().Model)
        Shared().Model->Clear();
    return 0;
}
