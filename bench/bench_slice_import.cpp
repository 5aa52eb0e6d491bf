// Slice files of 0.25 GB and 1 GB (CLI with long commands, SLC, SSL) imported by format code
// into an in-memory slice stack, beside the same bytes read as 32-bit x, y pairs into one
// contour of a cleared slice per layer, as bench_slice_files' BM_MFileReadToSlice does:
// the import should stay within twice that time, at the same time per byte for both sizes.
// Each file is imported once before timing and its layer and point counts checked. Reported:
// the growth of the peak resident memory during the timed import, the heap the filled stack
// holds, and that per layer (the peak should stay within the stack plus about one layer).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "common/files/MFile.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "slicing/formats/SliceFormatImport.h"
#include "slicing/layers/M2DSlice.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"

namespace {

constexpr int POINTS = 10000;

const std::string& Folder() { return benchfolder::Folder("bench-sliceimport-").Path(); }

// x, y of point i on a circle, in 1/100 mm.
void Point(int i, int& x, int& y)
{
    const double a = 2 * M_PI * i / POINTS;
    x = int(30000 + 25000 * std::cos(a));
    y = int(30000 + 25000 * std::sin(a));
}

template <class T>
void Put(std::string& out, T v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// One layer's bytes; the file header and end around them.
std::string LayerBytes(int16_t code, int layer)
{
    std::string out;
    int x = 0, y = 0;
    const float z = 0.01f * float(layer + 1);
    if (code == 0) {
        Put<uint16_t>(out, 127);
        Put<float>(out, float(layer + 1));
        Put<uint16_t>(out, 130);
        Put<int32_t>(out, 1);
        Put<int32_t>(out, 0);
        Put<int32_t>(out, POINTS + 1);
        for (int i = 0; i <= POINTS; ++i) {
            Point(i % POINTS, x, y);
            Put<float>(out, float(x));
            Put<float>(out, float(y));
        }
    } else if (code == 4) {
        Put<float>(out, z);
        Put<uint32_t>(out, 1);
        Put<uint32_t>(out, POINTS + 1);
        Put<uint32_t>(out, 0);
        for (int i = 0; i <= POINTS; ++i) {
            Point(i % POINTS, x, y);
            Put<float>(out, float(x) / 100);
            Put<float>(out, float(y) / 100);
        }
    } else {
        out += hvn::win::FormatA("Z %.2f 0.01\n", double(z));
        for (int i = 0; i < POINTS; ++i) {
            Point(i, x, y);
            out += hvn::win::FormatA("%.2f %.2f\n", x / 100.0, y / 100.0);
        }
        out += "C\n";
    }
    return out;
}

struct SliceFile {
    std::string path;
    int layers = 0;
    int64_t bytes = 0;
};

// A file of about `megabytes`, made once per code and size.
const SliceFile& Make(int16_t code, int megabytes)
{
    static std::vector<std::pair<std::pair<int16_t, int>, SliceFile>> made;
    for (const auto& [key, file] : made)
        if (key == std::pair{code, megabytes})
            return file;
    // One size at a time on disk.
    for (const auto& [key, file] : made)
        std::filesystem::remove(file.path);
    SliceFile f;
    f.path = Folder() + "/layers" + std::to_string(megabytes) + "." + std::to_string(code);
    std::ofstream out(f.path, std::ios::binary);
    if (code == 0)
        out << "$$HEADERSTART\n$$BINARY\n$$UNITS/0.01\n$$VERSION/200\n$$HEADEREND";
    else if (code == 4)
        out << "-SLCVER 2.0 -UNIT MM\r\n\x1a" << std::string(256, ' ') << '\0';
    else
        out << "Slice V0\nUNITS(MM)\nSLICES()\n";
    const int64_t target = int64_t(megabytes) << 20;
    const int64_t layerBytes = int64_t(LayerBytes(code, 0).size());
    f.layers = int(target / layerBytes);
    for (int l = 0; l < f.layers; ++l) {
        const std::string bytes = LayerBytes(code, l);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    if (code == 4) {
        std::string end;
        Put<float>(end, 0.01f * float(f.layers + 1));
        Put<uint32_t>(end, 0xFFFFFFFFu);
        out << end;
    } else if (code == 5) {
        out << "END\n";
    }
    out.close();
    f.bytes = int64_t(std::filesystem::file_size(f.path));
    made.push_back({{code, megabytes}, f});
    return made.back().second;
}

// Resident memory in MiB: the peak since the last reset, or now.
double ResidentMiB(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::strlen(field))) / 1024.0;
    return 0;
}
// Heap in use, MiB.
double HeapMiB()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

bool Import(const SliceFile& f, int16_t code, M2DSliceStack& stack)
{
    stack.SetCachingStrategy(M2DSliceStack::NoTempFiles);
    return ReadSliceFileByFormat({hvn::win::Utf8ToWide(f.path), &stack, -1}, code);
}

// Layers and contour points of the stack.
std::pair<uint32_t, uint64_t> Counts(M2DSliceStack& stack)
{
    uint64_t points = 0;
    for (uint32_t k = 0; k < stack.GetSliceCount(); ++k) {
        M2DSlice* s = stack.GetSlice(k);
        s->LoadContours();
        for (const M2DSliceContour* c = s->GetContours().GetLayer().head; c; c = c->next)
            points += c->pointCount;
    }
    return {stack.GetSliceCount(), points};
}

void BM_Import(benchmark::State& state)
{
    const int16_t code = int16_t(state.range(0));
    const SliceFile& f = Make(code, int(state.range(1)));
    {
        M2DSliceStack check;
        const bool ok = Import(f, code, check);
        const auto [layers, points] = Counts(check);
        // Every point of every layer, the closing repeat dropped; the slice-file class of SLC
        // also drops the points that lie in line with their neighbours (on the grid), the same
        // on every layer.
        M2DSlice* first = check.GetSlice(0);
        uint64_t perLayer = 0;
        if (first)
            for (const M2DSliceContour* c = first->GetContours().GetLayer().head; c; c = c->next)
                perLayer += c->pointCount;
        const bool pointsOk = code == 4 ? perLayer > POINTS / 2 && points == perLayer * uint64_t(f.layers)
                                        : points == uint64_t(f.layers) * POINTS;
        if (!ok || layers != uint32_t(f.layers) || !pointsOk) {
            state.SkipWithError(hvn::win::FormatA("import: %d layers, %llu points", int(layers),
                                                  (unsigned long long)points).c_str());
            return;
        }
    }
    double peak = 0, held = 0;
    for (auto _ : state) {
        // What the check's stack freed goes back to the system, so that the import's memory
        // shows in the resident size.
        malloc_trim(0);
        const double before = ResidentMiB("VmRSS:");
        const double heapBefore = HeapMiB();
        ResetPeak();
        M2DSliceStack stack;
        Import(f, code, stack);
        peak = ResidentMiB("VmHWM:") - before;
        held = HeapMiB() - heapBefore;
        state.PauseTiming();
        {
            M2DSliceStack gone;
            stack.Swap(gone);
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes);
    state.counters["peak_MiB"] = peak;
    state.counters["stack_MiB"] = held;
    state.counters["layer_MiB"] = held / f.layers;
    state.counters["ns_per_byte"] = benchmark::Counter(double(f.bytes) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same bytes as x, y pairs, one contour of POINTS points per cleared slice.
void BM_MFileReadToSlice(benchmark::State& state)
{
    const SliceFile& f = Make(int16_t(state.range(0)), int(state.range(1)));
    std::vector<int32_t> xy(size_t(POINTS) * 2);
    M2DSlice slice;
    int64_t bytes = 0;
    for (auto _ : state) {
        MFile in;
        in.OPEN_READ(MFileName(hvn::win::Utf8ToWide(f.path).c_str()));
        for (; in.READ(xy.data(), unsigned(xy.size())) == xy.size(); bytes += int64_t(xy.size()) * 4) {
            slice.Clear();
            {
                M2DSliceContoursAccess c = slice.EditContours();
                M2DSliceContour* k = c->AddContour();
                for (size_t i = 0; i < xy.size(); i += 2)
                    k->AddPoint(xy[i], xy[i + 1]);
            }
            slice.UpdateBounds();
        }
        in.CLOSE();
    }
    state.SetBytesProcessed(bytes);
    state.counters["ns_per_byte"] =
        benchmark::Counter(double(bytes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Per file the plain read first, then the import, so that each file is made once.
const bool registered = [] {
    for (int code : {0, 4, 5})
        for (int mib : {256, 1024}) {
            benchmark::RegisterBenchmark("BM_MFileReadToSlice", BM_MFileReadToSlice)
                ->ArgNames({"code", "MiB"})
                ->Args({code, mib})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
            benchmark::RegisterBenchmark("BM_Import", BM_Import)
                ->ArgNames({"code", "MiB"})
                ->Args({code, mib})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    return true;
}();

} // namespace
