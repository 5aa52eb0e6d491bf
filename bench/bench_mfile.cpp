// MFile typed transfers of 256 MB of floats, in machine order and in swapped
// (big-endian, file code 0) order, against plain fread/fwrite of the same bytes.
// The argument is the number of floats moved per call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files/MFile.h"

namespace {

// One source array of 67,108,864 floats is moved to or from a temporary file in calls of a chosen
// size, through stdio and through MFile with file code 7 or 0. The benchmarks share one workspace,
// built on first use, which owns the folder, the source array and the array that reads fill. Read
// runs prepare their input file before the timed loop, and a file already there is reused. MFile
// reads compare what arrived with the source once timing is over.
constexpr size_t kFloats = 256u * 1024u * 1024u / sizeof(float);

struct Workspace
{
    Workspace()
    {
        const char* base = std::getenv("TMPDIR");
        // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
        // buffer. Only on success does the result become the folder.
        std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/benchmfileXXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            dir = pattern;
        values.resize(kFloats);
        // Each entry is half its index, for example 1.5 at index 3. None is NaN, which matters
        // because MFileRead compares whole vectors with != and a NaN would differ from itself.
        for (size_t i = 0; i < kFloats; ++i)
            values[i] = static_cast<float>(i) * 0.5f;
        // Reads write through raw pointers into this array, so it must have its full length
        // beforehand.
        back.resize(kFloats);
    }
    ~Workspace()
    {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
    std::string Path(const char* leaf) const { return dir + "/" + leaf; }
    MFileName Name(const char* leaf) const
    {
        const std::string path = Path(leaf);
        // Each byte becomes one wide character without decoding, so the path has to be plain
        // ASCII.
        return MFileName(std::wstring(path.begin(), path.end()).c_str());
    }
    // A file holding the floats in the order given.
    void Prepare(const char* leaf, unsigned char order)
    {
        // Only the name is checked, not the byte order inside, so a leaf must stay tied to one
        // order: read7.bin to 7 and read0.bin to 0.
        if (std::filesystem::exists(Path(leaf)))
            return;
        MFile file;
        file.SET_FILESWAP(order);
        file.OPEN_WRITE(Name(leaf));
        file.WRITE(values.data(), static_cast<unsigned>(kFloats));
        file.CLOSE();
    }

    std::string dir;
    std::vector<float> values;
    std::vector<float> back;
};

Workspace& Work()
{
    // Destroyed at normal process exit, which removes the folder. Callers fetch it before their
    // loops, so filling the array is not timed.
    static Workspace work;
    return work;
}

void Finish(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFloats * sizeof(float)));
}

void BM_StdioWrite(benchmark::State& state)
{
    Workspace& w = Work();
    const size_t chunk = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        std::FILE* f = std::fopen(w.Path("stdio.bin").c_str(), "wb");
        // The last call is clipped to what remains. The registered sizes divide the array evenly,
        // for example 256 calls of 262,144 floats, so the clip matters only for other sizes.
        for (size_t i = 0; i < kFloats; i += chunk)
            std::fwrite(w.values.data() + i, sizeof(float), std::min(chunk, kFloats - i), f);
        // Closing flushes what stdio still buffers, so it belongs inside the timed part.
        std::fclose(f);
    }
    Finish(state);
}

void MFileWrite(benchmark::State& state, unsigned char order)
{
    Workspace& w = Work();
    const size_t chunk = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        MFile file;
        file.SET_FILESWAP(order);
        file.OPEN_WRITE(w.Name("mfile.bin"));
        for (size_t i = 0; i < kFloats; i += chunk)
            file.WRITE(w.values.data() + i, static_cast<unsigned>(std::min(chunk, kFloats - i)));
        file.CLOSE();
        // Asked after CLOSE, so the closing step has run before the result is judged.
        if (file.GET_RESULT() != 0)
            state.SkipWithError("write failed");
    }
    Finish(state);
}

void BM_MFileWriteMachine(benchmark::State& state)
{
    MFileWrite(state, 7);
}

void BM_MFileWriteSwapped(benchmark::State& state)
{
    MFileWrite(state, 0);
}

void BM_StdioRead(benchmark::State& state)
{
    Workspace& w = Work();
    // The same file serves the MFile machine-order read, so both read identical bytes.
    w.Prepare("read7.bin", 7);
    const size_t chunk = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        std::FILE* f = std::fopen(w.Path("read7.bin").c_str(), "rb");
        for (size_t i = 0; i < kFloats; i += chunk)
            std::fread(w.back.data() + i, sizeof(float), std::min(chunk, kFloats - i), f);
        std::fclose(f);
        benchmark::DoNotOptimize(w.back.data());
    }
    Finish(state);
}

void MFileRead(benchmark::State& state, unsigned char order, const char* leaf)
{
    Workspace& w = Work();
    w.Prepare(leaf, order);
    const size_t chunk = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        MFile file;
        file.SET_FILESWAP(order);
        file.OPEN_READ(w.Name(leaf));
        for (size_t i = 0; i < kFloats; i += chunk)
            file.READ(w.back.data() + i, static_cast<unsigned>(std::min(chunk, kFloats - i)));
        file.CLOSE();
        benchmark::DoNotOptimize(w.back.data());
    }
    // Compared once, outside the timing, so it covers what the last iteration left in the array.
    if (w.back != w.values)
        state.SkipWithError("read back differs");
    Finish(state);
}

void BM_MFileReadMachine(benchmark::State& state)
{
    MFileRead(state, 7, "read7.bin");
}

void BM_MFileReadSwapped(benchmark::State& state)
{
    MFileRead(state, 0, "read0.bin");
}

// Floats per call: small records, 1 MiB blocks, the whole array at once.
void Chunks(benchmark::internal::Benchmark* b)
{
    // The sizes are 64 bytes, 4 KiB, 1 MiB and 256 MiB per call. Wall-clock time is reported
    // because CPU time would leave out waiting for the disk.
    b->Arg(16)->Arg(1024)->Arg(262144)->Arg(static_cast<int64_t>(kFloats))->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_StdioWrite)->Apply(Chunks);
BENCHMARK(BM_MFileWriteMachine)->Apply(Chunks);
BENCHMARK(BM_MFileWriteSwapped)->Apply(Chunks);
BENCHMARK(BM_StdioRead)->Apply(Chunks);
BENCHMARK(BM_MFileReadMachine)->Apply(Chunks);
BENCHMARK(BM_MFileReadSwapped)->Apply(Chunks);

} // namespace
