// Hole filling by profile with the conditional check on plates of 10^3 and 10^4 holes:
// the time per hole should stay flat. The fillers are stubs, so the choosing is measured.
#include <benchmark/benchmark.h>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/FillHolesByProfile.h"
#include "kernel/repair/MStlBaseOperatorFixerProfile.h"
#include "kernel/repair/MStlBaseOperatorHolefiller.h"

namespace {

class CountingFiller : public MStlBaseOperatorHolefiller {
public:
    explicit CountingFiller(int64_t& runs) : m_runs(runs) {}
    bool Run() override
    {
        ++m_runs;
        return true;
    }

private:
    int64_t& m_runs;
};

// A flat plate of k x k cells with a one-cell hole in every other cell of every other row.
void Plate(MStlBase& mesh, int k)
{
    const int32_t d = 10000;
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
            if (i % 2 == 1 && j % 2 == 1)
                continue;
            const int32_t a[3] = {i * d, j * d, 0}, b[3] = {(i + 1) * d, j * d, 0};
            const int32_t c[3] = {(i + 1) * d, (j + 1) * d, 0}, e[3] = {i * d, (j + 1) * d, 0};
            mesh.AddTriangle(a, b, c);
            mesh.AddTriangle(a, c, e);
        }
}

void BM_FillProfile_Conditional(benchmark::State& state)
{
    const int64_t holes = state.range(0);
    int k = 2;
    while (int64_t(k / 2) * (k / 2) < holes)
        k += 2;
    int64_t runs = 0;
    GetHoleFillerCreators().borderFiller = [&runs] { return std::make_unique<CountingFiller>(runs); };
    MStlBaseOperatorFixerProfile profile;
    profile.holes.holesType = 0;
    profile.holes.conditional = true;
    MStlBase mesh;
    Plate(mesh, k + 1);
    mesh.GetSurfaceBorder(true);
    for (auto _ : state)
        FillHolesByProfile(&mesh, profile);
    GetHoleFillerCreators() = HoleFillerCreators{};
    const double contours = double(mesh.GetSurfaceBorder(true).GetCount());
    state.counters["contours"] = contours;
    state.counters["runs_per_pass"] = double(runs) / double(state.iterations());
    state.counters["per_contour"] =
        benchmark::Counter(contours, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FillProfile_Conditional)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
