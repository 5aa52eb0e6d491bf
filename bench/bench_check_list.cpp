// The check list with 10k and 100k rows its owner supplies (LVS_OWNERDATA): setting the row
// count costs nothing per row, a painted page asks only the rows it shows, and a check click
// over every selected row is linear in the rows with one redraw of the control. Each run
// checks its result before it is timed.
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "guicontrols/lists/CChkListCtrl.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

// The rows live in a vector of check states, and the list control reads and writes them through
// two cell callbacks that also count the requests. A fixture opens a real parent window and list,
// fills the vector and then announces the row count. The benchmarks drive that list with messages,
// forced repaints and simulated clicks, and judge the result by the counters and the states.
constexpr UINT kName = 1, kOn = 2;

class Rows : public CChkListCtrl {
public:
    std::vector<int> states;
    int rowsAsked = 0;
    int updates = 0;

    void GetCellData(int item, UINT id, SCellData& data) const override
    {
        // The callback is const, so the cast is needed to count. It counts cells, not rows: a row
        // with both columns painted adds 2.
        ++const_cast<Rows*>(this)->rowsAsked;
        if (id == kOn) {
            data.kind = 1;
            data.state = states[size_t(item)];
        } else {
            data.kind = 0;
            data.text = L"part";
        }
    }
    int SetCellData(int item, UINT id, SCellData& data) override
    {
        if (id != kOn)
            return 0;
        states[size_t(item)] = data.state;
        return 1;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Counts single-row redraw messages, which a click over the whole selection must not send;
        // the message still goes on to the base class.
        if (message == LVM_UPDATE)
            ++updates;
        return CChkListCtrl::WindowProc(message, wParam, lParam);
    }
};

struct Fixture {
    CWnd parent;
    Rows list;
    explicit Fixture(int rows)
    {
        parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 400, 600), nullptr, 0);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_OWNERDATA, CRect(0, 0, 380, 580), &parent, 10);
        list.Init(0);
        list.AddColumn(kName, L"Name", 200);
        list.AddColumn(kOn, L"On", 40, 2);
        // The states must be there before the count is set, since GetCellData indexes them without
        // a range check.
        list.states.assign(size_t(rows), 0);
        list.SetItemCount(rows);
    }
    ~Fixture()
    {
        list.DestroyWindow();
        parent.DestroyWindow();
    }
    void Click()
    {
        RECT cell{};
        list.GetSubItemRect(0, 1, LVIR_BOUNDS, cell);
        // The column is 40 wide, so 20 from its left edge is the middle of the check cell.
        const int x = cell.left + 20, y = (cell.top + cell.bottom) / 2;
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
};

void BM_SetRowCount(benchmark::State& state)
{
    const int rows = int(state.range(0));
    Fixture f(rows);
    if (f.list.GetItemCount() != rows) {
        state.SkipWithError("the count is not the rows");
        return;
    }
    for (auto _ : state) {
        // Going through 0 makes both calls real changes of the count.
        f.list.SetItemCount(0);
        f.list.SetItemCount(rows);
        benchmark::DoNotOptimize(f.list.GetItemCount());
    }
}
BENCHMARK(BM_SetRowCount)->Arg(10000)->Arg(100000);

void BM_PaintPage(benchmark::State& state)
{
    const int rows = int(state.range(0));
    Fixture f(rows);
    const int perPage = f.list.GetCountPerPage();
    // Drops requests made while the window was being created, so the check sees one paint.
    f.list.rowsAsked = 0;
    f.list.Invalidate();
    f.list.UpdateWindow();
    // Two columns a row; one partly shown row beyond the page.
    if (f.list.rowsAsked == 0 || f.list.rowsAsked > 2 * (perPage + 1)) {
        state.SkipWithError("a page asks rows it does not show");
        return;
    }
    for (auto _ : state) {
        f.list.Invalidate();
        f.list.UpdateWindow();
    }
    // The paint made for the check is in the total too, hence one more than the iterations.
    state.counters["rows asked a page"] = double(f.list.rowsAsked) / double(state.iterations() + 1);
}
BENCHMARK(BM_PaintPage)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_CheckClickOverSelection(benchmark::State& state)
{
    const int rows = int(state.range(0));
    Fixture f(rows);
    // Item -1 addresses all rows in a single message.
    f.list.CListCtrl::SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    f.Click();
    int checked = 0;
    for (int s : f.list.states)
        checked += s;
    if (checked != rows || f.list.updates != 0) {
        state.SkipWithError("the click did not check every selected row at one redraw");
        return;
    }
    for (auto _ : state)
        f.Click();
    state.SetItemsProcessed(int64_t(state.iterations()) * rows);
}
BENCHMARK(BM_CheckClickOverSelection)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
