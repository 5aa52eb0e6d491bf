/*
 * Checks the binary streams at byte level, first over strings in memory and then over a file. The
 * two memory classes supply just the raw transfer, so the typed operators, bit runs and array
 * helpers under test are those of the base classes. Most tests write values, compare the bytes or
 * their count, and read them back in the same order, since the bytes carry no type marks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "TestSupport.h"
#include "xmlpersist/SAXError.h"
#include "xmlpersist/SAXStreamBinary.h"

using testsupport::ReadAll;
using testsupport::ScratchFolder;
using testsupport::WriteAll;

namespace {
// An in-memory pair of streams over one byte string.
class MemOut : public MSAXStreamBinaryOut {
public:
    std::string bytes;
    // This override hides the inherited overloads of the same name; the using-declaration below
    // brings them back for the array helpers.
    int WriteBuffer(const char* data, int length) override
    {
        bytes.append(data, static_cast<size_t>(length));
        return length;
    }
    using MSAXStreamBinaryOut::WriteBuffer;
};
class MemIn : public MSAXStreamBinaryIn {
public:
    explicit MemIn(std::string b) : bytes(std::move(b)) {}
    std::string bytes;
    size_t pos = 0;
    // Returns fewer bytes than asked near the end, and 0 once the string is used up. pos never
    // passes the size, so the subtraction cannot wrap.
    int ReadBuffer(void* data, int length) override
    {
        const size_t n = std::min(static_cast<size_t>(length), bytes.size() - pos);
        std::memcpy(data, bytes.data() + pos, n);
        pos += n;
        return static_cast<int>(n);
    }
    using MSAXStreamBinaryIn::ReadBuffer;
    int GetSize() override { return static_cast<int>(bytes.size()); }
};
} // namespace

TEST(StreamBinary, TypedValuesLittleEndian)
{
    MemOut out;
    out << true << false << static_cast<short>(0x0102) << 0x01020304 << 1.0 << static_cast<int64_t>(-2)
        << static_cast<unsigned char>(0xFE) << 2.5f;
    // Pieces that contain zero bytes are built with an explicit length, because a plain literal
    // would end at the first zero. 1.0 has its high bytes 3F F0 last, and -2 as 64 bits is FE
    // followed by seven FF.
    const std::string expected = std::string("\x01\x00", 2) + "\x02\x01" + "\x04\x03\x02\x01" +
                                 std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8) +
                                 "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF" + "\xFE" + std::string("\x00\x00\x20\x40", 4);
    EXPECT_EQ(out.bytes, expected);

    MemIn in(out.bytes);
    bool t = false, f = true;
    short s = 0;
    int i = 0;
    double d = 0;
    int64_t l = 0;
    unsigned char c = 0;
    float x = 0;
    in >> t >> f >> s >> i >> d >> l >> c >> x;
    EXPECT_TRUE(t);
    EXPECT_FALSE(f);
    EXPECT_EQ(s, 0x0102);
    EXPECT_EQ(i, 0x01020304);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(c, 0xFE);
    EXPECT_EQ(x, 2.5f);
    // A value whose bytes are not all there keeps the missing ones.
    int partial = 0x11223344;
    // Two bytes for a four-byte int: AA and BB replace the two low bytes, while 0x1122 stays.
    MemIn shortIn(std::string("\xAA\xBB", 2));
    shortIn >> partial;
    EXPECT_EQ(partial, 0x1122BBAA);
}

// Bits are stored in 32-bit words and the last one is padded, so 33 bits take 8 bytes and 65 take
// 12. A run without bits writes nothing.
TEST(StreamBinary, BitRuns)
{
    const struct {
        int bits;
        size_t bytes;
    } cases[] = {{0, 0}, {1, 4}, {31, 4}, {32, 4}, {33, 8}, {64, 8}, {65, 12}};
    for (const auto& c : cases) {
        MemOut out;
        out.StartWritingBits();
        for (int i = 0; i < c.bits; ++i)
            out.WriteBit(i % 3 == 2);
        out.StopWritingBits();
        // A marker after the run: it reads back right only if the reader has consumed the padding
        // as well.
        out << static_cast<unsigned char>(0x5A);
        ASSERT_EQ(out.bytes.size(), c.bytes + 1) << c.bits;
        if (c.bits == 33) {
            // Bit 32 is set, as 32 % 3 is 2, and it lands in the lowest bit of the second word.
            EXPECT_EQ(out.bytes.substr(4, 4), std::string("\x01\x00\x00\x00", 4));
        }

        MemIn in(out.bytes);
        in.StartReadingBits();
        for (int i = 0; i < c.bits; ++i)
            EXPECT_EQ(in.ReadBit(), i % 3 == 2) << c.bits << " bit " << i;
        in.StopReadingBits();
        unsigned char tail = 0;
        in >> tail;
        EXPECT_EQ(tail, 0x5A) << c.bits;
    }
}

TEST(StreamBinary, BitsOutsideBracketThrow)
{
    MemOut out;
    try {
        out.WriteBit(true);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid bitset<N> position");
    }
    // There is input to read, so the exception comes from the missing StartReadingBits and not
    // from running out of data.
    MemIn in(std::string(8, '\0'));
    EXPECT_THROW(in.ReadBit(), std::out_of_range);
}

TEST(StreamBinary, ArrayHelpersCountElements)
{
    // Five bytes hold two whole 16-bit elements, so the answer is 2; the odd byte is not counted.
    MemIn in(std::string(5, '\x01'));
    int16_t shorts[3] = {0, 0, 0};
    EXPECT_EQ(in.ReadBuffer(shorts, 3), 2);
    MemOut out;
    const uint32_t words[2] = {1, 2};
    EXPECT_EQ(out.WriteBuffer(words, 2), 2);
    EXPECT_EQ(out.bytes.size(), 8u);
}

TEST(StreamBinary, FileStreams)
{
    ScratchFolder dir;
    FILE* f = std::fopen(dir.Path("s.bin").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    {
        HvnSAX::MFileStreamBinaryOut out(f);
        out << 7 << 3.0;
        // The final length is -1 until Close, then 12: four bytes for the int and eight for the
        // double.
        EXPECT_EQ(out.GetFinalLength(), -1);
        out.Close();
        EXPECT_EQ(out.GetFinalLength(), 12);
    }
    HvnSAX::MFileStreamBinaryIn in(dir.WPath("s.bin"));
    EXPECT_EQ(in.GetSize(), 12);
    int i = 0;
    double d = 0;
    in >> i >> d;
    EXPECT_EQ(i, 7);
    EXPECT_EQ(d, 3.0);
    try {
        HvnSAX::MFileStreamBinaryIn missing(dir.WPath("missing.bin"));
        FAIL();
    } catch (const MSAXError::MFileOpenRead& e) {
        EXPECT_EQ(e.message, L"Failed to open file for reading " + dir.WPath("missing.bin"));
    }
}
