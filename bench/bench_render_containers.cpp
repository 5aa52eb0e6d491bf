// Part meshes (a torus of 1, 2 and 4 M triangles, in standard and in compact storage) into
// buffer-object streams on Mesa through the triangle container: flat, smooth from the
// per-triangle cache (dynamic stream) and smooth computed (static stream). Before timing,
// the first chunk of a flat fill is read back and checked against the mesh, and the
// allocations of a fill are counted: none may grow with the triangles. Items are triangles.
// Then frames of an unchanged 1 M and 4 M-triangle part at 1280 x 800 (the container only
// draws what it filled) beside a plain OpenGL draw of the same vertex bytes, frames
// interleaved, medians; the first fill is reported beside them. Fills are timed by the
// clock: Mesa rasterises on threads of its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "render/gl/StreamsOGL.h"
#include "render/mesh/MeshContainers.h"

#include "CountedAllocations.h"
#include "PlainGlPeer.h"
#include "StlBenchMeshes.h"

namespace {

constexpr int kFrameW = 1280, kFrameH = 800;

benchgl::Rig& TheGl()
{
    static benchgl::Rig rig(kFrameW, kFrameH);
    static const bool placed = [] {
        if (!rig.render)
            return false;
        // The torus (about ±7e6 across, ±2e6 deep) onto the window, inside the depth range.
        const float s = 760.f / 14.2e6f;
        const float world[16] = {s, 0, 0, kFrameW / 2.f, 0, s, 0, kFrameH / 2.f, 0, 0, 1e-7f, 0.5f, 0, 0, 0, 1};
        rig.render->SetWorldMatrix(world);
        return true;
    }();
    (void)placed;
    return rig;
}

// One mesh per size and storage, built once for the process.
MStlBase& Mesh(int64_t triangles, bool compact)
{
    static std::map<std::pair<int64_t, bool>, std::unique_ptr<MStlBase>> meshes;
    const std::pair<int64_t, bool> key{triangles, compact};
    if (auto found = meshes.find(key); found != meshes.end())
        return *found->second;
    // One mesh lives at a time: 4 M triangles in two storages do not fit beside others.
    meshes.clear();
    auto& mesh = meshes[key];
    mesh = std::make_unique<MStlBase>();
    benchmeshes::Build(*mesh, benchmeshes::TorusSoup(triangles, false));
    if (compact)
        mesh->GetHybrid().SetStorageState(MStlStorageState::Compact);
    return *mesh;
}

using GlStream = IVVertexStreamStaticVBOOGL<IVVertexPN>;

std::array<float, 9> Sorted(const float* a, const float* b, const float* c)
{
    std::array<std::array<float, 3>, 3> p{{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}}};
    std::sort(p.begin(), p.end());
    return {p[0][0], p[0][1], p[0][2], p[1][0], p[1][1], p[1][2], p[2][0], p[2][1], p[2][2]};
}

// The first chunk holds the mesh's first triangles (standard: in list order; compact: by
// index), each with its three corners.
bool FirstChunkHoldsTheMesh(MStlBase& mesh, const GlStream& stream)
{
    if (stream.ChunkCount() == 0)
        return false;
    std::vector<float> bytes;
    benchgl::PlainGlPeer::ReadBack(stream.GetChunk(0).GetName(), stream.GetChunk(0).GetCount(), bytes);
    const size_t triangles = bytes.size() / 18;
    if (triangles == 0)
        return false;
    std::vector<std::array<float, 9>> expected;
    if (mesh.GetHybrid().GetState() == MStlStorageState::Standard) {
        MStlTriangleCursor cursor(&mesh);
        while (expected.size() < triangles) {
            const MStlTriangle* t = cursor.Take();
            if (!t)
                return false;
            float p[3][3];
            for (int k = 0; k < 3; ++k)
                p[k][0] = float(t->points[k]->x), p[k][1] = float(t->points[k]->y), p[k][2] = float(t->points[k]->z);
            expected.push_back(Sorted(p[0], p[1], p[2]));
        }
    } else {
        const MStlCompact& compact = mesh.GetHybrid().GetCompact();
        for (uint32_t i = 0; i < triangles && i < compact.GetTriangleCount(); ++i) {
            float p[3][3];
            for (int k = 0; k < 3; ++k) {
                const MStlCompactPoint& q = compact.GetPoint(compact.GetTriangle(i).corners[k]);
                p[k][0] = float(q.x), p[k][1] = float(q.y), p[k][2] = float(q.z);
            }
            expected.push_back(Sorted(p[0], p[1], p[2]));
        }
    }
    if (expected.size() != triangles)
        return false;
    for (size_t t = 0; t < triangles; ++t)
        if (Sorted(&bytes[18 * t], &bytes[18 * t + 6], &bytes[18 * t + 12]) != expected[t])
            return false;
    return true;
}

void CountTriangles(benchmark::State& state, int64_t triangles)
{
    state.SetItemsProcessed(state.iterations() * triangles);
    state.counters["ns/triangle"] = benchmark::Counter(
        double(triangles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

enum Mode { kFlat, kSmoothCached, kSmoothStatic };

// A fill as a frame makes it: the dynamic container refills at every draw, the static ones
// after their stream was dropped.
void FillOnce(IVVertexContainerSTLDataTriangles& container, IVRender* render, bool dynamic)
{
    if (!dynamic)
        container.IVVertexContainerSTLData::Invalidate();
    container.Draw(render);
    glFinish();
}

void RunFill(benchmark::State& state, Mode mode, bool compact)
{
    const int64_t triangles = state.range(0);
    benchgl::Rig& gl = TheGl();
    if (!gl.render) {
        state.SkipWithError("no OpenGL back-end on Mesa");
        return;
    }
    MStlBase& mesh = Mesh(triangles, compact);
    {
        IVVertexContainerSTLDataTriangles flat(&mesh);
        flat.Draw(gl.render);
        const auto* stream = dynamic_cast<const GlStream*>(flat.GetStream());
        if (!stream || !FirstChunkHoldsTheMesh(mesh, *stream)) {
            state.SkipWithError("the first chunk does not hold the mesh");
            return;
        }
    }
    IVVertexContainerSTLDataTriangles container(&mesh);
    const bool dynamic = mode == kSmoothCached;
    container.SetDynamic(dynamic);
    container.SetSmooth(mode != kFlat);
    FillOnce(container, gl.render, dynamic); // the cache and the streams' staging are made here
    const long before = long(benchalloc::AllocationCount());
    FillOnce(container, gl.render, dynamic);
    const double perTriangle = double(long(benchalloc::AllocationCount()) - before) / double(triangles);
    if (perTriangle > 0.01) {
        state.SkipWithError("allocations grow with the triangles");
        return;
    }
    for (auto _ : state)
        FillOnce(container, gl.render, dynamic);
    CountTriangles(state, triangles);
    state.counters["allocs/triangle"] = perTriangle;
}

void BM_FillFlat(benchmark::State& state)
{
    RunFill(state, kFlat, false);
}
void BM_FillSmoothCached(benchmark::State& state)
{
    RunFill(state, kSmoothCached, false);
}
void BM_FillSmoothStatic(benchmark::State& state)
{
    RunFill(state, kSmoothStatic, false);
}
void BM_FillFlatCompact(benchmark::State& state)
{
    RunFill(state, kFlat, true);
}
void BM_FillSmoothCachedCompact(benchmark::State& state)
{
    RunFill(state, kSmoothCached, true);
}
void BM_FillSmoothStaticCompact(benchmark::State& state)
{
    RunFill(state, kSmoothStatic, true);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0. : v[v.size() / 2];
}

// Frames of the filled static container and of the plain program, alternately; each is
// cleared, drawn, finished and read back as the view presents. Counters in milliseconds.
void BM_FrameBesidePlainGl(benchmark::State& state)
{
    const int64_t triangles = state.range(0);
    benchgl::Rig& gl = TheGl();
    if (!gl.render) {
        state.SkipWithError("no OpenGL back-end on Mesa");
        return;
    }
    MStlBase& mesh = Mesh(triangles, false);
    IVVertexContainerSTLDataTriangles container(&mesh);
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> mine, theirs;
    auto f0 = Clock::now();
    gl.Clear();
    container.Draw(gl.render);
    gl.Finish(mine);
    const double firstMs = std::chrono::duration<double, std::milli>(Clock::now() - f0).count();
    const auto* stream = dynamic_cast<const GlStream*>(container.GetStream());
    if (!stream) {
        state.SkipWithError("not a buffer-object stream");
        return;
    }
    std::vector<float> bytes;
    for (size_t i = 0; i < stream->ChunkCount(); ++i)
        benchgl::PlainGlPeer::ReadBack(stream->GetChunk(i).GetName(), stream->GetChunk(i).GetCount(), bytes);
    const benchgl::PlainGlPeer peer(bytes);

    gl.Clear();
    container.Draw(gl.render);
    gl.Finish(mine);
    gl.Clear();
    peer.Draw();
    gl.Finish(theirs);
    int lit = 0, differ = 0;
    for (int y = 7; y < kFrameH; y += 37)
        for (int x = 5; x < kFrameW; x += 41) {
            const size_t at = (size_t(y) * kFrameW + size_t(x)) * 4;
            lit += mine[at] != 0 || theirs[at] != 0;
            differ += (mine[at] != 0) != (theirs[at] != 0);
        }
    if (lit == 0 || differ * 20 > lit) {
        state.SkipWithError("the container's picture does not cover the plain program's");
        return;
    }

    std::vector<double> ownMs, peerMs;
    for (auto _ : state) {
        auto t0 = Clock::now();
        gl.Clear();
        container.Draw(gl.render);
        gl.Finish(mine);
        auto t1 = Clock::now();
        gl.Clear();
        peer.Draw();
        gl.Finish(theirs);
        auto t2 = Clock::now();
        ownMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        peerMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    const double s = Median(ownMs), p = Median(peerMs);
    state.counters["first_fill_ms"] = firstMs;
    state.counters["frame_ms"] = s;
    state.counters["plain_gl_ms"] = p;
    state.counters["fps"] = s > 0 ? 1000. / s : 0.;
    state.counters["plain_gl_fps"] = p > 0 ? 1000. / p : 0.;
    state.counters["ratio"] = p > 0 ? s / p : 0.;
}

} // namespace

#define FILL_SIZES ->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->UseRealTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FillFlat) FILL_SIZES;
BENCHMARK(BM_FillSmoothCached) FILL_SIZES;
BENCHMARK(BM_FillSmoothStatic) FILL_SIZES;
BENCHMARK(BM_FillFlatCompact) FILL_SIZES;
BENCHMARK(BM_FillSmoothCachedCompact) FILL_SIZES;
BENCHMARK(BM_FillSmoothStaticCompact) FILL_SIZES;
BENCHMARK(BM_FrameBesidePlainGl)->Arg(1 << 20)->Arg(4 << 20)->Iterations(9)->Unit(benchmark::kMillisecond);
