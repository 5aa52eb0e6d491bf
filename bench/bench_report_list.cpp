// The report list with 25k to 100k rows of four columns: sorting by a text, a real and an
// integer column, selecting all, painting a page and hit-testing. Sort results are checked
// before they are timed. The baseline sorts the same texts as a plain vector with
// std::stable_sort and the same comparison, without a list around them.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "guicontrols/lists/MCtrlReport.h"
#include "platform/win/gdi/Gdi.h"

namespace {

// A report with n rows: "part 0000123" texts, real numbers, integers and a flag, in a
// shuffled order.
struct Report {
    CWnd parent;
    MCtrlReport list;
    int n;

    explicit Report(int rows) : n(rows)
    {
        parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 640, 600), nullptr, 0);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 620, 580), &parent, 1);
        list.INIT(nullptr);
        list.ADD_COLUMN(L"Name", 150, false, LVCFMT_LEFT);
        list.ADD_COLUMN(L"Size", 80, false, LVCFMT_RIGHT)->SET_TYPE(MCtrlReportColumn::REAL);
        list.ADD_COLUMN(L"Count", 80, false, LVCFMT_RIGHT)->SET_TYPE(MCtrlReportColumn::INTEGER);
        list.ADD_COLUMN(L"On", 30, true, false, -1, -1, LVCFMT_LEFT)->SET_TYPE(MCtrlReportColumn::CHECK);
        std::mt19937 random(7);
        std::vector<int> order(static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i)
            order[size_t(i)] = i;
        std::shuffle(order.begin(), order.end(), random);
        wchar_t text[64];
        for (int i : order) {
            MCtrlReportRow* row = list.ADD_ROW(nullptr, true);
            std::swprintf(text, 64, L"Part %07d", i);
            row->ADD_CELL(text, false);
            std::swprintf(text, 64, L"%.3f", double((i * 7919) % rows) / 7.0);
            row->ADD_CELL(text, false);
            std::swprintf(text, 64, L"%d", (i * 104729) % rows - rows / 2);
            row->ADD_CELL(text, false);
            row->ADD_CELL(i % 2 == 0);
        }
    }
    ~Report()
    {
        list.DestroyWindow();
        parent.DestroyWindow();
    }
    // Rows in a new random order (not timed).
    void Shuffle(std::mt19937& random)
    {
        for (int i = n - 1; i > 0; --i)
            list.SwapRows(i, int(random() % unsigned(i + 1)));
    }
    bool Sorted(int column) const
    {
        const unsigned long kind = list.GetColumn(column)->GET_TYPE();
        for (int i = 1; i < n; ++i)
            if (MCtrlReportCell::CompareRowCells(list.GET_ROW(i - 1), list.GET_ROW(i), column, kind) > 0)
                return false;
        return true;
    }
};

void SortColumn(benchmark::State& state, int column)
{
    Report report(int(state.range(0)));
    std::mt19937 random(11);
    report.list.SORT(column, true);
    if (!report.Sorted(column)) {
        state.SkipWithError("not sorted");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        report.Shuffle(random);
        state.ResumeTiming();
        report.list.SORT(column, true);
    }
    state.SetComplexityN(state.range(0));
}

void BM_SortText(benchmark::State& state)
{
    SortColumn(state, 0);
}
void BM_SortReal(benchmark::State& state)
{
    SortColumn(state, 1);
}
void BM_SortInteger(benchmark::State& state)
{
    SortColumn(state, 2);
}
BENCHMARK(BM_SortText)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SortReal)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SortInteger)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

// The baseline: the same cells in a vector, sorted by the same comparison.
void BM_SortTextBaseline(benchmark::State& state)
{
    Report report(int(state.range(0)));
    std::vector<const MCtrlReportRow*> rows;
    for (int i = 0; i < report.n; ++i)
        rows.push_back(report.list.GET_ROW(i));
    std::mt19937 random(11);
    for (auto _ : state) {
        state.PauseTiming();
        std::shuffle(rows.begin(), rows.end(), random);
        state.ResumeTiming();
        std::stable_sort(rows.begin(), rows.end(), [](const MCtrlReportRow* a, const MCtrlReportRow* b) {
            return MCtrlReportCell::CompareRowCells(a, b, 0, 0) < 0;
        });
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortTextBaseline)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

void BM_SelectAll(benchmark::State& state)
{
    Report report(int(state.range(0)));
    for (auto _ : state) {
        report.list.SelectAll();
        report.list.DeselectAll();
    }
    if (report.list.GetSelectedCount() != 0)
        state.SkipWithError("selection left");
}
BENCHMARK(BM_SelectAll)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One page of rows drawn into a memory context, from the middle of the list.
void BM_PaintPage(benchmark::State& state)
{
    Report report(int(state.range(0)));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 640, 20);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const int first = report.n / 2;
    for (auto _ : state)
        for (int i = first; i < first + 30; ++i) {
            DRAWITEMSTRUCT dis{};
            dis.itemID = UINT(i);
            dis.hDC = dc;
            dis.rcItem = RECT{0, 0, 340, 20};
            report.list.DrawItem(&dis);
        }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
BENCHMARK(BM_PaintPage)->Arg(25000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state)
{
    Report report(int(state.range(0)));
    int item = -1, column = -1;
    RECT cell{};
    if (!report.list.HitTestEx(CPoint(200, 100), item, column, cell) || column != 1) {
        state.SkipWithError("no hit");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(report.list.HitTestEx(CPoint(200, 100), item, column, cell));
}
BENCHMARK(BM_HitTest)->Arg(25000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
