// Hole filling by profile with the conditional check on 10^3 and 10^4 holes in one plane:
// the time per hole should stay flat. The fillers are stubs, so the choosing is measured.
#include <benchmark/benchmark.h>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/holes/FillHolesByProfile.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"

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

// Open boxes (no lid) side by side on a k x k layout: every rim is a hole in one plane,
// none nested in another.
void Boxes(MStlBase& mesh, int k)
{
    const int32_t s = 10000, step = 15000;
    const int f[10][3] = {{0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6},
                          {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
            const int32_t x = i * step, y = j * step;
            const int32_t v[8][3] = {{x, y, 0},     {x + s, y, 0},     {x + s, y + s, 0},     {x, y + s, 0},
                                     {x, y, s},     {x + s, y, s},     {x + s, y + s, s},     {x, y + s, s}};
            for (const auto& t : f)
                mesh.AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
        }
}

void BM_FillProfile_Conditional(benchmark::State& state)
{
    const int64_t holes = state.range(0);
    int k = 1;
    while (int64_t(k) * k < holes)
        ++k;
    int64_t runs = 0;
    GetHoleFillerCreators().borderFiller = [&runs] { return std::make_unique<CountingFiller>(runs); };
    MStlBaseOperatorFixerProfile profile;
    profile.holes.holesType = 0;
    profile.holes.conditional = true;
    MStlBase mesh;
    Boxes(mesh, k);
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
