// The part list on 500 and 2,000 parts of 100,000 triangles each, every column shown: a
// rebuild of the rows with every cell, a sort by each column (the list follows with all its
// cells) and the refresh of one part's row; the assemblies tree rebuilt over the same parts. The time per row should stay flat from 500 to
// 2,000 parts: cells read the meshes' cached figures and never recount a mesh. Parts share
// four meshes as virtual copies do (2,000 distinct meshes would not fit in memory); the
// figures are cached per mesh either way. Results are checked before they are timed.
#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "StlBenchMeshes.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "ui/controlkit/trees/CtrlReportTree.h"
#include "ui/toolpages/assemblies/AssembliesController.h"
#include "ui/toolpages/partlist/PartList.h"

namespace {

constexpr int64_t TRIANGLES = 100000;
constexpr uint32_t kAllColumns = 0xFFFDDF; // every column a list can show

struct Fixture {
    CorvanCore::Application app;
    std::map<int, CorvanCore::DataSet*> sets;
    CWnd parent;
    std::unique_ptr<PartList> list;

    Fixture()
    {
        CorvanCore::Database* db = app.GetDatabase();
        std::vector<CorvanCore::Part*> originals;
        for (int m = 0; m < 4; ++m) {
            auto* mesh = new MStlBase();
            benchmeshes::TorusShape shape;
            shape.r = 1000000 + 250000 * m; // four different volumes
            benchmeshes::Build(*mesh, benchmeshes::TorusSoup(TRIANGLES, false, shape));
            originals.push_back(new CorvanCore::Part(mesh));
            db->MoveItemToDataSet(db->GetMainDataSet(), originals.back(), false);
        }
        std::mt19937 random(11);
        for (int n : {500, 2000}) {
            auto* set = new CorvanCore::DataSet();
            db->AddDataSet(set);
            sets[n] = set;
            std::vector<int> order(size_t(n), 0);
            for (int i = 0; i < n; ++i)
                order[size_t(i)] = i;
            std::shuffle(order.begin(), order.end(), random);
            wchar_t name[32];
            for (int i : order) {
                CorvanCore::Part* copy = originals[size_t(i % 4)]->CreateVirtualCopy();
                std::swprintf(name, 32, L"Part %05d", i);
                copy->SetName(name);
                db->MoveItemToDataSet(set, copy, false);
            }
        }
        parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 900, 600), nullptr, 0);
        list = std::make_unique<PartList>(db);
        list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 880, 580), &parent, 1340);
        list->Initialise(nullptr);
        for (uint32_t bit = 1; bit <= 0x800000; bit <<= 1)
            if (kAllColumns & bit)
                list->ShowColumn(bit);
    }
    PartListController& Activate(int n)
    {
        CorvanCore::Database* db = app.GetDatabase();
        db->ActivateDataSet(sets[n]);
        PartListController& controller = GetPartListController(db);
        controller.Rebuild();
        controller.SyncAllLists();
        return controller;
    }
};

// Kept to the end of the process: meshes outlive the dependency registries' exit clean-up.
Fixture& TheFixture()
{
    static auto* f = new Fixture;
    return *f;
}

std::wstring Folded(std::wstring s)
{
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(wint_t(c)));
    return s;
}

// The rows and the list agree, and the name sort runs from A to Z.
bool Checked(PartListController& controller, int n)
{
    const auto& rows = controller.GetRows();
    PartList& list = *TheFixture().list;
    if (int(rows.size()) != n || list.GetItemCount() != n)
        return false;
    list.SetSortColumn(PartListColumn::kName);
    list.SetSortForward(false);
    controller.SortList(&list);
    for (size_t i = 1; i < rows.size(); ++i)
        if (Folded(rows[i - 1].source->GetName(rows[i - 1].item)) > Folded(rows[i].source->GetName(rows[i].item)))
            return false;
    const MCtrlReportCell* first = list.GET_CELL(0, list.HeaderIndexOf(PartListColumn::kName));
    return first && first->GetText() == rows[0].source->GetName(rows[0].item).c_str();
}

// The data set of n parts active and checked; null (the run skipped) when it is wrong.
PartListController* Prepared(benchmark::State& state, int n)
{
    PartListController& controller = TheFixture().Activate(n);
    if (Checked(controller, n))
        return &controller;
    state.SkipWithError("rows or cells wrong");
    return nullptr;
}

void BM_Rebuild(benchmark::State& state)
{
    const int n = int(state.range(0));
    PartListController* prepared = Prepared(state, n);
    if (!prepared)
        return;
    PartListController& controller = *prepared;
    for (auto _ : state) {
        controller.Rebuild();
        controller.SyncAllLists();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Rebuild)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// Forward and back by the column, the list following each time.
void BM_SortByColumn(benchmark::State& state)
{
    const int n = int(state.range(0));
    const uint32_t column = uint32_t(state.range(1));
    PartListController* prepared = Prepared(state, n);
    if (!prepared)
        return;
    PartListController& controller = *prepared;
    PartList& list = *TheFixture().list;
    list.SetSortColumn(column);
    bool forward = false;
    for (auto _ : state) {
        list.SetSortForward(forward = !forward);
        controller.SortList(&list);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
void SortArguments(benchmark::internal::Benchmark* b)
{
    for (int n : {500, 2000})
        for (uint32_t bit = 1; bit <= 0x800000; bit <<= 1)
            if ((kAllColumns | PartListColumn::kTransparent) & bit && bit != PartListColumn::kNumber)
                b->Args({n, int64_t(bit)});
}
BENCHMARK(BM_SortByColumn)->Apply(SortArguments)->Unit(benchmark::kMillisecond);

// One part's row, every column, as an edit of that part refreshes it.
void BM_RefreshOnePart(benchmark::State& state)
{
    const int n = int(state.range(0));
    PartListController* prepared = Prepared(state, n);
    if (!prepared)
        return;
    PartListController& controller = *prepared;
    int row = 0;
    for (auto _ : state) {
        controller.RefreshRows(row, row, kAllColumns & ~PartListColumn::kName);
        row = (row + 37) % n;
    }
}
BENCHMARK(BM_RefreshOnePart)->Arg(500)->Arg(2000);

// The assemblies page's tree over the active data set, numbered in the part list's order.
struct TreeHost : IAssembliesPageHost {
    CtrlReportTree tree;
    CtrlReportTree* GetTree() override { return &tree; }
    bool IsPageShown() const override { return false; }
    void SetCaption(const CString&) override {}
};

void BM_AssembliesRebuild(benchmark::State& state)
{
    const int n = int(state.range(0));
    if (!Prepared(state, n))
        return;
    static TreeHost* host = [] {
        auto* h = new TreeHost;
        h->tree.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 880, 580), &TheFixture().parent, 1341);
        h->tree.INIT(nullptr);
        return h;
    }();
    CToolpageAssembliesController controller(*host);
    controller.InitializeReport();
    // Numbers follow the part list: row k shows number k + 1.
    if (host->tree.GetItemCount() != n || controller.ItemOf(n - 1)->GetNumber() != n) {
        state.SkipWithError("tree rows or numbers wrong");
        return;
    }
    for (auto _ : state)
        controller.RebuildTree();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AssembliesRebuild)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
