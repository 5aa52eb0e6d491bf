// Saving and loading large blobs through the 64-bit archive container (zlib level 0 and
// the default, encryption levels 0 and 1), and the CRC-32 pass that guards every archive.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/archive/SAXArchiveImp.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

// The unit of writing and reading, 1 MiB. It must stay a multiple of 4, because Payload fills four
// bytes per step.
constexpr int kChunk = 1 << 20;
constexpr int kBlobs = 8;

// Total blob megabytes per project; HVN_BENCH_ARCHIVE_MB overrides the 512 default.
int TotalMegabytes()
{
    // Text that is not a number gives 0 from atoi and so ends at the minimum of 8, which leaves
    // one chunk for each blob.
    const char* text = std::getenv("HVN_BENCH_ARCHIVE_MB");
    const int mb = text ? std::atoi(text) : 512;
    return mb >= kBlobs ? mb : kBlobs;
}

// Mesh-like data: small integers and repeated patterns with some noise. One megabyte,
// written again and again, so memory stays flat whatever the total.
const std::vector<char>& Payload()
{
    // Built once, on first use. The fixed seed gives the same bytes in every run, so compression
    // results can be compared between runs.
    static const std::vector<char> data = [] {
        std::vector<char> d(kChunk);
        std::mt19937 random(42);
        for (int i = 0; i < kChunk; i += 4) {
            // Three neighbouring values share a base, which then rises by 3: offsets 0, 4 and 8
            // start from 0, offset 12 from 3. The noise adds 0 to 15. The largest possible value
            // is 262158, which fits in the three bytes stored below.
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

const std::string& Folder() { return benchfolder::Folder("bench-archive64-").Path(); }

// The name depends on the two levels alone, so BM_ArchiveLoad finds what BM_ArchiveSave left.
// Levels 0 and -1 give bench_0_-1.corvan.
std::wstring ArchivePath(int encryption, int compression)
{
    return hvn::win::Utf8ToWide(Folder() + "/bench_" + std::to_string(encryption) + "_" + std::to_string(compression) +
                                ".corvan");
}

void Save(const std::wstring& path, int encryption, int compression)
{
    HvnSax64Bit::MSAXWriterImp writer(static_cast<ESAXEncryptionLevel>(encryption),
                                      static_cast<ESAXCompressionLevel>(compression), XML_ENCODING_UTF16);
    if (!writer.Open(path.c_str()))
        std::abort();
    writer.WriteStartTag(L"Project");
    // Rounds down: 512 MB make 64 chunks per blob, while 100 MB make 12, so 96 MB are written.
    const int chunksPerBlob = TotalMegabytes() / kBlobs;
    for (int b = 0; b < kBlobs; ++b) {
        ISAXBlobWrite* blob = writer.GetBlob();
        for (int c = 0; c < chunksPerBlob; ++c)
            blob->GetStream()->WriteBuffer(Payload().data(), kChunk);
        // The blob is filled first and only then written as the value of its tag.
        writer.WriteValue(L"Blob", blob);
    }
    writer.WriteEndTag(L"Project");
    if (!writer.Close())
        std::abort();
}

// Counts the blob bytes and discards them. The reader member must be set before Parse, as
// HandleTag uses it without a test.
struct Loader : ISAXPersist {
    HvnSax64Bit::MSaxReaderImp* reader = nullptr;
    std::vector<char> buffer = std::vector<char>(kChunk);
    int64_t bytes = 0;
    bool HandleTag(const std::wstring& tag, MSAXReader&) override
    {
        // The enclosing Project tag comes through here too and is passed over.
        if (tag != L"Blob")
            return true;
        ISAXBlobRead* blob = nullptr;
        if (!reader->ReadValue(blob) || !blob)
            return false;
        MSAXStreamBinaryIn* s = blob->GetStream();
        int got;
        // A read may return less than a full chunk, so the returned length is added; zero or a
        // negative value ends the blob.
        while ((got = s->ReadBuffer(buffer.data(), kChunk)) > 0)
            bytes += got;
        return true;
    }
};

void BM_ArchiveSave(benchmark::State& state)
{
    const int encryption = static_cast<int>(state.range(0));
    const int compression = static_cast<int>(state.range(1));
    for (auto _ : state)
        Save(ArchivePath(encryption, compression), encryption, compression);
    // Dividing and multiplying by kBlobs repeats the rounding in Save, so only bytes really
    // written are counted.
    state.SetBytesProcessed(state.iterations() * int64_t(TotalMegabytes() / kBlobs * kBlobs) * kChunk);
}

void BM_ArchiveLoad(benchmark::State& state)
{
    const int encryption = static_cast<int>(state.range(0));
    const int compression = static_cast<int>(state.range(1));
    const std::wstring path = ArchivePath(encryption, compression);
    // Lets the load run without a save before it, for example under a filter. An archive already
    // there is used as it is.
    if (!std::filesystem::exists(hvn::win::WideToUtf8(path)))
        Save(path, encryption, compression);
    int64_t total = 0;
    for (auto _ : state) {
        // Declared before the inner reader, which is given its address and its reference table.
        MSAXReader front;
        HvnSax64Bit::MSaxReaderImp reader(&front, &front.GetReferenceTable());
        Loader loader;
        loader.reader = &reader;
        reader.Parse(path.c_str(), &loader); // includes the CRC pass over the whole file
        total += loader.bytes;
    }
    state.SetBytesProcessed(total);
}

void BM_Crc32(benchmark::State& state)
{
    std::vector<unsigned char> data(64 << 20);
    // Filled before timing with a varied byte pattern.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 2654435761u >> 24);
    uint32_t crc = HvnSax64Bit::kCrcInitial;
    for (auto _ : state) {
        // Each pass continues from the previous checksum, so the passes depend on one another and
        // none can be dropped.
        crc = HvnSax64Bit::CrcUpdate(crc, data.data(), data.size());
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}

void Levels(benchmark::internal::Benchmark* b)
{
    // For zlib, 0 means stored without compression and -1 the default level.
    for (int encryption : {0, 1})
        for (int compression : {0, -1})
            b->Args({encryption, compression});
    b->Iterations(1)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_ArchiveSave)->Apply(Levels);
// Registered after the save so that, in a full run, the archives already exist.
BENCHMARK(BM_ArchiveLoad)->Apply(Levels);
BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond);
