// The repair pages' shell list over a 2M-triangle mesh of 10k and 50k shells: refreshing the
// rows, selecting all, inverting and sorting should each cost one pass of the shell mask and
// O(S log S) over the rows, so the time per shell stays flat as the shells grow five-fold.
// Each run checks its result before it is timed.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/fix/ShellListControl.h"
#include "ui/shells/ShellListColumns.h"

namespace {

constexpr int32_t kTriangles = 2000000;

// Shells of five sizes in turn (their mean the even share, so the mesh keeps its size): each
// a strip of triangles along x, the strips apart in y and z. Rows in shell order are then
// out of size order, and sorting them has work to do.
MStlBase* StripShells(int32_t shells)
{
    auto* mesh = new MStlBase();
    const int32_t share = kTriangles / shells;
    for (int32_t s = 0; s < shells; ++s) {
        const int32_t y = (s % 1000) * 40000, z = (s / 1000) * 40000;
        const int32_t size = share + (s % 5 - 2) * (share / 5);
        for (int32_t t = 0; t < size; ++t) {
            const int32_t x = (t / 2) * 10000;
            const int32_t a[3] = {x, y, z}, b[3] = {x + 10000, y, z}, c[3] = {x, y + 10000, z},
                          d[3] = {x + 10000, y + 10000, z};
            if (t % 2 == 0)
                mesh->AddTriangle(a, b, c);
            else
                mesh->AddTriangle(b, d, c);
        }
    }
    return mesh;
}

// One program, one scene: every list's part lives in its active data set.
struct Scene {
    CWinApp app{L"bench_shell_list"};
    CorvanCore::Application application;
    CWnd parent;
    Scene() { parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 400, 600), nullptr, 0); }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

struct Fixture {
    Corvan::Fix::ShellListControl list;

    explicit Fixture(int32_t shells)
    {
        // The data set owns the part.
        auto* p = new CorvanCore::Part(StripShells(shells));
        CorvanCore::Database* db = TheScene().application.GetDatabase();
        db->MoveItemToDataSet(db->GetActiveDataSet(), p, false);
        list.CreateShellList(&TheScene().parent, [p] { return p; });
        list.MoveWindow(0, 0, 380, 580);
        list.RefreshShells();
        if (list.GetItemCount() != shells) {
            std::fprintf(stderr, "%d rows for %d shells\n", list.GetItemCount(), shells);
            std::abort();
        }
    }
};

Fixture& FixtureOf(int32_t shells)
{
    static std::map<int32_t, std::unique_ptr<Fixture>> made;
    auto& f = made[shells];
    if (!f)
        f = std::make_unique<Fixture>(shells);
    return *f;
}

int SelectedRows(Corvan::Fix::ShellListControl& list)
{
    return int(list.GetSelectedCount());
}

// The rows in triangle-count order, one way or the other, and more than one count among them.
bool SortedByTriangles(const Corvan::Fix::ShellListControl& list)
{
    const std::vector<MMShell*>& rows = list.Rows();
    bool up = true, down = true;
    for (size_t i = 1; i < rows.size(); ++i) {
        up = up && rows[i - 1]->GetCount() <= rows[i]->GetCount();
        down = down && rows[i - 1]->GetCount() >= rows[i]->GetCount();
    }
    return (up || down) && !rows.empty() && rows.front()->GetCount() != rows.back()->GetCount();
}

void Report(benchmark::State& state, int32_t shells)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * shells);
    state.counters["shells"] = double(shells);
}

void BM_Refresh(benchmark::State& state)
{
    const auto shells = int32_t(state.range(0));
    Fixture& f = FixtureOf(shells);
    for (auto _ : state)
        f.list.RefreshShells();
    if (f.list.GetItemCount() != shells)
        state.SkipWithError("rows lost");
    Report(state, shells);
}

void BM_SelectAll(benchmark::State& state)
{
    const auto shells = int32_t(state.range(0));
    Fixture& f = FixtureOf(shells);
    f.list.SelectAllShells();
    if (SelectedRows(f.list) != shells)
        state.SkipWithError("not every row selected");
    for (auto _ : state)
        f.list.SelectAllShells();
    Report(state, shells);
}

void BM_Invert(benchmark::State& state)
{
    const auto shells = int32_t(state.range(0));
    Fixture& f = FixtureOf(shells);
    f.list.SelectAllShells();
    f.list.InvertShellSelection();
    if (SelectedRows(f.list) != 0)
        state.SkipWithError("inverting all left rows selected");
    for (auto _ : state)
        f.list.InvertShellSelection();
    Report(state, shells);
}

void BM_Sort(benchmark::State& state)
{
    const auto shells = int32_t(state.range(0));
    Fixture& f = FixtureOf(shells);
    // Each click flips the triangle column's direction: a full sort every time.
    const int column = 3;
    for (auto _ : state)
        f.list.ClickColumn(column);
    if (f.list.GetItemCount() != shells)
        state.SkipWithError("rows lost");
    else if (!SortedByTriangles(f.list))
        state.SkipWithError("rows not in triangle order");
    Report(state, shells);
}

} // namespace

BENCHMARK(BM_Refresh)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAll)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Invert)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
