// Hover picking over the shown layers of a slice set: 200 layers of 50k contour segments
// (circles of 50 points), and the same with four times the segments over four times the
// area, so that a pick meets as many segments near the cursor at both sizes. The 3D view's
// picker tests the lines from a tilted view; the layers' box trees are made by the first
// hover, timed apart, and then kept. Before timing, the hits of the trees are checked
// against those of testing every segment, which is also timed at the smaller size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "BenchMemory.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "ui/sliceviewer/SlicePicking.h"
#include "ui/sliceviewer/tests/SliceViewerFakes.h"
#include "ui/mouse/Picker.h"

namespace {

using namespace SliceViewer;

constexpr int kLayers = 200;
constexpr int kPointsPerCircle = 50;
constexpr int kCirclesPerSide = 32; // 1024 circles, 51200 segments a layer at scale 1
constexpr int32_t kPitch = 5000;
// Less than half of kPitch, so circles of one layer stay apart: 5000 - 2 * 2000 leaves a gap of
// 1000 units.
constexpr int32_t kRadius = 2000;
constexpr int32_t kThickness = 100;
constexpr int kCursors = 500;
// The constructor indexes the cursors up to this count, so it must not exceed kCursors.
constexpr int kChecked = 20;

// Tilted by 30 and 20 degrees, 0.005 pixels per unit about (100, 100).
MMTransformMatrix View()
{
    MMTransformMatrix r;
    r.RotateXYZ(30, 20, 0);
    double m[16] = {0};
    // Only the 3x3 part is scaled. The translation sits in the last column, so a point is rotated
    // and scaled about the origin first and then moved to (100, 100). Before the tilt shortens it,
    // a pitch of 5000 units spans 25 pixels.
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            m[row * 4 + c] = 0.005 * r.At(row, c);
    m[3] = m[7] = 100;
    m[15] = 1;
    MMTransformMatrix view;
    view.SetMatrix(m);
    return view;
}

std::shared_ptr<M2DSliceStack> MakeStack(int scale)
{
    auto stack = std::make_shared<M2DSliceStack>();
    stack->SetSliceThickness(kThickness);
    // Doubling the side gives four times the circles at the same pitch: 64 * 64 = 4096 circles,
    // 204800 segments a layer. Any scale other than 4 gives the small set.
    const int side = kCirclesPerSide * (scale == 4 ? 2 : 1);
    for (int l = 0; l < kLayers; ++l) {
        auto* slice = stack->GetOrCreateSlice(l * kThickness);
        M2DSliceContoursAccess contours = slice->EditContours();
        // Moves each layer a little along x so that the circles do not lie exactly above one
        // another; the last layer is off by 199 * 7 = 1393 units.
        const double shift = 7.0 * l;
        for (int gx = 0; gx < side; ++gx)
            for (int gy = 0; gy < side; ++gy) {
                M2DSliceContour* c = contours->AddContour();
                for (int k = 0; k < kPointsPerCircle; ++k) {
                    const double a = 2 * M_PI * k / kPointsPerCircle;
                    c->AddPoint(int32_t(std::lround(gx * kPitch + shift + kRadius * std::cos(a))),
                                int32_t(std::lround(gy * kPitch + kRadius * std::sin(a))));
                }
                // The closing edge from the last point to the first makes it 50 segments for 50
                // points, which the segment counts rely on.
                c->closed = true;
                c->GetVectorType().type = 1;
            }
    }
    return stack;
}

// Over the part of the window the smaller set covers.
std::vector<std::pair<int32_t, int32_t>> Cursors()
{
    // The fixed seed gives both sizes and both benchmarks the same cursors.
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> x(100, 800), y(20, 700);
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int i = 0; i < kCursors; ++i)
        out.emplace_back(x(random), y(random));
    return out;
}

// One stack with its picker, cursors and kept index. Construction also measures the first hover
// and compares the two ways of picking, so a fixture that exists has passed that check.
struct Fixture {
    std::shared_ptr<M2DSliceStack> stack;
    std::shared_ptr<SlicePickIndex> index = std::make_shared<SlicePickIndex>();
    MSPicker picker{nullptr};
    SliceViewSettings settings;
    LayerIndexRange layers;
    std::vector<std::pair<int32_t, int32_t>> cursors = Cursors();
    double firstHoverMs = 0;
    // Summed over the kChecked cursors of the check, not over the timed picks.
    size_t hits = 0;

    explicit Fixture(int scale) : stack(MakeStack(scale))
    {
        settings.ShowAllHeights = true;
        layers = ShownStackLayers(*stack, settings, 0);
        picker.SetView(View());
        picker.pickRadius = 3;
        // This has to be the first hover with the index: after any earlier one the trees would
        // exist and the time would miss their making. The time includes the pick itself.
        const auto start = std::chrono::steady_clock::now();
        Hover(cursors[0], true);
        firstHoverMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        for (int i = 0; i < kChecked; ++i) {
            const auto fast = Hover(cursors[i], true), full = Hover(cursors[i], false);
            // Compares the hits in order as well as in number, so both ways must report them in
            // the same sequence.
            if (fast != full) {
                std::fprintf(stderr, "cursor %d: %zu hits through the trees, %zu testing every segment\n", i,
                             fast.size(), full.size());
                std::abort();
            }
            hits += full.size();
        }
        // Two empty results are equal, so without this the check would also pass when no cursor
        // meets a contour.
        if (hits == 0) {
            std::fprintf(stderr, "no hits: the cursors miss the layers\n");
            std::abort();
        }
    }

    // Without the index the picker gets a null pointer and tests every segment. The hits are moved
    // out because the context ends with this call.
    std::vector<slicetest::ViewPickContext::Hit> Hover(std::pair<int32_t, int32_t> cursor, bool indexed)
    {
        picker.SetCursor(cursor.first, cursor.second);
        slicetest::ViewPickContext context(picker);
        SlicePicker(settings, stack, MMTransformMatrix(), layers, 0, indexed ? index : nullptr).Pick(context);
        return std::move(context.hits);
    }
};

// Keeps one fixture at a time, built on first use and reused when the benchmark function is called
// again with the same scale. The scale is the array index, so it must be 0 to 4. A call with
// another scale destroys the fixture that earlier references point to.
Fixture& Get(int scale)
{
    static std::unique_ptr<Fixture> fixtures[5];
    if (!fixtures[scale]) {
        // Freed before the new one is built, so that two stacks are never held together.
        for (auto& f : fixtures)
            f.reset();
        fixtures[scale] = std::make_unique<Fixture>(scale);
    }
    return *fixtures[scale];
}

void Report(benchmark::State& state, Fixture& f, size_t picks)
{
    // 200 * 50 * 32 * 32 = 10240000 segments at scale 1, and four times that at scale 4.
    const double segments = double(kLayers) * kPointsPerCircle * kCirclesPerSide * kCirclesPerSide *
                            double(state.range(0));
    state.counters["segments"] = segments;
    state.counters["hits_per_pick"] = double(f.hits) / kChecked;
    state.counters["first_hover_ms"] = f.firstHoverMs;
    state.counters["peak_MB"] = benchmeshes::PeakKilobytes() / 1024;
    // The rate is millions of picks per second; inverted it is microseconds per pick. 1000 picks
    // in 0.5 s give 0.001 / 0.5 = 0.002, inverted 500.
    state.counters["us_per_pick"] =
        benchmark::Counter(double(picks) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_HoverThroughLayerTrees(benchmark::State& state)
{
    // Building and checking the fixture happens before the loop and is not timed; the trees exist
    // by then, so the loop measures picks through kept trees.
    Fixture& f = Get(int(state.range(0)));
    size_t i = 0, picks = 0;
    for (auto _ : state) {
        f.picker.SetCursor(f.cursors[i].first, f.cursors[i].second);
        MSPicker::PickingContextImpl context(f.picker, true);
        SlicePicker(f.settings, f.stack, MMTransformMatrix(), f.layers, 0, f.index).Pick(context);
        benchmark::DoNotOptimize(f.picker.GetIntersections());
        i = (i + 1) % f.cursors.size();
        ++picks;
    }
    Report(state, f, picks);
}

void BM_HoverTestingEverySegment(benchmark::State& state)
{
    Fixture& f = Get(int(state.range(0)));
    size_t i = 0, picks = 0;
    for (auto _ : state) {
        f.picker.SetCursor(f.cursors[i].first, f.cursors[i].second);
        MSPicker::PickingContextImpl context(f.picker, true);
        // The index is left out here, which makes the picker test every segment.
        SlicePicker(f.settings, f.stack, MMTransformMatrix(), f.layers, 0).Pick(context);
        benchmark::DoNotOptimize(f.picker.GetIntersections());
        i = (i + 1) % f.cursors.size();
        ++picks;
    }
    Report(state, f, picks);
}

} // namespace

BENCHMARK(BM_HoverThroughLayerTrees)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
// Five iterations use just the first five cursors. Run after scale 4, this builds the small
// fixture anew.
BENCHMARK(BM_HoverTestingEverySegment)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
