// Triangles of a welded grid, 1, 2 and 4 M, into static and static shared Direct3D 9 streams
// on the recording device's heap buffers (its log off), beside a plain copy of the same
// converted bytes into one buffer. Before timing, each size's chunks are checked against the
// input and the allocations of a fill are counted: none may grow with the triangles. Items
// are triangles.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/d3d/D3D9.h"
#include "render/d3d/RendersD3D.h"
#include "render/d3d/StreamsD3D9.h"

#include "CountedAllocations.h"

namespace {

// A grid of 1024 columns: triangle t is one half of cell t / 2; its corners are shared with
// its neighbours, so a shared stream welds about six triangles to a vertex.
constexpr int64_t kColumns = 1024;

IVVertexPN Corner(int64_t column, int64_t row)
{
    return {{float(column), float(row), float((column * 7 + row * 3) % 11)}, {0.f, 0.f, 1.f}};
}

template <class Visit> void ForEachTriangle(int64_t triangles, Visit&& visit)
{
    for (int64_t t = 0; t < triangles; ++t) {
        const int64_t cell = t / 2, column = cell % kColumns, row = cell / kColumns;
        const IVVertexPN a = Corner(column, row), b = Corner(column + 1, row), c = Corner(column + 1, row + 1),
                         d = Corner(column, row + 1);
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

template <class Stream> std::unique_ptr<Stream> Fill(int64_t triangles)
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
template <class Stream> bool Check(int64_t triangles)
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

// Allocations of a fill of n triangles, divided by its chunks: a constant, not a count of
// triangles (the per-chunk record, buffer and vector growth).
template <class Stream> double AllocationsPerChunk(int64_t triangles, double* perTriangle)
{
    Fill<Stream>(1000); // the first fill sizes what is reused later
    const long before = long(benchalloc::AllocationCount());
    auto stream = Fill<Stream>(triangles);
    const long made = long(benchalloc::AllocationCount()) - before;
    *perTriangle = double(made) / double(triangles);
    return double(made) / double(stream->Chunks().size());
}

template <class Stream> void Run(benchmark::State& state)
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
    state.SetItemsProcessed(state.iterations() * triangles);
    state.counters["ns/triangle"] =
        benchmark::Counter(double(triangles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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
    state.SetItemsProcessed(state.iterations() * triangles);
    state.counters["ns/triangle"] =
        benchmark::Counter(double(triangles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_StaticStream)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharedStream)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopy)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
