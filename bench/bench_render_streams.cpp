// Triangles of a welded grid, 1, 2 and 4 M, into static and static shared Direct3D 9 streams
// on the recording device's heap buffers (its log off), beside a plain copy of the same
// converted bytes into one buffer. Before timing, each size's chunks are checked against the
// input and the allocations of a fill are counted: none may grow with the triangles. Items
// are triangles.
// The same grid into static and shared buffer-object streams on Mesa (a static stream draws
// at End, so its fill includes one draw) and into software streams; and a filled 1 M-triangle
// static stream drawn at 1280 x 800 beside a plain OpenGL draw of the same vertex bytes,
// the two pictures checked equal at sampled pixels first, frames interleaved, medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/d3d/D3D9.h"
#include "render/d3d/RendersD3D.h"
#include "render/d3d/StreamsD3D9.h"
#include "render/gl/StreamsOGL.h"
#include "render/soft/DisplaySurfaceSoft.h"
#include "render/soft/RenderSoft.h"
#include "render/soft/StreamSoft.h"

#include "CountedAllocations.h"
#include "PlainGlPeer.h"

namespace {

// A grid of 1024 columns: triangle t is one half of cell t / 2; its corners are shared with
// its neighbours, so a shared stream welds about six triangles to a vertex.
constexpr int64_t kColumns = 1024;

IVVertexPN Corner(int64_t column, int64_t row)
{
    return {{float(column), float(row), float((column * 7 + row * 3) % 11)}, {0.f, 0.f, 1.f}};
}

// The grid inside the identity projection's depth range, for the OpenGL and software renders.
IVVertexPN PixelCorner(int64_t column, int64_t row)
{
    return {{float(column), float(row), 0.5f + 0.01f * float((column * 7 + row * 3) % 11)}, {0.f, 0.f, 1.f}};
}

template <class Visit, class CornerAt = IVVertexPN (*)(int64_t, int64_t)>
void ForEachTriangle(int64_t triangles, Visit&& visit, CornerAt corner = &Corner)
{
    for (int64_t t = 0; t < triangles; ++t) {
        const int64_t cell = t / 2, column = cell % kColumns, row = cell / kColumns;
        const IVVertexPN a = corner(column, row), b = corner(column + 1, row), c = corner(column + 1, row + 1),
                         d = corner(column, row + 1);
        if (t % 2 == 0)
            visit(a, b, c);
        else
            visit(a, c, d);
    }
}

// The device and a render that draws nothing of its own.
struct Device {
    IDirect3DDevice9* device = nullptr;
    std::unique_ptr<IVRenderD3D9> render;
    Device()
    {
        hvn::d3d::InstallFakeDirect3D9({});
        hvn::d3d::SetFakeDirect3DLogging(false);
        device = hvn::d3d::CreateFakeDirect3DDevice9();
        SetProcessDirect3DDevice9(device);
        render = std::make_unique<IVRenderD3D9>(device);
    }
};

Device& TheDevice()
{
    static Device d;
    return d;
}

template <class Stream>
std::unique_ptr<Stream> Fill(int64_t triangles)
{
    auto stream = std::make_unique<Stream>(TheDevice().render.get());
    stream->BeginTriangles();
    ForEachTriangle(triangles, [&](const IVVertexPN& a, const IVVertexPN& b, const IVVertexPN& c) {
        stream->AddTriangle(a, b, c);
    });
    stream->End();
    return stream;
}

bool Same(const IVVertexPN& x, const IVVertexPN& y)
{
    const IVVertexPN converted = ToDirect3DVertex(y);
    return std::memcmp(&x, &converted, sizeof x) == 0;
}

// Vertices of a plain chunk in order; of a shared chunk through its index buffer.
size_t Entries(const IVVertexBufferStaticD3D9<IVVertexPN>& chunk)
{
    return chunk.count;
}
size_t Entries(const IVVertexBufferStaticSharedD3D9<IVVertexPN>& chunk)
{
    return chunk.indexCount;
}
size_t VertexAt(const IVVertexBufferStaticD3D9<IVVertexPN>&, size_t at)
{
    return at;
}
size_t VertexAt(const IVVertexBufferStaticSharedD3D9<IVVertexPN>& chunk, size_t at)
{
    return reinterpret_cast<const uint16_t*>(hvn::d3d::FakeDirect3DBufferData(chunk.indices))[at];
}

// Every chunk holds the input, converted and written a, c, b.
template <class Stream>
bool Check(int64_t triangles)
{
    auto stream = Fill<Stream>(triangles);
    const auto& chunks = stream->Chunks();
    size_t chunk = 0, at = 0;
    bool ok = true;
    ForEachTriangle(triangles, [&](const IVVertexPN& a, const IVVertexPN& b, const IVVertexPN& c) {
        if (!ok)
            return;
        if (at == Entries(*chunks[chunk])) {
            ++chunk;
            at = 0;
        }
        const auto& k = *chunks[chunk];
        const auto* data = reinterpret_cast<const IVVertexPN*>(hvn::d3d::FakeDirect3DBufferData(k.buffer));
        const size_t i = VertexAt(k, at), j = VertexAt(k, at + 1), l = VertexAt(k, at + 2);
        ok = i < k.count && j < k.count && l < k.count && Same(data[i], a) && Same(data[j], c) && Same(data[l], b);
        at += 3;
    });
    return ok && chunk + 1 == chunks.size();
}

// Items are triangles; ns/triangle is the time of one iteration over its triangles.
void CountTriangles(benchmark::State& state, int64_t triangles)
{
    state.SetItemsProcessed(state.iterations() * triangles);
    state.counters["ns/triangle"] = benchmark::Counter(
        double(triangles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Allocations of a fill of n triangles, divided by its chunks: a constant, not a count of
// triangles (the per-chunk record, buffer and vector growth).
template <class Stream>
double AllocationsPerChunk(int64_t triangles, double* perTriangle)
{
    Fill<Stream>(1000); // the first fill sizes what is reused later
    const long before = long(benchalloc::AllocationCount());
    auto stream = Fill<Stream>(triangles);
    const long made = long(benchalloc::AllocationCount()) - before;
    *perTriangle = double(made) / double(triangles);
    return double(made) / double(stream->Chunks().size());
}

template <class Stream>
void Run(benchmark::State& state)
{
    const int64_t triangles = state.range(0);
    if (!Check<Stream>(triangles)) {
        state.SkipWithError("the chunks do not hold the input");
        return;
    }
    double perTriangle = 0;
    const double perChunk = AllocationsPerChunk<Stream>(triangles, &perTriangle);
    if (perTriangle > 0.01) {
        state.SkipWithError("allocations grow with the triangles");
        return;
    }
    for (auto _ : state) {
        auto stream = Fill<Stream>(triangles);
        benchmark::DoNotOptimize(stream->Chunks().size());
        // Giving the device's buffers back is the fake's work, not the stream's.
        state.PauseTiming();
        stream.reset();
        state.ResumeTiming();
    }
    CountTriangles(state, triangles);
    state.counters["allocs/chunk"] = perChunk;
}

void BM_StaticStream(benchmark::State& state)
{
    Run<IVVertexStreamStaticD3D9<IVVertexPN, false>>(state);
}

void BM_SharedStream(benchmark::State& state)
{
    Run<IVVertexStreamStaticSharedD3D9<IVVertexPN, false>>(state);
}

// The floor: the same conversion written into one preallocated buffer, no chunks.
void BM_PlainCopy(benchmark::State& state)
{
    const int64_t triangles = state.range(0);
    std::vector<unsigned char> out(size_t(triangles) * 3 * sizeof(IVVertexPN));
    for (auto _ : state) {
        unsigned char* cursor = out.data();
        ForEachTriangle(triangles, [&](const IVVertexPN& a, const IVVertexPN& b, const IVVertexPN& c) {
            cursor = WriteDirect3DVertex(WriteDirect3DVertex(WriteDirect3DVertex(cursor, a), c), b);
        });
        benchmark::DoNotOptimize(out.data());
    }
    CountTriangles(state, triangles);
}

// --- OpenGL and software streams ---------------------------------------------------------

constexpr int kFrameW = 1280, kFrameH = 800;

benchgl::Rig& TheGl()
{
    static benchgl::Rig rig(kFrameW, kFrameH);
    return rig;
}

template <class Stream>
std::unique_ptr<Stream> FillOn(IVRender* render, int64_t triangles)
{
    auto stream = std::make_unique<Stream>(render);
    stream->BeginTriangles();
    ForEachTriangle(
        // Turned so that the faces look at the viewer through the renderers' row flip.
        triangles, [&](const IVVertexPN& a, const IVVertexPN& b, const IVVertexPN& c) { stream->AddTriangle(a, c, b); },
        &PixelCorner);
    stream->End();
    return stream;
}

template <class Stream>
void RunGlFill(benchmark::State& state)
{
    const int64_t triangles = state.range(0);
    benchgl::Rig& gl = TheGl();
    if (!gl.render) {
        state.SkipWithError("no OpenGL back-end on Mesa");
        return;
    }
    FillOn<Stream>(gl.render, 1000);
    const long before = long(benchalloc::AllocationCount());
    auto first = FillOn<Stream>(gl.render, triangles);
    const double perChunk = double(long(benchalloc::AllocationCount()) - before) / double(first->ChunkCount());
    first.reset();
    for (auto _ : state) {
        auto stream = FillOn<Stream>(gl.render, triangles);
        glFinish();
        benchmark::DoNotOptimize(stream->ChunkCount());
        state.PauseTiming();
        stream.reset();
        state.ResumeTiming();
    }
    CountTriangles(state, triangles);
    state.counters["allocs/chunk"] = perChunk;
}

void BM_GlStaticStream(benchmark::State& state)
{
    RunGlFill<IVVertexStreamStaticVBOOGL<IVVertexPN>>(state);
}

void BM_GlSharedStream(benchmark::State& state)
{
    RunGlFill<IVVertexStreamStaticSharedVBOOGL<IVVertexPN>>(state);
}

// A software stream hands each triangle to the software renderer as it arrives.
void BM_SoftwareStream(benchmark::State& state)
{
    const int64_t triangles = state.range(0);
    IVRenderSoft render;
    IVDisplaySurfaceSoft surface;
    if (!surface.SetWindowRect(RECT{0, 0, kFrameW, kFrameH}, true, nullptr) || !render.Attach(&surface, nullptr)) {
        state.SkipWithError("no software surface");
        return;
    }
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    render.SetProjectionMatrix(kIdentity);
    render.SetViewMatrix(kIdentity);
    render.SetWorldMatrix(kIdentity);
    render.SetMaterialColor(0x00FFFFFFu);
    FillOn<IVVertexStreamSoftware<IVVertexPN>>(&render, 1000);
    const long before = long(benchalloc::AllocationCount());
    FillOn<IVVertexStreamSoftware<IVVertexPN>>(&render, triangles);
    const double perTriangle = double(long(benchalloc::AllocationCount()) - before) / double(triangles);
    if (perTriangle > 0.01) {
        state.SkipWithError("allocations grow with the triangles");
        return;
    }
    for (auto _ : state) {
        surface.Clear(RGB(0, 0, 0), true, true);
        FillOn<IVVertexStreamSoftware<IVVertexPN>>(&render, triangles);
    }
    CountTriangles(state, triangles);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0. : v[v.size() / 2];
}

// One frame of the filled stream and one of the plain program, alternately; each is cleared,
// drawn, finished and read back. Counters are the medians in milliseconds.
void BM_DrawStreamBesidePlainGl(benchmark::State& state)
{
    const int64_t triangles = state.range(0);
    benchgl::Rig& gl = TheGl();
    if (!gl.render) {
        state.SkipWithError("no OpenGL back-end on Mesa");
        return;
    }
    auto stream = FillOn<IVVertexStreamStaticVBOOGL<IVVertexPN>>(gl.render, triangles);
    std::vector<float> bytes;
    for (size_t i = 0; i < stream->ChunkCount(); ++i)
        benchgl::PlainGlPeer::ReadBack(stream->GetChunk(i).GetName(), stream->GetChunk(i).GetCount(), bytes);
    const benchgl::PlainGlPeer peer(bytes);

    std::vector<uint8_t> mine, theirs;
    gl.Clear();
    stream->Render();
    gl.Finish(mine);
    gl.Clear();
    peer.Draw();
    gl.Finish(theirs);
    int lit = 0;
    for (int y = 7; y < kFrameH; y += 37)
        for (int x = 5; x < kFrameW; x += 41) {
            const size_t at = (size_t(y) * kFrameW + size_t(x)) * 4;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(mine[at + size_t(c)]) - int(theirs[at + size_t(c)])) > 2) {
                    state.SkipWithError("the stream's picture is not the plain program's");
                    return;
                }
            lit += mine[at] != 0;
        }
    if (lit == 0) {
        state.SkipWithError("the picture is empty");
        return;
    }

    using Clock = std::chrono::steady_clock;
    std::vector<double> streamMs, peerMs;
    for (auto _ : state) {
        auto t0 = Clock::now();
        gl.Clear();
        stream->Render();
        gl.Finish(mine);
        auto t1 = Clock::now();
        gl.Clear();
        peer.Draw();
        gl.Finish(theirs);
        auto t2 = Clock::now();
        streamMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        peerMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    const double s = Median(streamMs), p = Median(peerMs);
    state.counters["stream_ms"] = s;
    state.counters["plain_gl_ms"] = p;
    state.counters["stream_fps"] = s > 0 ? 1000. / s : 0.;
    state.counters["plain_gl_fps"] = p > 0 ? 1000. / p : 0.;
    state.counters["ratio"] = p > 0 ? s / p : 0.;
    state.counters["ns/triangle"] = s * 1e6 / double(triangles);
}

} // namespace

BENCHMARK(BM_StaticStream)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharedStream)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopy)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlStaticStream)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlSharedStream)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftwareStream)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawStreamBesidePlainGl)
    ->Arg(1 << 20)
    ->Arg(2 << 20)
    ->Arg(4 << 20)
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);
