// A part's supports shown as slices: MSupport::SliceAt at 1000 and 2000 layers over the
// supports of a 1M-triangle torus, 500 cones (closed mesh items, 50 surfaces of 10) and
// 200 wall surfaces of 25 planes each, a fresh slice per layer as the slice viewer makes
// them; and the cones alone, beside CGAL's Polygon_mesh_slicer cutting the same cone meshes
// at the same heights (each cone's tree built once per run). Before timing, 20 layers are
// compared with a pass that cuts every plane and every cone at every height, without the
// height tests: the same vectors and the same contours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "slicing/layers/M2DSlice.h"
#include "slicing/slicer/MStlBaseOperatorCreateSlice.h"
#include "support/MSupport.h"
#include "support/PlaneProfile.h"
#include "support/SupportPlane.h"
#include "support/slicing/SupportSections.h"

#ifdef CORVAN_BENCH_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_slicer.h>
#include <CGAL/Surface_mesh.h>

#include "CgalBenchMeshes.h"
#endif

namespace {

// Lengths are integers at 10000 units per mm, so slice heights run from 0 to 1000000.
constexpr int32_t kHeight = 1000000; // 100 mm
// Gives 50 cone surfaces, and 5000 wall planes that carry 20000 spans in total.
constexpr int kCones = 500, kConesPerSurface = 10, kWallSurfaces = 200, kPlanesPerWall = 25;

// Only the part is owned here. The pointers in cones refer to meshes owned by the support items'
// raw members, in creation order, so they hold only while those items live.
struct Supported {
    std::unique_ptr<MStlBase> part;
    MSupport* support = nullptr;
    std::vector<MStlBase*> cones;
};

// Cones are cylinders of 32 sides in 10 bands, 0.5 to 100 mm tall; wall planes are 5 mm
// pieces in a row, each of four spans whose tops rise and fall between 20 and 100 mm.
Supported& TheSupports()
{
    // Built on the first call and never deleted, so all benchmarks and layer counts share one set
    // of supports and its set-up stays out of the timed loops.
    static Supported* s = nullptr;
    if (s)
        return *s;
    s = new Supported;
    s->part = std::make_unique<MStlBase>();
    benchmeshes::Build(*s->part, benchmeshes::TorusSoup(1000000, false, {1500000, 500000, 0, 0}));
    s->support = SupportAttachment::Create(nullptr, s->part.get())->support;
    MSupportSurface* coneSurface = nullptr;
    for (int i = 0; i < kCones; ++i) {
        // True at i = 0 as well, so coneSurface is set before its first use below.
        if (i % kConesPerSurface == 0)
            coneSurface = s->support->NewSurface(14);
        // 37 and 100 share no factor, so 100 successive cones take each remainder 0 to 99 once,
        // and neighbours differ widely in height. Remainder 0 gives 5000 and 99 gives 1000000; i =
        // 1 gives 5000 + 995000 * 37 / 99 = 376868.
        const int32_t tall = 5000 + int32_t((int64_t(kHeight - 5000) * ((i * 37) % 100)) / 99);
        std::vector<int32_t> soup = benchmeshes::CylinderSoup(32, 10, tall / 10, 8000.0);
        // Places 25 cones to a row in 20 rows, 4 mm apart; i = 26 lands at dx = -460000, dy =
        // -360000.
        const int32_t dx = (i % 25) * 40000 - 500000, dy = (i / 25) * 40000 - 400000;
        // The soup is a flat x, y, z list. Only x and y move, so each cone keeps its heights and
        // stays within the sliced range.
        for (size_t k = 0; k < soup.size(); k += 3) {
            soup[k] += dx;
            soup[k + 1] += dy;
        }
        SupportStlItem* item = coneSurface->meshes.AddItem();
        item->raw = std::make_unique<MStlBase>();
        benchmeshes::Build(*item->raw, soup);
        s->cones.push_back(item->raw.get());
    }
    for (int w = 0; w < kWallSurfaces; ++w) {
        MSupportSurface* wall = s->support->NewSurface(1);
        const int32_t y = w * 5000 - 500000;
        for (int p = 0; p < kPlanesPerWall; ++p) {
            auto plane = std::make_unique<SupportPlane>();
            // Each row is one chain: its first plane has type 1, the following ones type 2.
            plane->type = p == 0 ? 1 : 2;
            // Every plane starts where the one before it ends: p = 0 covers x from -600000 to
            // -550000 and p = 1 goes on from there.
            MakePlaneLine(*plane, p * 50000 - 600000, y, 50000, 0);
            for (int k = 0; k < 4; ++k) {
                // The remainder 0 to 79 puts tops between 200000 and 990000, so layers above 99 mm
                // can meet cones only. The end uses an offset of 31 but the next span starts at
                // 29, which leaves a step between spans: for w = 0, p = 0 the first rises from
                // 200000 to 510000 and the second starts at 490000.
                const float top = float(200000 + ((w * 7 + p * 13 + k * 29) % 80) * 10000);
                const float next = float(200000 + ((w * 7 + p * 13 + k * 29 + 31) % 80) * 10000);
                ProfileSpan* span = TakeSpan();
                *span = ProfileSpan{0, k * 0.25f, (k + 1) * 0.25f, 0.0f, 0.0f, top, next};
                // Appending after the last span keeps the profile ordered along the plane. The
                // quarters are exact in float, so one span's end equals the next one's start.
                InsertSpanAfter(span, plane->profile.Last(), plane->profile);
            }
            wall->planes.Append(std::move(plane));
        }
    }
    return *s;
}

using Vectors = std::vector<std::array<int32_t, 4>>;
using Contours = std::vector<std::vector<std::array<int32_t, 2>>>;

// Appends to both lists, so the caller passes them empty. End points keep their order, which makes
// a reversed vector count as different.
void Read(M2DSlice& slice, Vectors& vectors, Contours& contours)
{
    // The vector access is released before the contour access is taken, so the two are never held
    // together.
    M2DSliceVectorsAccess v = slice.EditVectors();
    for (const M2DSliceVectorBlock* b = v->head; b; b = b->next)
        for (const M2DSliceVector& e : *b)
            vectors.push_back({e.x1, e.y1, e.x2, e.y2});
    v.Release();
    M2DSliceContoursAccess c = slice.EditContours();
    for (const M2DSliceContour* k = c->head; k; k = k->next) {
        contours.emplace_back();
        const M2DSliceContourPoint* p = k->head;
        // The point count ends the walk, not a null link.
        for (uint32_t i = 0; i < k->pointCount; ++i, p = static_cast<const M2DSliceContourPoint*>(p->next))
            contours.back().push_back({p->x, p->y});
        // A ring may start anywhere: from its smallest point.
        auto& ring = contours.back();
        // Rotation keeps the direction of travel: (5,1) (2,3) (4,0) becomes (2,3) (4,0) (5,1).
        // Equal rings cut from different starting edges then compare equal, while a reversed ring
        // still differs.
        std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
    }
}

// Every plane sectioned and every item cut at z, whether or not its heights reach z.
void SliceWithoutHeightTests(MSupport& support, int32_t z, M2DSlice& slice)
{
    for (const auto& surface : support.Surfaces()) {
        SupportSliceSegments segments;
        // One context serves all planes of the surface; its plane must be set before each
        // sectioning call.
        PlaneSectionContext context{nullptr, z, false, &segments};
        for (const auto& plane : surface->planes) {
            context.plane = plane.get();
            SectionSupportPlane(context);
            AddSectionVectors(context, slice);
        }
        for (const auto& item : surface->meshes.items) {
            MStlBaseOperatorCreateSlice cut;
            cut.mesh = item->CurrentMesh();
            cut.target = &slice;
            cut.vectorType = SupportSectionVectorType();
            cut.layerZRange = M2DSliceZRange(z, 0, 2, 1);
            cut.Run(false);
        }
    }
}

// Returns an empty string when all layers agree, otherwise a description of the first difference
// found.
std::string CompareWithoutHeightTests(MSupport& support)
{
    for (int i = 0; i < 20; ++i) {
        // Takes the middles of 20 equal bands, from 25000 at i = 0 to 975000 at i = 19, which
        // avoids the very bottom and top.
        const int32_t z = int32_t(int64_t(kHeight) * (2 * i + 1) / 40);
        M2DSlice fast, full;
        // Passing the same slice twice collects walls and cones together, as the full pass does
        // with its single slice.
        support.SliceAt(z, &fast, &fast);
        SliceWithoutHeightTests(support, z, full);
        Vectors va, vb;
        Contours ca, cb;
        Read(fast, va, ca);
        Read(full, vb, cb);
        // Sorting removes the order of output from the comparison but keeps duplicates, so a
        // vector emitted twice on one side only is still noticed.
        std::sort(va.begin(), va.end());
        std::sort(vb.begin(), vb.end());
        std::sort(ca.begin(), ca.end());
        std::sort(cb.begin(), cb.end());
        // Two empty results would compare equal and prove nothing, so each sampled layer must hold
        // both kinds.
        if (va.empty() || ca.empty())
            return "a layer without walls or cones";
        if (va != vb)
            return "vectors differ at layer " + std::to_string(i);
        for (size_t k = 0; k < ca.size(); ++k)
            if (ca[k] != cb[k]) {
                std::string d = "contour " + std::to_string(k) + " of " + std::to_string(ca[k].size()) + "/" +
                                std::to_string(cb[k].size()) + ":";
                for (size_t j = 0; j < std::min(ca[k].size(), cb[k].size()); ++j)
                    if (ca[k][j] != cb[k][j])
                        d += " at " + std::to_string(j) + " (" + std::to_string(ca[k][j][0]) + "," +
                             std::to_string(ca[k][j][1]) + ") vs (" + std::to_string(cb[k][j][0]) + "," +
                             std::to_string(cb[k][j][1]) + ")";
                return d;
            }
        if (va != vb || ca != cb)
            return "the height tests change layer " + std::to_string(i) + ": " + std::to_string(va.size()) + "/" +
                   std::to_string(vb.size()) + " vectors, " + std::to_string(ca.size()) + "/" +
                   std::to_string(cb.size()) + " contours";
    }
    return {};
}

// range(0): layers.
void BM_SupportSliceAt(benchmark::State& state)
{
    Supported& s = TheSupports();
    // Runs before the timed loop, once for each layer count. On a difference the benchmark reports
    // the error and returns without timing.
    if (const std::string fault = CompareWithoutHeightTests(*s.support); !fault.empty()) {
        state.SkipWithError(fault.c_str());
        return;
    }
    const int32_t layers = int32_t(state.range(0));
    size_t vectors = 0;
    for (auto _ : state)
        for (int32_t k = 0; k < layers; ++k) {
            M2DSlice slice;
            // The product is widened because 1000000 * k passes the int32 range from k = 2148.
            // With 1000 layers the heights go from 0 to 999000 in steps of 0.1 mm.
            s.support->SliceAt(int32_t(int64_t(kHeight) * k / layers), &slice, &slice);
            // Counts layers that have at least one vector block, not the vectors; the sum gives
            // the loop a result that is used.
            vectors += slice.GetVectors().GetLayer().head ? 1 : 0;
        }
    benchmark::DoNotOptimize(vectors);
    // An inverted rate is time divided by the count: 2 s for 1000 layers shows as 0.002 s per
    // layer.
    state.counters["per layer"] = benchmark::Counter(double(layers) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SupportSliceAt)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The cones alone through the support's item slicing.
void BM_SupportConeSlices(benchmark::State& state)
{
    Supported& s = TheSupports();
    const int32_t layers = int32_t(state.range(0));
    for (auto _ : state)
        for (int32_t k = 0; k < layers; ++k) {
            M2DSlice slice;
            const int32_t z = int32_t(int64_t(kHeight) * k / layers);
            // Visits the wall surfaces too, but they were given no mesh items, so only the cones
            // yield contours.
            for (const auto& surface : s.support->Surfaces())
                SliceClosedSupportMeshes(*surface, z, slice);
        }
    state.counters["per layer"] = benchmark::Counter(double(layers) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SupportConeSlices)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef CORVAN_BENCH_CGAL
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;

void BM_CgalConeSlices(benchmark::State& state)
{
    Supported& s = TheSupports();
    static std::vector<CgalMesh>* meshes = nullptr;
    // The copies are made once, outside the timed loop, and are reused for the second layer count.
    if (!meshes) {
        meshes = new std::vector<CgalMesh>(s.cones.size());
        for (size_t i = 0; i < s.cones.size(); ++i)
            benchmeshes::CopyToCgal<CgalMesh, Kernel::Point_3>(*s.cones[i], (*meshes)[i]);
    }
    const int32_t layers = int32_t(state.range(0));
    size_t polylines = 0;
    for (auto _ : state)
        for (CgalMesh& mesh : *meshes) {
            // Construction is inside the timing, once per cone and iteration, so its cost is
            // spread over all layers and weighs less per layer at 2000 than at 1000.
            CGAL::Polygon_mesh_slicer<CgalMesh, Kernel> slicer(mesh);
            for (int32_t k = 0; k < layers; ++k) {
                std::vector<std::vector<Kernel::Point_3>> out;
                // The plane is 0x + 0y + 1z + d = 0, so d is the negated height: k = 500 of 1000
                // gives d = -500000. The integer division comes before the conversion to double,
                // which yields exactly the heights used by the other two benchmarks.
                slicer(Kernel::Plane_3(0, 0, 1, -double(int64_t(kHeight) * k / layers)), std::back_inserter(out));
                polylines += out.size();
            }
        }
    state.counters["polylines"] = double(polylines);
    // The loops run cone by cone here, yet dividing by the layer count still gives the time for
    // one layer through all 500 cones, comparable with BM_SupportConeSlices.
    state.counters["per layer"] = benchmark::Counter(double(layers) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CgalConeSlices)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

} // namespace
