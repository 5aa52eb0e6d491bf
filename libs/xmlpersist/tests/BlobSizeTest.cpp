#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

using testsupport::ScratchFolder;

namespace {

// Sizes around the zip blob buffer (16384 bytes), several blobs sharing one entry.
const std::vector<int> kSizes = {5, 20000, 16384, 40000, 3, 0, 70000};

std::string Pattern(int size, int seed)
{
    std::string s(static_cast<size_t>(size), '\0');
    for (int i = 0; i < size; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((i * 31 + seed * 7) & 0xFF);
    return s;
}

// Reads every "b" blob in pieces and records the size the stream reports before the
// first byte, after each piece and at the end.
struct SizeProbe : ISAXPersist {
    struct Seen {
        std::vector<int> sizes;
        std::string bytes;
    };
    std::vector<Seen> seen;

    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag != L"b")
            return true;
        ISAXBlobRead* blob = nullptr;
        if (!r.ReadValue(blob) || !blob || !blob->GetStream())
            return false;
        MSAXStreamBinaryIn* in = blob->GetStream();
        Seen s;
        s.sizes.push_back(in->GetSize());
        const int total = in->GetSize();
        // Odd piece sizes, so that buffer refills fall in the middle of a piece.
        for (int done = 0, piece = 1; done < total; piece = piece * 3 + 1) {
            const int want = std::min(piece, total - done);
            std::string chunk(static_cast<size_t>(want), '\0');
            const int got = in->ReadBuffer(chunk.data(), want);
            if (got <= 0)
                break;
            s.bytes.append(chunk, 0, static_cast<size_t>(got));
            done += got;
            s.sizes.push_back(in->GetSize());
        }
        seen.push_back(std::move(s));
        return true;
    }
};

class BlobSize : public ::testing::TestWithParam<bool> {};

// Writes one "b" element per size, each holding its pattern as a blob of "blobs".
void WriteBlobs(const std::wstring& path, bool zip, const std::vector<int>& sizes, ESAXCompressionLevel compression)
{
    MSAXWriter w;
    ASSERT_TRUE(zip ? w.Open(path.c_str(), SAX_ENCRYPTION_NONE, compression, false) : w.OpenXMLBase64(path.c_str()));
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string data = Pattern(sizes[i], int(i));
        ISAXBlobWrite* blob = w.GetBlob("blobs");
        ASSERT_NE(blob, nullptr);
        if (!data.empty())
            blob->GetStream()->WriteBuffer(data.data(), static_cast<int>(data.size()));
        w.WriteValue(L"b", blob);
    }
    ASSERT_TRUE(w.Close());
}

} // namespace

TEST_P(BlobSize, ReportsTheWholeBlobWhileItIsRead)
{
    const bool zip = GetParam();
    ScratchFolder dir;
    const std::wstring path = dir.WPath(zip ? "b.zip" : "b.xml");
    ASSERT_NO_FATAL_FAILURE(WriteBlobs(path, zip, kSizes, SAX_COMPRESSION_DEFAULT));
    SizeProbe probe;
    MSAXReader reader;
    reader.Parse(path.c_str(), &probe);
    ASSERT_EQ(probe.seen.size(), kSizes.size());
    for (size_t i = 0; i < kSizes.size(); ++i) {
        EXPECT_EQ(probe.seen[i].bytes, Pattern(kSizes[i], int(i))) << "blob " << i;
        for (int size : probe.seen[i].sizes)
            EXPECT_EQ(size, kSizes[i]) << "blob " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, BlobSize, ::testing::Values(true, false));

namespace {
// Reads every "b" blob with requests larger than the blob until the stream answers 0.
struct GreedyReader : ISAXPersist {
    std::vector<std::string> blobs;
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag != L"b")
            return true;
        ISAXBlobRead* blob = nullptr;
        if (!r.ReadValue(blob) || !blob || !blob->GetStream())
            return false;
        std::string all, piece(100000, '\0');
        while (const int got = blob->GetStream()->ReadBuffer(piece.data(), static_cast<int>(piece.size())))
            all.append(piece, 0, static_cast<size_t>(got));
        blobs.push_back(std::move(all));
        return true;
    }
};
} // namespace

// Small blobs share a buffer of their entry: each still ends where it ends, also for a
// reader that asks for more.
TEST_P(BlobSize, NeverHandsOutTheNextBlobsBytes)
{
    const bool zip = GetParam();
    ScratchFolder dir;
    const std::wstring path = dir.WPath(zip ? "g.zip" : "g.xml");
    const std::vector<int> sizes = {5, 3, 0, 20000, 7, 16384, 1};
    ASSERT_NO_FATAL_FAILURE(WriteBlobs(path, zip, sizes, SAX_COMPRESSION_NONE));
    GreedyReader greedy;
    MSAXReader reader;
    reader.Parse(path.c_str(), &greedy);
    ASSERT_EQ(greedy.blobs.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(greedy.blobs[i], Pattern(sizes[i], int(i))) << "blob " << i;
}
