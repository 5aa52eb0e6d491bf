/*
 * Displaces textured meshes through the processor and checks the triangles it writes into a second
 * mesh. The helpers form a chain: a bitmap is drawn from a pixel function, triangles get
 * coordinates from their positions, a job is built and run, and the output is copied out as plain
 * corner coordinates. Those copies are then tested for closedness, heights or equality. A job
 * needs its entries and resolution before the processor is built, while limits and counting mode
 * are set on the processor between the build and the run.
 */
#include <gtest/gtest.h>
#include <omp.h>
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/tests/StatusRecorder.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "slicing/textures/UVTextureProcessor.h"

namespace {

using Pixel = std::function<uint32_t(int x, int y)>;

// The value must lie in 0 to 255, where the multiplication copies it into three bytes: 128 gives
// 0x808080. A larger value would carry into the next byte.
uint32_t Grey(int value)
{
    return uint32_t(value) * 0x010101u;
}

MStlTexture* AddTexture(MStlBase& mesh, int w, int h, const Pixel& pixel, bool tile = true)
{
    MStlTexture* texture = mesh.GetTextureFactory().CreateTexture();
    texture->GetImage().Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            texture->GetImage().pixels[size_t(x) + size_t(w) * size_t(y)] = pixel(x, y);
    texture->m_tile = tile;
    return texture;
}

// Each triangle gets (u, v) from its corners' two coordinates across its normal's main axis,
// `size` units to one bitmap period, shifted by `offset` periods.
void MapFaces(MStlTexture& texture, const std::vector<MStlTriangle*>& triangles, double size, double offset = 0)
{
    for (MStlTriangle* t : triangles) {
        // The strict comparison keeps the lower axis on a tie. A face along z takes u from x and v
        // from y, one along x takes y and z, and one along y takes z and x.
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (std::fabs(t->normal[a]) > std::fabs(t->normal[axis]))
                axis = a;
        const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
        float uv[6];
        for (int i = 0; i < 3; ++i) {
            const int32_t c[3] = {t->points[i]->x, t->points[i]->y, t->points[i]->z};
            // With size 4000 and offset 1.2, the coordinates 0 and 4000 become 1.2 and 2.2, wholly
            // outside the first period.
            uv[i] = float(c[ua] / size + offset);
            uv[i + 3] = float(c[va] / size + offset);
        }
        texture.AddTriangle(t, uv, true);
    }
}

using Point = std::array<int32_t, 3>;
using Triangle = std::array<Point, 3>;

// Taking coordinates instead of pointers lets results outlive their mesh and makes points at the
// same place count as one.
Point PointOf(const MStlPoint* p)
{
    return {p->x, p->y, p->z};
}

std::vector<Triangle> Output(MStlBase& mesh)
{
    std::vector<Triangle> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        out.push_back({PointOf(t->points[0]), PointOf(t->points[1]), PointOf(t->points[2])});
    });
    return out;
}

// Directed edges that have no opposite partner, or more than one, or repeat.
size_t BadEdges(const std::vector<Triangle>& triangles)
{
    // On a closed surface with consistent winding each directed edge occurs once and its reverse
    // once. A lone triangle gives three bad edges, and a triangle stored twice gives edges with n
    // = 2.
    std::map<std::pair<Point, Point>, int> directed;
    for (const Triangle& t : triangles)
        for (int i = 0; i < 3; ++i)
            ++directed[{t[i], t[(i + 1) % 3]}];
    size_t bad = 0;
    for (const auto& [edge, n] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        if (n != 1 || back == directed.end() || back->second != 1)
            ++bad;
    }
    return bad;
}

std::multiset<Triangle> Canonical(const std::vector<Triangle>& triangles)
{
    std::multiset<Triangle> out;
    for (Triangle t : triangles) {
        // Rotating the smallest corner to the front keeps the winding, so a flipped triangle still
        // differs; sorting the corners would hide the flip. The multiset keeps repeated triangles,
        // and its order is what std::includes needs later.
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.insert(t);
    }
    return out;
}

std::vector<Triangle> Displace(MStlBase& source, std::vector<UVTextureEntry> entries, int32_t resolution = 1000,
                               double low = -2147483648.0, double high = 2147483647.0)
{
    // The target ends with this function, so the result has to be a copy. The default band spans
    // the whole int32 range and therefore filters nothing out.
    MStlBase target;
    UVTextureJob job(&source, &target);
    job.entries = std::move(entries);
    job.resolution = resolution;
    BuildUVTextureProcessor(job);
    EXPECT_TRUE(job.processor->Process(low, high));
    return Output(target);
}

const Pixel kChecker = [](int x, int y) { return ((x + y) % 2) ? 0xFFFFFFu : 0u; };

} // namespace

TEST(UVTextureProcessor, CheckeredCubeStaysClosedAndReportsProgress)
{
    MStlBase cube;
    fixtures::AddCube(cube, 20000);
    const auto source = fixtures::Triangles(cube);
    MStlTexture* texture = AddTexture(cube, 8, 8, kChecker);
    MapFaces(*texture, source, 20000);

    // The recorder is not passed on, yet it has to exist while the processor runs in order to
    // collect its progress ranges.
    StatusRecorder status;
    const auto out = Displace(cube, {{texture, 0, 1500}});
    // There are 12 source triangles, so this asks for more than 16 output triangles per source
    // triangle on average and proves that the checker really causes splitting.
    EXPECT_GT(out.size(), 12u * 16);
    EXPECT_EQ(BadEdges(out), 0u);
    std::vector<std::wstring> texts;
    for (const auto& r : status.ranges)
        texts.push_back(r.text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"UV Texture: preprocessing", L"UV Texture: preprocessing",
                                                L"UV Texture: processing"}));
    for (const auto& r : status.ranges)
        EXPECT_TRUE(r.ended);
    // The cube's corners take the average of their faces' pushes, outwards.
    for (const Triangle& t : out)
        for (const Point& p : t)
            for (int a = 0; a < 3; ++a)
                EXPECT_TRUE(p[a] >= -1500 && p[a] <= 21500);
}

// The user's cancel stops either pass: the range pass before any output, the processing
// pass with the target emptied; the next call runs again.
TEST(UVTextureProcessor, CancelStopsEitherPassAndTheNextCallRunsAgain)
{
    MStlBase cube;
    fixtures::AddCube(cube, 20000);
    MStlTexture* texture = AddTexture(cube, 8, 8, kChecker);
    MapFaces(*texture, fixtures::Triangles(cube), 20000);
    for (uint64_t abortAt : {1u, 2u}) {
        MStlBase target;
        // The target starts with 12 triangles, so that an untouched target (12) can be told from
        // an emptied one (0).
        fixtures::AddCube(target, 1000);
        UVTextureJob job(&cube, &target);
        job.entries = {{texture, 0, 1500}};
        BuildUVTextureProcessor(job);
        {
            // The recorder lives in its own block: it has to be gone before the second run, which
            // would otherwise meet the cancelling recorder again.
            StatusRecorder status;
            status.abortAt = abortAt;
            EXPECT_FALSE(job.processor->Process(-2147483648.0, 2147483647.0)) << abortAt;
            for (const auto& r : status.ranges)
                EXPECT_TRUE(r.ended) << abortAt;
        }
        EXPECT_TRUE(job.processor->WasCancelled());
        // A cancel in the second pass keeps the finished range pass, while one in the first leaves
        // nothing to reuse.
        EXPECT_EQ(job.processor->IsPreprocessed(), abortAt == 2);
        // Cancelled before any output the target is as it was; later it is emptied.
        EXPECT_EQ(target.CountTriangles(), abortAt == 1 ? 12u : 0u);
        EXPECT_TRUE(job.processor->Process(-2147483648.0, 2147483647.0));
        EXPECT_FALSE(job.processor->WasCancelled());
        EXPECT_EQ(BadEdges(Output(target)), 0u);
    }
}

TEST(UVTextureProcessor, OutputIsTheSameOnOneThreadAsOnMany)
{
    MStlBase cube;
    fixtures::AddCube(cube, 20000);
    MStlTexture* texture = AddTexture(cube, 8, 8, kChecker);
    MapFaces(*texture, fixtures::Triangles(cube), 20000);
    auto run = [&](int threads) {
        // The thread count outlasts this call, so the old value is put back for the tests that
        // follow.
        const int before = omp_get_max_threads();
        omp_set_num_threads(threads);
        MStlBase target;
        UVTextureJob job(&cube, &target);
        job.entries = {{texture, 0, 1500}};
        BuildUVTextureProcessor(job);
        EXPECT_TRUE(job.processor->Process(-2147483648.0, 2147483647.0));
        omp_set_num_threads(before);
        std::vector<Point> points;
        for (MStlPoint* p = target.GetPointContainer().GetHead(); p; p = p->Next())
            points.push_back(PointOf(p));
        // Neither list is sorted, so the order of triangles and of points has to match too, not
        // just the shape.
        return std::pair{Output(target), points};
    };
    EXPECT_EQ(run(1), run(4));
}

TEST(UVTextureProcessor, PlainNeighboursFollowTheTexturedFaceAlongItsRim)
{
    MStlBase cube;
    fixtures::AddCube(cube, 20000);
    const auto source = fixtures::Triangles(cube);
    std::vector<MStlTriangle*> top, bottom;
    for (MStlTriangle* t : source) {
        if (t->normal[2] > 0.5f)
            top.push_back(t);
        if (t->normal[2] < -0.5f)
            bottom.push_back(t);
    }
    ASSERT_EQ(top.size(), 2u);
    MStlTexture* texture = AddTexture(cube, 8, 8, kChecker);
    MapFaces(*texture, top, 20000);

    const auto out = Displace(cube, {{texture, 0, 1500}});
    EXPECT_EQ(BadEdges(out), 0u);
    size_t onBottom = 0;
    for (const Triangle& t : out) {
        bool raised = false;
        for (const Point& p : t) {
            // The rim of the textured face stays where it was.
            const bool onRim = (p[0] == 0 || p[0] == 20000 || p[1] == 0 || p[1] == 20000) && p[2] >= 20000;
            if (onRim)
                EXPECT_EQ(p[2], 20000);
            raised = raised || p[2] > 20000;
            EXPECT_GE(p[2], 0);
        }
        // Adds one for a triangle with all three corners at z = 0. A side triangle has at most two
        // corners there and is not counted.
        onBottom += t[0][2] == 0 && t[1][2] == 0 && t[2][2] == 0;
    }
    // Far from the texture the plain triangles are copied as they were.
    EXPECT_EQ(onBottom, bottom.size());
}

TEST(UVTextureProcessor, HeightsFollowTheBitmap)
{
    // A flat 4 x 4 grid facing +z, mapped onto one bitmap period.
    struct Case {
        const char* name;
        Pixel pixel;
        bool tile;
        double offset; // in periods
        int32_t low, high;
        bool flat; // every output point at z = 0
        int32_t uniform; // else, when not INT32_MIN: every output point at this z
    };
    const Pixel black = [](int, int) { return 0u; };
    const Pixel grey = [](int, int) { return Grey(128); };
    // A bitmap of one grey gives the low height whatever the grey is: 128 ends at 1000 + 700 =
    // 1700, not halfway towards 3000.
    const std::vector<Case> cases = {
        {"all black gives low", black, true, 0, 700, 3000, false, 700},
        {"one grey gives low too", grey, true, 0, 700, 3000, false, 700},
        {"outside the map without repeat is 0", kChecker, false, 1.2, 0, 3000, true, INT32_MIN},
        {"a push past the coordinate range drops the leaf", black, true, 0, INT32_MAX, INT32_MAX, false, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase grid;
        fixtures::AddGrid(grid, 4, 1000);
        // The lift makes the overflow case real: 1000 + 2147483647 does not fit an int32, while
        // from z = 0 the push would end exactly on the largest value.
        grid.Translate(0, 0, 1000);
        MStlTexture* texture = AddTexture(grid, 8, 8, c.pixel, c.tile);
        MapFaces(*texture, fixtures::Triangles(grid), 4000, c.offset);
        const auto out = Displace(grid, {{texture, c.low, c.high}});
        if (c.low == INT32_MAX) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        // Constant heights give no reason to split, so the 4 x 4 x 2 source triangles come out one
        // for one.
        EXPECT_EQ(out.size(), 32u);
        for (const Triangle& t : out)
            for (const Point& p : t)
                EXPECT_EQ(p[2], c.flat ? 1000 : 1000 + c.uniform);
    }
}

TEST(UVTextureProcessor, RepeatTilesTheBitmap)
{
    auto run = [](double offset) {
        MStlBase grid;
        fixtures::AddGrid(grid, 4, 1000);
        MStlTexture* texture = AddTexture(grid, 4, 4, [](int x, int y) { return Grey(x * 40 + y * 20); });
        // One period is 2000 units, so the grid spans two periods each way, and offset 3 moves u
        // from 0..2 to 3..5. Corner coordinates are multiples of 0.5, which floats hold exactly,
        // so whole-period shifts can be compared for equality.
        MapFaces(*texture, fixtures::Triangles(grid), 2000, offset);
        return Canonical(Displace(grid, {{texture, 0, 3000}}, 100));
    };
    const auto once = run(0);
    // Guards against a trivial match: the output has to be split beyond the 32 source triangles
    // before the shifted runs are compared.
    EXPECT_GT(once.size(), 32u);
    EXPECT_EQ(run(3), once);
    EXPECT_EQ(run(-2), once);
}

TEST(UVTextureProcessor, SplitsWhereLongEdgesSpanHeightChanges)
{
    // Two triangles of a square of side s, a ramp of r units across it; resolution 1000.
    struct Case {
        int32_t side, ramp;
        bool split;
    };
    // A split needs both a height change above the tolerance and an edge longer than the minimum.
    // A ramp of 500 is under 1000, so long edges stay whole; a side of 700 has a diagonal of about
    // 990, so even a ramp of 50000 does not split it, while a side of 1100 does split.
    for (const Case& c :
         {Case{20000, 500, false}, Case{20000, 5000, true}, Case{700, 50000, false}, Case{1100, 50000, true}}) {
        SCOPED_TRACE(testing::Message() << c.side << " " << c.ramp);
        MStlBase square;
        fixtures::AddGrid(square, 1, c.side);
        MStlTexture* texture = AddTexture(square, 16, 1, [](int x, int) { return Grey(x * 16); });
        MapFaces(*texture, fixtures::Triangles(square), c.side);
        MStlBase target;
        UVTextureJob job(&square, &target);
        job.entries = {{texture, 0, c.ramp}};
        BuildUVTextureProcessor(job);
        EXPECT_EQ(job.processor->tolerance, 1000);
        EXPECT_EQ(job.processor->minEdge, 1000);
        // In this mode the leaves are counted and not written, which is why the target stays empty
        // below.
        job.processor->countOnly = true;
        ASSERT_TRUE(job.processor->Process(-2147483648.0, 2147483647.0));
        // The square has two source triangles, so a higher count means at least one was split.
        EXPECT_EQ(job.processor->count > 2, c.split);
        EXPECT_EQ(target.CountTriangles(), 0u);
    }
}

TEST(UVTextureProcessor, BandIsTheZFilteredWhole)
{
    MStlBase cube;
    fixtures::AddCube(cube, 20000);
    MStlTexture* texture = AddTexture(cube, 8, 8, kChecker);
    MapFaces(*texture, fixtures::Triangles(cube), 20000);
    MStlBase target;
    UVTextureJob job(&cube, &target);
    job.entries = {{texture, 0, 1500}};
    BuildUVTextureProcessor(job);
    ASSERT_TRUE(job.processor->Process(-2147483648.0, 2147483647.0));
    const auto whole = Output(target);
    // Output corners are truncated: within one unit of the band's ends either answer is right.
    auto meeting = [&](double lo, double hi) {
        std::vector<Triangle> out;
        for (const Triangle& t : whole) {
            const int32_t zl = std::min({t[0][2], t[1][2], t[2][2]}), zh = std::max({t[0][2], t[1][2], t[2][2]});
            // A triangle belongs to the band when its z range touches it, ends included; it is not
            // cut at the band's limits.
            if (zh >= lo && zl <= hi)
                out.push_back(t);
        }
        return Canonical(out);
    };
    for (auto [lo, hi] : {std::pair{5000.0, 6000.0}, {20500.0, 30000.0}, {-1000.0, 300.0}, {-100000.0, -5000.0}}) {
        SCOPED_TRACE(testing::Message() << lo << " " << hi);
        // Each run has to replace the previous output. Triangles left from an earlier band would
        // fail the check against the outer set.
        ASSERT_TRUE(job.processor->Process(lo, hi));
        const auto band = Canonical(Output(target));
        // For the band 5000 to 6000, triangles meeting 5001 to 5999 must be present, and those
        // present must meet 4999 to 6001.
        const auto inner = meeting(lo + 1, hi - 1), outer = meeting(lo - 1, hi + 1);
        EXPECT_TRUE(std::includes(band.begin(), band.end(), inner.begin(), inner.end()));
        EXPECT_TRUE(std::includes(outer.begin(), outer.end(), band.begin(), band.end()));
        // Only the last band lies wholly below the displaced cube, whose lowest possible point is
        // -1500. The band from 20500 up still meets the raised top face.
        EXPECT_EQ(band.empty(), lo < -10000);
    }
}

TEST(UVTextureProcessor, FirstOfOverlappingTexturesWins)
{
    MStlBase grid;
    fixtures::AddGrid(grid, 2, 1000);
    const auto tris = fixtures::Triangles(grid);
    MStlTexture* a = AddTexture(grid, 2, 2, [](int, int) { return 0u; });
    MStlTexture* b = AddTexture(grid, 2, 2, [](int, int) { return 0u; });
    MapFaces(*a, tris, 2000);
    MapFaces(*b, tris, 2000);
    for (auto [first, second, z] : {std::tuple{a, b, 300}, {b, a, 800}}) {
        // Black pixels take the low height, and each texture keeps its own low value in both runs:
        // 300 for a, 800 for b. Only the order of the entries changes, so it alone decides the
        // winner, not the order of creation.
        const auto out = Displace(grid, {{first, first == a ? 300 : 800, 0}, {second, second == a ? 300 : 800, 0}});
        ASSERT_FALSE(out.empty());
        for (const Triangle& t : out)
            for (const Point& p : t)
                EXPECT_EQ(p[2], z);
    }
}

TEST(UVTextureProcessor, RefusesWhatWouldLoseOrExhaust)
{
    MStlBase cube;
    fixtures::AddCube(cube, 20000);
    MStlTexture* texture = AddTexture(cube, 8, 8, kChecker);
    MapFaces(*texture, fixtures::Triangles(cube), 20000);

    // Writing into the source would empty it first.
    UVTextureJob self(&cube, &cube);
    self.entries = {{texture, 0, 1500}};
    BuildUVTextureProcessor(self);
    EXPECT_FALSE(self.processor->Process(-1e9, 1e9));
    EXPECT_EQ(cube.CountTriangles(), 12u);

    MStlBase target;
    // These 12 triangles have to survive every refusal below, since a refused run must not empty
    // the target.
    fixtures::AddCube(target, 10);
    UVTextureJob job(&cube, &target);
    job.entries = {{texture, 0, 1500}};
    job.resolution = 0;
    BuildUVTextureProcessor(job);
    // A resolution of 0 is raised to a tolerance of 1.
    EXPECT_EQ(job.processor->tolerance, 1);
    // A band whose lower end lies above its upper end is refused.
    EXPECT_FALSE(job.processor->Process(10, 5));
    job.processor->maxEdge = 0;
    EXPECT_FALSE(job.processor->Process(-1e9, 1e9));
    EXPECT_EQ(target.CountTriangles(), 12u);

    // One unit of resolution on a checker would make billions of leaves: the caps stop it.
    job.processor->maxEdge = DBL_MAX;
    job.processor->maxLeaves = 100000;
    job.processor->maxQueue = 20000;
    EXPECT_FALSE(job.processor->Process(-1e9, 1e9));
    EXPECT_EQ(target.CountTriangles(), 12u);
    job.resolution = 1000;
    // The tolerance is set when the processor is built, so the changed resolution needs another
    // build before the run.
    BuildUVTextureProcessor(job);
    EXPECT_TRUE(job.processor->Process(-1e9, 1e9));
    EXPECT_GT(target.CountTriangles(), 12u);
}
