// The tetrahedral strut lattice into an empty mesh, at about 1 and 4 million output
// triangles (a box of 40 x 40 cells across, its height giving the count), once with one
// slab and once with slabs of eight layers beside the inserting worker. The time per output
// triangle should stay flat from 1 to 4 million: the slabs' points are sorted vectors and
// the node caps come from the cells that exist, so nothing grows faster than the output.
// No open peer builds this lattice; none is run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include <boost/any.hpp>

#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/structures/MStlOperatorTetraLattice.h"

namespace {

void BM_TetraLattice(benchmark::State& state)
{
    const double leg = 10000, width = 4000;
    const TetraLatticeLayout unit(0, 0, 0, leg, width);
    // About 40 x 40 cells a layer, 24 triangles a cell.
    const double layers = double(state.range(0)) * 1e6 / (24.0 * 40 * 40);
    ScopedProcessorCount processors(state.range(1) ? 8 : 1);
    int64_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<MStlBase>();
        MStlTetraLatticeParams set;
        set.Find(TetraLatticeParamNames::kResult)->SetValue(boost::any(MStlBaseContainer(mesh.get())));
        set.Params() = {40 * unit.CellEdge(), 40 * unit.RowHeight(), layers * unit.LayerHeight(), leg, width};
        MStlOperatorTetraLattice<MStlBaseContainer> op(set);
        state.ResumeTiming();
        const bool made = op.Operate();
        state.PauseTiming();
        triangles = mesh->CountTriangles();
        mesh.reset();
        state.ResumeTiming();
        // A refused layout would time nothing: about 24 triangles a cell are expected.
        if (!made || double(triangles) < 0.9 * double(state.range(0)) * 1e6) {
            state.SkipWithError("the lattice was not made");
            break;
        }
    }
    state.counters["triangles"] = double(triangles);
    state.SetItemsProcessed(triangles * int64_t(state.iterations()));
}

} // namespace

// Millions of triangles; 0 one slab (one processor), 1 slabs of eight with the worker.
BENCHMARK(BM_TetraLattice)->ArgsProduct({{1, 4}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(2);
