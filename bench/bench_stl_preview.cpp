// STL previews drawn straight from the file at 1, 2 and 4 million triangles, binary and
// ASCII, against reading the same file twice with plain buffered reads. The preview should
// scale linearly, stay within three times the two reads and keep its memory flat (no mesh):
// the most heap the preview held at once beyond what was held before is reported.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "StlBenchMeshes.h"
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "document/dialogs/StlPreview.h"

// Every heap block is counted while it lives, so that the preview's peak can be read.
std::atomic<int64_t> g_live{0}, g_peak{0};

void* operator new(size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const int64_t live = g_live += int64_t(malloc_usable_size(p));
    int64_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return p;
}
void operator delete(void* p) noexcept
{
    if (p) {
        g_live -= int64_t(malloc_usable_size(p));
        std::free(p);
    }
}
void operator delete(void* p, size_t) noexcept
{
    operator delete(p);
}

namespace {

struct PreviewFile {
    std::string path;
    std::wstring wpath;
    int64_t triangles = 0;
    PreviewFile(int64_t n, bool ascii)
    {
        path = benchmeshes::TempPath("corvan-preview-") + ".stl";
        wpath.assign(path.begin(), path.end());
        const std::vector<int32_t> soup = benchmeshes::TorusSoup(n, false);
        triangles = ascii ? WriteAscii(soup) : benchmeshes::WriteBinaryStlMm(path, soup);
    }
    ~PreviewFile() { std::remove(path.c_str()); }

    int64_t WriteAscii(const std::vector<int32_t>& soup)
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return -1;
        std::fputs("solid torus\n", f);
        for (size_t t = 0; t < soup.size(); t += 9) {
            std::fputs(" facet normal 0 0 0\n  outer loop\n", f);
            for (int k = 0; k < 3; ++k)
                std::fprintf(f, "   vertex %.4f %.4f %.4f\n", soup[t + 3 * k] / 10000.0, soup[t + 3 * k + 1] / 10000.0,
                             soup[t + 3 * k + 2] / 10000.0);
            std::fputs("  endloop\n endfacet\n", f);
        }
        std::fputs("endsolid torus\n", f);
        return std::fclose(f) == 0 ? int64_t(soup.size() / 9) : -1;
    }
};

PreviewFile& FileOf(int64_t n, bool ascii)
{
    static std::map<std::pair<int64_t, bool>, std::unique_ptr<PreviewFile>> files;
    // One file at a time on disk: the large ASCII files are big.
    const std::pair<int64_t, bool> key{n, ascii};
    if (!files.count(key)) {
        files.clear();
        files[key] = std::make_unique<PreviewFile>(n, ascii);
    }
    return *files[key];
}

void Preview(benchmark::State& state, bool ascii)
{
    PreviewFile& f = FileOf(state.range(0), ascii);
    if (f.triangles <= 0) {
        state.SkipWithError("the STL file could not be written");
        return;
    }
    PreviewDib bitmap;
    bool drawn = true;
    const int64_t before = g_live.load();
    g_peak = before;
    for (auto _ : state) {
        drawn = RenderStlPreview(256, 256, bitmap, f.wpath, PreviewBackground()) && drawn;
        benchmark::DoNotOptimize(bitmap.GetPixel(128, 128));
    }
    // The torus covers the middle of the picture's width: some pixel there is no background.
    bool shaded = false;
    for (int x = 0; x < 256 && !shaded; ++x)
        shaded = bitmap.GetPixel(x, 128) != 0xFFFFFF;
    if (!drawn || !shaded)
        state.SkipWithError("no picture was drawn");
    state.counters["triangles"] = double(f.triangles);
    state.counters["heap_peak_MB"] = double(g_peak.load() - before) / (1 << 20);
}

void ReadTwice(benchmark::State& state, bool ascii)
{
    PreviewFile& f = FileOf(state.range(0), ascii);
    std::vector<unsigned char> block(1 << 16);
    int64_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (int pass = 0; pass < 2; ++pass) {
            MFile file(5000);
            file.OPEN_READ(MFileName(f.wpath.c_str()));
            unsigned got = 0;
            while ((got = file.READ(block.data(), unsigned(block.size()))) > 0)
                total += got;
            file.CLOSE();
        }
        benchmark::DoNotOptimize(total);
    }
    if (total == 0)
        state.SkipWithError("nothing read");
}

void BM_PreviewBinary(benchmark::State& state) { Preview(state, false); }
void BM_ReadTwiceBinary(benchmark::State& state) { ReadTwice(state, false); }
void BM_PreviewAscii(benchmark::State& state) { Preview(state, true); }
void BM_ReadTwiceAscii(benchmark::State& state) { ReadTwice(state, true); }

} // namespace

// Each size's preview next to its two reads, so that each file is written once.
BENCHMARK(BM_PreviewBinary)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTwiceBinary)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewBinary)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTwiceBinary)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewBinary)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTwiceBinary)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewAscii)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTwiceAscii)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewAscii)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTwiceAscii)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewAscii)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTwiceAscii)->Arg(4000000)->Unit(benchmark::kMillisecond);
