#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "xmlpersist/zip/SAXCompression.h"

namespace {

std::string Repetitive(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = "abcabcabd"[i % 9];
    return s;
}

std::string Random(size_t n)
{
    std::mt19937 gen(7);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen());
    return s;
}

struct Block {
    std::unique_ptr<unsigned char[]> data;
    unsigned long length = 0;
    bool compressed = false;
    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(data.get()), length); }
};

Block BufferCompress(const std::string& s, unsigned long threshold)
{
    unsigned char* out = nullptr;
    Block b;
    b.compressed = Compress(out, b.length, reinterpret_cast<const unsigned char*>(s.data()), s.size(), threshold);
    b.data.reset(out);
    return b;
}

bool BufferDecompress(const std::string& block, std::string& plain)
{
    unsigned char* out = nullptr;
    unsigned long length = 0;
    const bool ok = Decompress(out, length, reinterpret_cast<const unsigned char*>(block.data()), block.size());
    std::unique_ptr<unsigned char[]> owner(out);
    plain.assign(reinterpret_cast<const char*>(out), out ? length : 0);
    return ok;
}

std::pair<bool, std::string> StreamCompress(const std::string& s, unsigned long threshold)
{
    std::istringstream in(s);
    std::ostringstream out;
    const bool r = Compress(out, in, threshold);
    return {r, out.str()};
}

std::pair<bool, std::string> StreamDecompress(const std::string& block)
{
    std::istringstream in(block);
    std::ostringstream out;
    const bool r = Decompress(out, in);
    return {r, out.str()};
}

TEST(Compression, BufferFormsRoundTrip)
{
    const std::string data = Repetitive(10000);
    Block b = BufferCompress(data, 100);
    EXPECT_TRUE(b.compressed);
    const std::string block = b.Bytes();
    ASSERT_GT(block.size(), 5u);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block.substr(1, 4), std::string("\x10\x27\0\0", 4));
    EXPECT_EQ(static_cast<unsigned char>(block[5]), 0x78); // a zlib stream
    std::string plain;
    EXPECT_TRUE(BufferDecompress(block, plain));
    EXPECT_EQ(plain, data);
    // Both forms read each other's blocks.
    EXPECT_EQ(StreamDecompress(block), std::make_pair(true, data));
    const auto streamed = StreamCompress(data, 100);
    EXPECT_TRUE(streamed.first);
    EXPECT_TRUE(BufferDecompress(streamed.second, plain));
    EXPECT_EQ(plain, data);
}

TEST(Compression, StoredForms)
{
    const std::string noisy = Random(5000);
    for (const std::string& data : {noisy, std::string("abcd"), std::string(), Repetitive(50)}) {
        Block b = BufferCompress(data, data == noisy ? 0 : 100);
        EXPECT_FALSE(b.compressed);
        EXPECT_EQ(b.length, data.size() + 1);
        EXPECT_EQ(b.Bytes(), std::string(1, '\0') + data);
        std::string plain;
        EXPECT_TRUE(BufferDecompress(b.Bytes(), plain));
        EXPECT_EQ(plain, data);
    }
    // Under five bytes nothing is compressed, whatever the threshold.
    EXPECT_FALSE(BufferCompress("aaaa", 0).compressed);
    const auto streamed = StreamCompress(noisy, 0);
    EXPECT_FALSE(streamed.first);
    EXPECT_EQ(streamed.second, std::string(1, '\0') + noisy);
    EXPECT_EQ(StreamDecompress(streamed.second), std::make_pair(true, noisy));
}

TEST(Compression, ThresholdIsExclusiveForBuffersInclusiveForStreams)
{
    const std::string data = Repetitive(1000);
    EXPECT_FALSE(BufferCompress(data, 1000).compressed);
    EXPECT_TRUE(BufferCompress(data, 999).compressed);
    EXPECT_TRUE(StreamCompress(data, 1000).first);
    EXPECT_FALSE(StreamCompress(data, 1001).first);
}

TEST(Compression, BadBlocks)
{
    const std::string block = BufferCompress(Repetitive(10000), 0).Bytes();
    std::string plain;
    // Marker 2: a compressed block for the buffer form, refused by the stream form.
    std::string two = block;
    two[0] = 2;
    EXPECT_TRUE(BufferDecompress(two, plain));
    EXPECT_FALSE(StreamDecompress(two).first);

    for (size_t cut : {size_t(0), size_t(3), size_t(5), size_t(6), block.size() / 2, block.size() - 1}) {
        EXPECT_FALSE(BufferDecompress(block.substr(0, cut), plain)) << cut;
        if (cut > 0) {
            EXPECT_FALSE(StreamDecompress(block.substr(0, cut)).first) << cut;
        }
    }
    std::string corrupt = block;
    corrupt[5] = 0x12;
    EXPECT_FALSE(BufferDecompress(corrupt, plain));
    EXPECT_FALSE(StreamDecompress(corrupt).first);
    // A stream that does not inflate hands nothing out.
    unsigned char* none = reinterpret_cast<unsigned char*>(1);
    unsigned long noneLength = 1;
    EXPECT_FALSE(Decompress(none, noneLength, reinterpret_cast<const unsigned char*>(corrupt.data()), corrupt.size()));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(noneLength, 0u);
    EXPECT_FALSE(StreamDecompress("").first);

    // A stated length far beyond what the stream could hold is refused without allocating.
    std::string huge = block;
    huge[1] = huge[2] = huge[3] = huge[4] = '\xFF';
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    unsigned long length = 1;
    EXPECT_FALSE(Decompress(out, length, reinterpret_cast<const unsigned char*>(huge.data()), 20));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0u);
}

} // namespace
