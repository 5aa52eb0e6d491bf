// Slice stacks parking and reloading slice components: slices of one 2000-point contour
// (a 16 KB record each) under the MultipleTempFiles and SingleTempFile strategies, beside
// sequential MFile writes and reads of the same records. The argument is the number of
// slices; per-slice times should not grow with it. Counters: bytes per second, the loaded
// contour components after the pass and the strategy's budget; beside them what the rings
// alone cost (walk, drop, build, no file) and MFile's writes and reads apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/files/MFile.h"
#include "platform/tests/TempFolder.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"

namespace {

constexpr uint32_t kPoints = 2000;
constexpr int64_t kRecordBytes = 8 + 4 + int64_t(kPoints) * 8;

void FillSlice(M2DSlice& slice, int32_t seed)
{
    M2DSliceContoursAccess c = slice.EditContours();
    M2DSliceContour* contour = c->AddContour();
    for (uint32_t i = 0; i < kPoints; ++i)
        contour->AddPoint(seed + int32_t(i), int32_t(i) * 3 - seed);
}

std::unique_ptr<M2DSliceStack> Stack(int strategy)
{
    auto stack = std::make_unique<M2DSliceStack>();
    stack->SetCachingStrategy(strategy);
    return stack;
}

size_t LoadedContours(M2DSliceStack& stack)
{
    size_t n = 0;
    for (uint32_t i = 0; i < stack.GetSliceCount(); ++i)
        n += static_cast<M2DSliceStackSlice*>(stack.GetSlice(i))->IsLoaded(M2DSliceStackSlice::Contours);
    return n;
}

// Contour components kept in memory by both strategies.
constexpr double kBudget = 100;

// Adding slices bottom up: every slice past the budget parks an earlier one. The slices
// are made before the clock runs.
void BM_ParkWhileFilling(benchmark::State& state, int strategy)
{
    const int slices = int(state.range(0));
    int64_t parked = 0;
    size_t loaded = 0, held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<M2DSlice>> made;
        for (int i = 0; i < slices; ++i) {
            made.push_back(std::make_unique<M2DSlice>(M2DSliceZRange(i * 100)));
            FillSlice(*made.back(), i);
        }
        auto stack = Stack(strategy);
        state.ResumeTiming();
        for (auto& slice : made)
            stack->AddSlice(*slice, true);
        state.PauseTiming();
        loaded = LoadedContours(*stack);
        held = stack->GetSliceCount();
        parked += int64_t(slices) - int64_t(loaded);
        stack.reset();
        made.clear();
        state.ResumeTiming();
    }
    if (held != size_t(slices) || loaded > kBudget)
        state.SkipWithError("slices lost or more in memory than the budget");
    state.SetBytesProcessed(parked * kRecordBytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * slices);
    state.counters["loaded"] = double(loaded);
    state.counters["budget"] = kBudget;
}

// One pass over a filled stack: each slice is read back and an unchanged one dropped.
void BM_ReloadPass(benchmark::State& state, int strategy)
{
    const int slices = int(state.range(0));
    auto stack = Stack(strategy);
    for (int i = 0; i < slices; ++i) {
        M2DSlice slice{M2DSliceZRange(i * 100)};
        FillSlice(slice, i);
        stack->AddSlice(slice, true);
    }
    int64_t reloaded = 0, wrong = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < uint32_t(slices); ++i) {
            M2DSlice* s = stack->GetSlice(i);
            reloaded += !static_cast<M2DSliceStackSlice*>(s)->IsLoaded(M2DSliceStackSlice::Contours);
            s->LoadContours();
            const M2DSliceContour* c = s->GetContours().GetLayer().head;
            wrong += !c || c->pointCount != kPoints;
        }
    }
    if (wrong || LoadedContours(*stack) > kBudget)
        state.SkipWithError("a slice read back wrong or more in memory than the budget");
    state.SetBytesProcessed(reloaded * kRecordBytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * slices);
    state.counters["loaded"] = double(LoadedContours(*stack));
    state.counters["budget"] = kBudget;
}

// The component operations alone: fresh free slices parked into one temporary file and
// loaded back, without a stack around them.
void BM_ParkAndLoadComponents(benchmark::State& state)
{
    const int slices = int(state.range(0));
    double parkSeconds = 0, loadSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<M2DSlice>> all;
        for (int i = 0; i < slices; ++i) {
            all.push_back(std::make_unique<M2DSlice>(M2DSliceZRange(i)));
            FillSlice(*all.back(), i);
        }
        const M2DSliceTempFile::Ptr file = M2DSliceTempFile::Create(77, 0);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        for (auto& s : all)
            s->GetContours().ParkInTempFile(file);
        auto middle = std::chrono::steady_clock::now();
        for (auto& s : all)
            s->GetContours().LoadFromTempFile();
        auto end = std::chrono::steady_clock::now();
        parkSeconds += std::chrono::duration<double>(middle - start).count();
        loadSeconds += std::chrono::duration<double>(end - middle).count();
        state.PauseTiming();
        all.clear();
        state.ResumeTiming();
    }
    const double bytes = double(state.iterations()) * slices * kRecordBytes;
    state.counters["park_MB/s"] = bytes / parkSeconds / 1e6;
    state.counters["load_MB/s"] = bytes / loadSeconds / 1e6;
    state.SetItemsProcessed(int64_t(state.iterations()) * slices);
}

// The floor under parking and loading, that is what the rings' layout allows: the same
// contours walked point by point into one array (walk), their pages given back (drop) and
// rings built again from the array (build, in one pass as a reload builds them), with no
// file in between. Each point is an element of its own in its contour's pool, a multiple
// of the 8 bytes it stores.
void BM_ContourCopyInMemory(benchmark::State& state)
{
    const int slices = int(state.range(0));
    double walkSeconds = 0, dropSeconds = 0, buildSeconds = 0;
    std::vector<int32_t> values(kPoints * 2);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<M2DSlice>> all;
        for (int i = 0; i < slices; ++i) {
            all.push_back(std::make_unique<M2DSlice>(M2DSliceZRange(i)));
            FillSlice(*all.back(), i);
        }
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        for (auto& s : all) {
            const M2DSliceContour* c = s->GetContours().GetLayer().head;
            const M2DSliceContourPoint* p = c->head;
            for (uint32_t k = 0; k < c->pointCount; ++k, p = M2DSliceContour::Next(p)) {
                // As far ahead as parking fetches.
                __builtin_prefetch(reinterpret_cast<const char*>(p) + 2048);
                values[2 * k] = p->x;
                values[2 * k + 1] = p->y;
            }
            benchmark::DoNotOptimize(values.data());
        }
        auto walked = std::chrono::steady_clock::now();
        for (auto& s : all)
            s->GetContours().ClearData();
        auto middle = std::chrono::steady_clock::now();
        for (auto& s : all) {
            // Linked in one pass over fresh pool slots, as a reload links them.
            M2DSliceContour* c = s->GetContours().GetLayer().AddContour();
            M2DSliceContourPoint* last = nullptr;
            c->pool.AllocateMany(kPoints, [&](M2DSliceContourPoint* p, uint32_t k) {
                p->x = values[2 * k];
                p->y = values[2 * k + 1];
                p->previous = last;
                if (last)
                    last->next = p;
                else
                    c->head = p;
                last = p;
            });
            last->next = c->head;
            c->head->previous = last;
            c->pointCount = kPoints;
        }
        auto end = std::chrono::steady_clock::now();
        walkSeconds += std::chrono::duration<double>(walked - start).count();
        dropSeconds += std::chrono::duration<double>(middle - walked).count();
        buildSeconds += std::chrono::duration<double>(end - middle).count();
        state.PauseTiming();
        all.clear();
        state.ResumeTiming();
    }
    const double bytes = double(state.iterations()) * slices * kRecordBytes;
    state.counters["walk_MB/s"] = bytes / walkSeconds / 1e6;
    state.counters["drop_MB/s"] = bytes / dropSeconds / 1e6;
    state.counters["build_MB/s"] = bytes / buildSeconds / 1e6;
    state.counters["page_bytes_per_record_byte"] =
        double(m3dpages::PAGE_SIZE) / MCyclicMemoryPool<M2DSliceContourPoint>::BLOCK_SIZE / 8;
    state.SetItemsProcessed(int64_t(state.iterations()) * slices);
}

// The same records written and read with MFile, one after the other.
void BM_MFileSequential(benchmark::State& state)
{
    const int slices = int(state.range(0));
    const testsupport::TempFolder tmp("benchslices");
    const MFileName records(tmp.WFile("records.bin").c_str());
    std::vector<int32_t> record(kPoints * 2);
    for (uint32_t i = 0; i < record.size(); ++i)
        record[i] = int32_t(i);
    const char letters[] = "Contours";
    int64_t bytes = 0;
    double writeSeconds = 0, readSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        MFile file(M2DSliceTempFile::BUFFER_SIZE);
        file.OPEN_UPDATE(records);
        for (int i = 0; i < slices; ++i) {
            const int32_t height = i;
            file.WRITE(letters, 8);
            file.WRITE(&height, 1);
            file.WRITE(record.data(), unsigned(record.size()));
        }
        file.FLUSH();
        auto middle = std::chrono::steady_clock::now();
        file.SEEK(0, 0);
        char read[8];
        int32_t height;
        for (int i = 0; i < slices; ++i) {
            file.READ(read, 8);
            file.READ(&height, 1);
            file.READ(record.data(), unsigned(record.size()));
        }
        auto end = std::chrono::steady_clock::now();
        writeSeconds += std::chrono::duration<double>(middle - start).count();
        readSeconds += std::chrono::duration<double>(end - middle).count();
        file.CLOSE();
        std::remove(tmp.File("records.bin").c_str());
        bytes += 2 * int64_t(slices) * kRecordBytes;
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * slices);
    const double one = double(state.iterations()) * slices * kRecordBytes;
    state.counters["write_MB/s"] = one / writeSeconds / 1e6;
    state.counters["read_MB/s"] = one / readSeconds / 1e6;
}

} // namespace

BENCHMARK_CAPTURE(BM_ParkWhileFilling, MultipleTempFiles, M2DSliceStack::MultipleTempFiles)
    ->Arg(1250)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParkWhileFilling, SingleTempFile, M2DSliceStack::SingleTempFile)
    ->Arg(1250)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReloadPass, MultipleTempFiles, M2DSliceStack::MultipleTempFiles)
    ->Arg(1250)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReloadPass, SingleTempFile, M2DSliceStack::SingleTempFile)
    ->Arg(1250)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParkAndLoadComponents)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContourCopyInMemory)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MFileSequential)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);
