// Saving and loading large blobs through the zip project container, beside raw zlib on
// the same bytes (same level, CRC-32, written to a file of the same folder).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include "BenchFolder.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

// Times four operations: saving and loading through MSAXWriter and MSAXReader, and saving and
// loading the same payload through bare zlib calls. SaveProject and RawDeflate do the writing for
// both directions; a load benchmark calls one of them once before its timed loop, then reads that
// file in each iteration. File names depend on the level alone, so a save at the same level
// replaces the earlier file. Loads count the bytes they get back and report an error when the
// total is off.
constexpr int kBlobBytes = 1 << 20;
// Must divide kBlobBytes exactly: the write loops pass full chunks with no shorter last one. Here
// 1048576 / 65536 gives 16 chunks a blob.
constexpr int kChunk = 1 << 16;

// Mesh-like data: small integers and repeated patterns with some noise.
const std::vector<char>& Payload()
{
    static const std::vector<char> data = [] {
        std::vector<char> d(kBlobBytes);
        // The fixed seed gives the same bytes in every run, so results at one level stay
        // comparable.
        std::mt19937 random(42);
        for (int i = 0; i < kBlobBytes; i += 4) {
            // The integer division makes three neighbouring values share a base: i = 24, 28 and 32
            // all give 6, plus noise of 0 to 15. The largest value is 262143 + 15, which the three
            // bytes stored below hold completely.
            const uint32_t v = (static_cast<uint32_t>(i) / 12) * 3 + (random() % 16);
            d[i] = static_cast<char>(v);
            d[i + 1] = static_cast<char>(v >> 8);
            d[i + 2] = static_cast<char>(v >> 16);
            d[i + 3] = static_cast<char>(random() % 3);
        }
        return d;
    }();
    return data;
}

// Hundreds of megabytes: gone when the program ends.
const std::string& Folder() { return benchfolder::Folder("bench-xmlpersist-").Path(); }

std::wstring ProjectPath(int level)
{
    return hvn::win::Utf8ToWide(Folder() + "/bench" + std::to_string(level) + ".corvan");
}

struct BlobPart : ISAXPersist {
    bool Write(MSAXWriter& w) const override
    {
        ISAXBlobWrite* blob = w.GetBlob();
        MSAXStreamBinaryOut* out = blob->GetStream();
        const std::vector<char>& data = Payload();
        for (int at = 0; at < kBlobBytes; at += kChunk)
            out->WriteBuffer(data.data() + at, kChunk);
        // The blob's stream is filled before the blob is handed over. The name has to match the
        // one BlobSink::HandleTag looks for.
        return w.WriteValue(L"Blob", blob);
    }
};

struct BlobSink : ISAXPersist {
    // Reused for every chunk of every blob; the contents are dropped and just the length is
    // counted.
    std::vector<char> buffer = std::vector<char>(kChunk);
    int64_t bytes = 0;
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag != L"Blob")
            return true;
        ISAXBlobRead* blob = nullptr;
        if (!r.ReadValue(blob))
            return false;
        int got;
        // A return of zero or less ends the blob. The count runs on over all blobs of the file, so
        // a sink serves a single parse.
        while ((got = blob->GetStream()->ReadBuffer(buffer.data(), kChunk)) > 0)
            bytes += got;
        return true;
    }
};

void SaveProject(int level, int blobs)
{
    MSAXWriter writer;
    writer.Open(ProjectPath(level).c_str(), SAX_ENCRYPTION_HVN32, static_cast<ESAXCompressionLevel>(level), true);
    BlobPart part;
    for (int i = 0; i < blobs; ++i)
        part.Write(writer);
    // Closing is part of the timed work in BM_ZipSave.
    writer.Close();
}

void BM_ZipSave(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    const int blobs = static_cast<int>(state.range(1));
    for (auto _ : state)
        SaveProject(level, blobs);
    state.SetBytesProcessed(state.iterations() * int64_t{blobs} * kBlobBytes);
}

void BM_ZipLoad(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    const int blobs = static_cast<int>(state.range(1));
    // Runs before the timed loop, so the load figures leave out the saving, and the benchmark can
    // run on its own.
    SaveProject(level, blobs);
    for (auto _ : state) {
        // A new sink for each iteration starts the byte count at zero again.
        BlobSink sink;
        MSAXReader reader;
        reader.Parse(ProjectPath(level).c_str(), &sink);
        // Widened before multiplying: 256 blobs fit an int, but 2048 blobs of this size would be
        // 2^31 and overflow it.
        if (sink.bytes != int64_t{blobs} * kBlobBytes)
            state.SkipWithError("blobs did not read back");
    }
    state.SetBytesProcessed(state.iterations() * int64_t{blobs} * kBlobBytes);
}

std::string RawPath(int level)
{
    return Folder() + "/raw" + std::to_string(level) + ".bin";
}

void RawDeflate(int level, int blobs)
{
    FILE* f = std::fopen(RawPath(level).c_str(), "wb");
    z_stream z{};
    // Negative window bits select raw deflate, without zlib header or checksum trailer.
    // BM_RawZlibLoad has to pass the same negative value to inflateInit2.
    deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> out(1 << 16);
    uLong crc = 0;
    const std::vector<char>& data = Payload();
    for (int b = 0; b < blobs; ++b) {
        for (int at = 0; at < kBlobBytes; at += kChunk) {
            const auto* in = reinterpret_cast<const unsigned char*>(data.data() + at);
            crc = crc32(crc, in, kChunk);
            z.next_in = const_cast<unsigned char*>(in);
            z.avail_in = kChunk;
            // One call may stop with input left when the output buffer is full, so it repeats
            // until the chunk is consumed. A call may also produce nothing, and then zero bytes
            // are written.
            while (z.avail_in > 0) {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                deflate(&z, Z_NO_FLUSH);
                std::fwrite(out.data(), 1, out.size() - z.avail_out, f);
            }
        }
    }
    int ret;
    // Output that deflate still holds comes out here. One buffer may not be enough, so Z_FINISH
    // repeats until Z_STREAM_END.
    do {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        ret = deflate(&z, Z_FINISH);
        std::fwrite(out.data(), 1, out.size() - z.avail_out, f);
    } while (ret != Z_STREAM_END);
    deflateEnd(&z);
    std::fclose(f);
    // Nothing else uses the checksum; this keeps the compiler from dropping its computation.
    benchmark::DoNotOptimize(crc);
}

void BM_RawZlibSave(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    const int blobs = static_cast<int>(state.range(1));
    for (auto _ : state)
        RawDeflate(level, blobs);
    state.SetBytesProcessed(state.iterations() * int64_t{blobs} * kBlobBytes);
}

void BM_RawZlibLoad(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    const int blobs = static_cast<int>(state.range(1));
    RawDeflate(level, blobs);
    std::vector<unsigned char> in(1 << 16), out(kChunk);
    for (auto _ : state) {
        FILE* f = std::fopen(RawPath(level).c_str(), "rb");
        z_stream z{};
        inflateInit2(&z, -MAX_WBITS);
        uLong crc = 0;
        int64_t total = 0;
        int ret = Z_OK;
        while (ret != Z_STREAM_END) {
            if (z.avail_in == 0) {
                z.avail_in = static_cast<uInt>(std::fread(in.data(), 1, in.size(), f));
                z.next_in = in.data();
                // The file ended before the stream did: leave the loop and let the total below
                // decide.
                if (z.avail_in == 0)
                    break;
            }
            z.next_out = out.data();
            z.avail_out = kChunk;
            ret = inflate(&z, Z_NO_FLUSH);
            // Z_STREAM_END passes this test so that the last bytes are still counted; the loop
            // condition then stops.
            if (ret != Z_OK && ret != Z_STREAM_END)
                break;
            crc = crc32(crc, out.data(), kChunk - z.avail_out);
            total += kChunk - z.avail_out;
        }
        inflateEnd(&z);
        std::fclose(f);
        benchmark::DoNotOptimize(crc);
        if (total != int64_t{blobs} * kBlobBytes)
            state.SkipWithError("raw data did not read back");
    }
    state.SetBytesProcessed(state.iterations() * int64_t{blobs} * kBlobBytes);
}

// 256 blobs of 1 MB: 256 MB per save or load.
void Sizes(benchmark::internal::Benchmark* b)
{
    // Level 0 stores without compressing, level 1 is zlib's fastest. The order of the arguments is
    // that of range(0) and range(1) in the benchmarks.
    for (int level : {0, 1})
        b->Args({level, 256});
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_ZipSave)->Apply(Sizes);
BENCHMARK(BM_RawZlibSave)->Apply(Sizes);
BENCHMARK(BM_ZipLoad)->Apply(Sizes);
BENCHMARK(BM_RawZlibLoad)->Apply(Sizes);
