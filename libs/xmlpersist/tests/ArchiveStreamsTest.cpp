/*
 * Checks the streams an archive is built from: plain files, files that carry a CRC-32 trailer, and
 * a view limited to part of another stream. The CRC writer adds four checksum bytes when it is
 * closed or dropped, and the CRC reader can check them on opening and then hides them, so
 * positions and reads cover the payload alone. The tests write real files in a scratch folder and
 * compare them byte for byte, damage them, and read past their ends. The exception types are
 * checked as well, because callers choose their handlers by base class.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "xmlpersist/archive/ArchiveStreams.h"

using namespace HvnSax64Bit;
using testsupport::ReadAll;
using testsupport::ScratchFolder;
using testsupport::WriteAll;

namespace {

// Goes by the string's length, so zero bytes inside it are kept.
std::vector<unsigned char> Bytes(const std::string& s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

// A source that hands out a fixed text, then nothing.
class MemorySource : public IInputStream {
public:
    explicit MemorySource(std::string data) : m_data(std::move(data)) {}
    uint32_t Read(ByteBuffer b) override
    {
        // The position belongs to the source, so several views over one source continue where the
        // last one stopped.
        const size_t n = std::min<size_t>(b.size(), m_data.size() - m_pos);
        std::copy(m_data.begin() + static_cast<std::ptrdiff_t>(m_pos),
                  m_data.begin() + static_cast<std::ptrdiff_t>(m_pos + n), b.begin());
        m_pos += n;
        return static_cast<uint32_t>(n);
    }
    bool IsAtEnd() const override { return m_pos == m_data.size(); }

private:
    std::string m_data;
    size_t m_pos = 0;
};

TEST(ArchiveErrors, AllButFilterSerializationAreSaxErrors)
{
    try {
        throw CheckSumError();
    } catch (const MSAXError::MGeneric& e) {
        EXPECT_EQ(e.message, L"SAX error");
        EXPECT_EQ(e.code, 0u);
    }
    EXPECT_THROW(throw StreamClosedError(), StreamError);
    EXPECT_THROW(throw ArchiveReadError(), ArchiveError);
    // The inner handler would run if the error derived from MGeneric; the outer one takes it
    // otherwise. Code that catches only MGeneric therefore lets FilterSerializationError through.
    bool caughtAsGeneric = false;
    try {
        try {
            throw FilterSerializationError();
        } catch (const MSAXError::MGeneric&) {
            caughtAsGeneric = true;
        }
    } catch (const FilterSerializationError&) {
    }
    EXPECT_FALSE(caughtAsGeneric);
}

TEST(ArchiveStreams, CrcMatchesTheCheckValueAndZlib)
{
    const std::string digits = "123456789";
    // CrcUpdate returns the running register, not the finished checksum. The caller inverts it at
    // the end, which for these nine digits gives the well-known CRC-32 check value.
    const uint32_t reg = CrcUpdate(kCrcInitial, reinterpret_cast<const unsigned char*>(digits.data()), 9);
    EXPECT_EQ(~reg, 0xCBF43926u);
    std::vector<unsigned char> data(100000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 31 + (i >> 7));
    // In pieces or whole: the same register.
    uint32_t a = CrcUpdate(kCrcInitial, data.data(), 777);
    // The register of the first 777 bytes goes back in for the other 99223. Inverting it in
    // between would spoil the result.
    a = CrcUpdate(a, data.data() + 777, data.size() - 777);
    EXPECT_EQ(~a, static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))));
}

TEST(ArchiveStreams, CrcOutputStreamWritesTrailerOnce)
{
    ScratchFolder dir;
    // The trailer is 0xCBF43926 with the low byte first: 26 39 F4 CB.
    const std::string expected = std::string("123456789") + "\x26\x39\xF4\xCB";
    {
        CrcOutputStream<OutputFileStream> out(dir.WPath("closed").c_str());
        // The temporary vector lives until the end of the statement, long enough for Write to use
        // the buffer over it.
        out.Write(ConstByteBuffer(Bytes("123456789")));
        EXPECT_EQ(out.GetPosition(), 9u);
        out.Close();
        // A second Close is allowed and must not add another trailer; the comparison of the file
        // below would show it.
        out.Close();
        EXPECT_THROW(out.Write(ConstByteBuffer(Bytes("x"))), StreamClosedError);
    }
    {
        // Dropped without Close: the destructor has to write the trailer, and two writes must give
        // the same checksum as one.
        CrcOutputStream<OutputFileStream> out(dir.WPath("dropped").c_str());
        out.Write(ConstByteBuffer(Bytes("1234")));
        out.Write(ConstByteBuffer(Bytes("56789")));
    }
    EXPECT_EQ(ReadAll(dir.Path("closed")), expected);
    EXPECT_EQ(ReadAll(dir.Path("dropped")), expected);
}

TEST(ArchiveStreams, CrcInputStreamVerification)
{
    ScratchFolder dir;
    // Four zero bytes: the CRC of nothing.
    WriteAll(dir.Path("empty"), std::string(4, '\0'));
    CrcInputStream<InputFileStream> empty(dir.WPath("empty"), true);
    unsigned char b[8];
    EXPECT_TRUE(empty.IsAtEnd());
    EXPECT_EQ(empty.Read(ByteBuffer(b, sizeof b)), 0u);
    EXPECT_EQ(empty.GetEndPosition(), 0u);

    // The first three are too short to hold a four-byte trailer. The last has the right size, but
    // its value is not the CRC of an empty payload.
    for (const std::string& bad : {std::string(), std::string("\0", 1), std::string(3, '\0'), std::string("\1\0\0\0", 4)}) {
        WriteAll(dir.Path("bad"), bad);
        EXPECT_THROW(CrcInputStream<InputFileStream>(dir.WPath("bad"), true), CheckSumError) << bad.size();
    }

    const std::string good = std::string("123456789") + "\x26\x39\xF4\xCB";
    for (size_t i = 0; i < good.size(); ++i) {
        std::string changed = good;
        // Flips one bit in each of the 13 bytes in turn, nine of payload and four of trailer.
        // CRC-32 detects any single-bit change, so verification must fail wherever it falls.
        changed[i] = static_cast<char>(changed[i] ^ 0x10);
        WriteAll(dir.Path("changed"), changed);
        EXPECT_THROW(CrcInputStream<InputFileStream>(dir.WPath("changed"), true), CheckSumError) << i;
        // With false the checksum is not compared, and the damaged file opens.
        EXPECT_NO_THROW(CrcInputStream<InputFileStream>(dir.WPath("changed"), false)) << i;
    }
    EXPECT_THROW(CrcInputStream<InputFileStream>(dir.WPath("missing"), true), OpenReadError);
}

TEST(ArchiveStreams, CrcInputStreamHidesTheTrailer)
{
    ScratchFolder dir;
    WriteAll(dir.Path("f"), std::string("123456789") + "\x26\x39\xF4\xCB");
    CrcInputStream<InputFileStream> in(dir.WPath("f"), true);
    EXPECT_EQ(in.GetEndPosition(), 9u);
    unsigned char b[32];
    // Asks for 32 bytes of a 13-byte file and gets 9: the read stops before the trailer.
    EXPECT_EQ(in.Read(ByteBuffer(b, sizeof b)), 9u);
    EXPECT_EQ(std::string(b, b + 9), "123456789");
    EXPECT_TRUE(in.IsAtEnd());
    EXPECT_EQ(in.Read(ByteBuffer(b, sizeof b)), 0u);
    in.SetPosition(4);
    EXPECT_FALSE(in.IsAtEnd());
    EXPECT_EQ(in.Read(ByteBuffer(b, 2)), 2u);
    EXPECT_EQ(in.GetPosition(), 6u);
    in.SetPosition(9);
    EXPECT_TRUE(in.IsAtEnd());
    // Position 9, the end of the payload, is allowed. Position 10 is refused although the file
    // itself has bytes there.
    EXPECT_THROW(in.SetPosition(10), NavigationError);
}

TEST(ArchiveStreams, FileStreams)
{
    ScratchFolder dir;
    EXPECT_THROW(OutputFileStream(dir.WPath("no/such/dir/f")), OpenWriteError);
    EXPECT_THROW(InputFileStream(dir.WPath("missing")), OpenReadError);
    {
        OutputFileStream out(dir.WPath("f"));
        out.Write(ConstByteBuffer(Bytes("abcdef")));
        // Going back overwrites in place without cutting the file: X replaces b, and the end stays
        // at 6.
        out.SetPosition(1);
        out.Write(ConstByteBuffer(Bytes("X")));
        out.SetPositionToEnd();
        EXPECT_EQ(out.GetPosition(), 6u);
        out.Close();
        out.Close();
        EXPECT_THROW(out.GetPosition(), StreamClosedError);
    }
    InputFileStream in(dir.WPath("f"));
    EXPECT_EQ(in.GetEndPosition(), 6u);
    EXPECT_EQ(in.GetPosition(), 0u);
    unsigned char b[16];
    // A request for nothing also returns 0, so with an empty buffer that result does not mean the
    // end of the file.
    EXPECT_EQ(in.Read(ByteBuffer(b, 0)), 0u);
    EXPECT_EQ(in.Read(ByteBuffer(b, 6)), 6u);
    EXPECT_EQ(std::string(b, b + 6), "aXcdef");
    // At the end but not yet read there.
    EXPECT_FALSE(in.IsAtEnd());
    // Only a read that finds nothing marks the end. The CRC stream differs: it reports the end
    // right after its last payload byte.
    EXPECT_EQ(in.Read(ByteBuffer(b, 1)), 0u);
    EXPECT_TRUE(in.IsAtEnd());
    in.Close();
    EXPECT_THROW(in.Read(ByteBuffer(b, 1)), StreamClosedError);
    EXPECT_THROW(in.IsAtEnd(), StreamClosedError);
}

TEST(ArchiveStreams, SubInputStream)
{
    MemorySource source("abcdefgh");
    unsigned char b[16];
    SubInputStream none(source, 0);
    EXPECT_TRUE(none.IsAtEnd());
    // A view of length 0 must leave the source alone, or the next view would not start at a.
    EXPECT_EQ(none.Read(ByteBuffer(b, sizeof b)), 0u);

    SubInputStream three(source, 3);
    EXPECT_EQ(three.Read(ByteBuffer(b, sizeof b)), 3u);
    EXPECT_EQ(std::string(b, b + 3), "abc");
    EXPECT_TRUE(three.IsAtEnd());
    EXPECT_EQ(three.Read(ByteBuffer(b, sizeof b)), 0u);

    // The source ends early: reads return 0, the remaining count stays.
    SubInputStream longer(source, 100);
    EXPECT_EQ(longer.Read(ByteBuffer(b, sizeof b)), 5u);
    EXPECT_EQ(longer.Read(ByteBuffer(b, sizeof b)), 0u);
    // The end is judged by the remaining count, not by the source. A loop that waits for IsAtEnd
    // must also stop when a read returns 0.
    EXPECT_FALSE(longer.IsAtEnd());
    EXPECT_EQ(longer.GetRemaining(), 95u);
}

} // namespace
