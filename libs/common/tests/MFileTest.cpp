/*
 * Checks MSwap's byte reordering and MFile's handling of typed data on disk: opening, positioning,
 * buffering, copying, records and the access reporter. The MFileTest fixture supplies a temporary
 * folder plus Put and Dump, which reach the files through plain streams, so that what MFile stores
 * or reads is compared with bytes it did not handle itself. Small buffer sizes are chosen to make
 * values and mode changes fall on buffer edges. Written data has to be flushed, or its file
 * closed, before Dump can see it. The reporter is static state shared by MFile objects, so the
 * fixture resets it after each test.
 */
#include "common/files/MFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/files/MFileMemory.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"

namespace {

using Bytes = std::vector<unsigned char>;

class MFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        m_dir = m_temp.Path();
    }
    // A test may stop early at a failed ASSERT. Without this reset, the static pointer could
    // outlive a Reporter that was local to that test.
    void TearDown() override { MFile::SetFileAccessReporter(nullptr); }

    std::string Path(const char* leaf) const { return m_dir + "/" + leaf; }
    // Each byte of the path becomes one wide character, which is right for ASCII paths.
    MFileName Name(const char* leaf) const
    {
        const std::string path = Path(leaf);
        return MFileName(std::wstring(path.begin(), path.end()).c_str());
    }
    // A missing file gives an empty result, the same as an empty file, so tests that care about
    // existence ask the file system.
    Bytes Dump(const char* leaf) const
    {
        std::ifstream in(Path(leaf), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Replaces any earlier content. The stream is closed on return, so an MFile opened next finds
    // all the bytes.
    void Put(const char* leaf, const Bytes& bytes) const
    {
        std::ofstream out(Path(leaf), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void Put(const char* leaf, const std::string& text) const { Put(leaf, Bytes(text.begin(), text.end())); }

    testsupport::TempFolder m_temp{"mfile"};
    std::string m_dir;
};

// Steps of 7 modulo 256 give 256 different values before repeating, so a shifted or skipped byte
// shows up. The series starts 3, 10, 17 and wraps at index 37: 37 * 7 + 3 = 262, stored as 6.
Bytes Sequence(size_t n)
{
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>((i * 7 + 3) & 0xFF);
    return bytes;
}

// Copies the first sizeof(T) bytes of the 64-bit value. For a 4-byte T these are the low bits on a
// little-endian machine, as the float case below needs. T must be trivially copyable and at most 8
// bytes wide.
template <typename T> T FromBits(uint64_t bits)
{
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

// ---------------------------------------------------------------------------
// Byte order
// ---------------------------------------------------------------------------

// Every difference moves byte i of an element to i XOR (d AND size-1), for short
// arrays and for long ones with an odd tail.
TEST(MSwapTest, EveryDifferenceFollowsTheXorRule)
{
    for (size_t count : {size_t{3}, size_t{37}, size_t{1001}}) {
        for (unsigned size : {2u, 4u, 8u}) {
            for (unsigned d = 0; d < 8; ++d) {
                SCOPED_TRACE(testing::Message() << "count " << count << " size " << size << " d " << d);
                Bytes source(count * size);
                for (size_t i = 0; i < source.size(); ++i)
                    source[i] = static_cast<unsigned char>(i * 13 + 1);
                Bytes inPlace = source;
                MSwap::SwapArray(inPlace.data(), count, size, d);
                Bytes copied(source.size());
                MSwap::SwapCopy(copied.data(), source.data(), count, size, d);
                // For size 4 and d = 7, the mask gives 3, so byte 0 comes from byte 3 and the
                // element is reversed. With d = 2 the order is 2, 3, 0, 1. For size 2 only the
                // lowest bit of d matters.
                Bytes expected(source.size());
                for (size_t e = 0; e < count; ++e)
                    for (unsigned i = 0; i < size; ++i)
                        expected[e * size + i] = source[e * size + (i ^ (d & (size - 1)))];
                EXPECT_EQ(inPlace, expected);
                EXPECT_EQ(copied, expected);
            }
        }
    }
}

TEST(MSwapTest, CodesAndTypedSwaps)
{
    // Both codes start at 7, so nothing is swapped. The constructor argument sets the file code.
    MSwap same;
    EXPECT_EQ(same.GET_MACHINESWAP(), 7);
    EXPECT_EQ(same.GET_FILESWAP(), 7);
    MSwap big(0);
    EXPECT_EQ(big.GET_FILESWAP(), 0);
    uint32_t word = 0x01020304;
    same.SWAP(&word, 1);
    EXPECT_EQ(word, 0x01020304u);
    big.SWAP(&word, 1);
    EXPECT_EQ(word, 0x04030201u);
    char16_t unit = 0x0102;
    big.SWAP(&unit, 1);
    EXPECT_EQ(unit, 0x0201);
    // Now machine and file code are both 0. Equal codes mean no swap, whatever their value.
    big.SET_MACHINESWAP(0);
    uint64_t wide = 0x0102030405060708ull;
    big.SWAP(&wide, 1);
    EXPECT_EQ(wide, 0x0102030405060708ull);
}

// ---------------------------------------------------------------------------
// Typed transfers
// ---------------------------------------------------------------------------
struct OrderCase
{
    unsigned char fileOrder;
    Bytes expected; // the dump of one record of every width
};

TEST_F(MFileTest, TypedRoundTripsInEveryOrder)
{
    // One value of each width: 0x0102 / 0x01020304 / 0x0102030405060708.
    const Bytes le16 = {0x02, 0x01}, le32 = {0x04, 0x03, 0x02, 0x01},
                le64 = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    const Bytes be16 = {0x01, 0x02}, be32 = {0x01, 0x02, 0x03, 0x04},
                be64 = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    // Code 6 differs from 7 in the lowest bit, so neighbouring bytes change places: the
    // little-endian 04 03 02 01 becomes 03 04 01 02.
    const Bytes x16 = {0x01, 0x02}, x32 = {0x03, 0x04, 0x01, 0x02},
                x64 = {0x07, 0x08, 0x05, 0x06, 0x03, 0x04, 0x01, 0x02};
    auto record = [](const Bytes& b16, const Bytes& b32, const Bytes& b64) {
        Bytes all = {0xAB, 0x01}; // a signed char and a bool
        // The parts follow the order of the WRITE calls below: two 16-bit, three 32-bit and three
        // 64-bit values. With the two single bytes, a record has 2 + 4 + 12 + 24 = 42 bytes.
        for (const Bytes* part : {&b16, &b16, &b32, &b32, &b32, &b64, &b64, &b64})
            all.insert(all.end(), part->begin(), part->end());
        return all;
    };
    const OrderCase cases[] = {
        {7, record(le16, le32, le64)},
        {0, record(be16, be32, be64)},
        {6, record(x16, x32, x64)},
    };
    for (const OrderCase& c : cases) {
        // Buffers of 7 and 16 bytes are smaller than a record. With 7, the first 32-bit value lies
        // at bytes 6 to 9 and so crosses a buffer edge; 4096 holds all three records.
        for (unsigned bufferSize : {7u, 16u, 4096u}) {
            SCOPED_TRACE(testing::Message() << "order " << int(c.fileOrder) << " buffer " << bufferSize);
            const signed char sc = static_cast<signed char>(0xAB);
            const bool flag = true;
            const int16_t s16 = 0x0102;
            const uint16_t u16 = 0x0102;
            const int32_t s32 = 0x01020304;
            const uint32_t u32 = 0x01020304;
            // Built from the same bits as the integers, so a single expected byte pattern serves
            // for each width.
            const float f32 = FromBits<float>(0x01020304);
            const int64_t s64 = 0x0102030405060708ll;
            const uint64_t u64 = 0x0102030405060708ull;
            const double f64 = FromBits<double>(0x0102030405060708ull);
            {
                MFile file(bufferSize);
                file.SET_FILESWAP(c.fileOrder);
                ASSERT_TRUE(file.OPEN_WRITE(Name("typed.bin")));
                // Three records of 42 bytes start at offsets 0, 42 and 84, which are different
                // places within a 16-byte buffer.
                for (int i = 0; i < 3; ++i) {
                    EXPECT_EQ(file.WRITE(&sc, 1), 1u);
                    EXPECT_EQ(file.WRITE(&flag, 1), 1u);
                    EXPECT_EQ(file.WRITE(&s16, 1), 1u);
                    EXPECT_EQ(file.WRITE(&u16, 1), 1u);
                    EXPECT_EQ(file.WRITE(&s32, 1), 1u);
                    EXPECT_EQ(file.WRITE(&u32, 1), 1u);
                    EXPECT_EQ(file.WRITE(&f32, 1), 1u);
                    EXPECT_EQ(file.WRITE(&s64, 1), 1u);
                    EXPECT_EQ(file.WRITE(&u64, 1), 1u);
                    EXPECT_EQ(file.WRITE(&f64, 1), 1u);
                }
                file.CLOSE();
                EXPECT_EQ(file.GET_RESULT(), 0u);
            }
            Bytes expected;
            for (int i = 0; i < 3; ++i)
                expected.insert(expected.end(), c.expected.begin(), c.expected.end());
            EXPECT_EQ(Dump("typed.bin"), expected);

            MFile file(bufferSize);
            // The reader has to use the writer's code: the file holds nothing but the 126 data
            // bytes that Dump compared, so the order cannot be found from it.
            file.SET_FILESWAP(c.fileOrder);
            ASSERT_TRUE(file.OPEN_READ(Name("typed.bin")));
            for (int i = 0; i < 3; ++i) {
                signed char rsc = 0;
                bool rflag = false;
                int16_t rs16 = 0;
                uint16_t ru16 = 0;
                int32_t rs32 = 0;
                uint32_t ru32 = 0;
                float rf32 = 0;
                int64_t rs64 = 0;
                uint64_t ru64 = 0;
                double rf64 = 0;
                EXPECT_EQ(file.READ(&rsc, 1), 1u);
                EXPECT_EQ(file.READ(&rflag, 1), 1u);
                EXPECT_EQ(file.READ(&rs16, 1), 1u);
                EXPECT_EQ(file.READ(&ru16, 1), 1u);
                EXPECT_EQ(file.READ(&rs32, 1), 1u);
                EXPECT_EQ(file.READ(&ru32, 1), 1u);
                EXPECT_EQ(file.READ(&rf32, 1), 1u);
                EXPECT_EQ(file.READ(&rs64, 1), 1u);
                EXPECT_EQ(file.READ(&ru64, 1), 1u);
                EXPECT_EQ(file.READ(&rf64, 1), 1u);
                EXPECT_EQ(rsc, sc);
                EXPECT_EQ(rflag, flag);
                EXPECT_EQ(rs16, s16);
                EXPECT_EQ(ru16, u16);
                EXPECT_EQ(rs32, s32);
                EXPECT_EQ(ru32, u32);
                // Comparing bits rather than values makes the check exact for any bit pattern.
                EXPECT_EQ(std::memcmp(&rf32, &f32, 4), 0);
                EXPECT_EQ(rs64, s64);
                EXPECT_EQ(ru64, u64);
                EXPECT_EQ(std::memcmp(&rf64, &f64, 8), 0);
            }
            // The end is reported as soon as the last byte is taken; no failed read is needed
            // first.
            EXPECT_TRUE(file.FEOF());
        }
    }
}

TEST_F(MFileTest, LargeArraysCrossTheBufferInBothOrders)
{
    // 10007 floats are 40028 bytes, far more than the 16-byte buffer. Multiples of 0.25 in this
    // range are exact, so the values can be compared with ==.
    std::vector<float> values(10007);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i) * 0.25f - 17.0f;
    for (unsigned char order : {7, 0}) {
        SCOPED_TRACE(int(order));
        const std::vector<float> before = values;
        MFile out(16);
        out.SET_FILESWAP(order);
        ASSERT_TRUE(out.OPEN_WRITE(Name("floats.bin")));
        EXPECT_EQ(out.WRITE(values.data(), 3), 3u); // leaves the buffer part full
        EXPECT_EQ(out.WRITE(values.data() + 3, static_cast<unsigned>(values.size() - 3)),
                  values.size() - 3);
        EXPECT_EQ(out.TELL(), static_cast<__int64>(values.size() * 4));
        out.CLOSE();
        // With code 0 the stored bytes are reversed, but the caller's array must not show it.
        EXPECT_EQ(values, before);
        const Bytes dump = Dump("floats.bin");
        ASSERT_EQ(dump.size(), values.size() * 4);
        uint32_t bits;
        std::memcpy(&bits, &values[5], 4);
        // Element 5 lies at byte 20. The order 0 file must hold its bits reversed.
        const uint32_t stored = order == 7 ? bits : __builtin_bswap32(bits);
        EXPECT_EQ(std::memcmp(&dump[20], &stored, 4), 0);

        MFile in(16);
        in.SET_FILESWAP(order);
        ASSERT_TRUE(in.OPEN_READ(Name("floats.bin")));
        // Five elements more than the file holds, so that the last read asks for 5010 and gets
        // 5005. The resize below drops the untouched extras before the comparison.
        std::vector<float> back(values.size() + 5, -1.0f);
        EXPECT_EQ(in.READ(back.data(), 2), 2u);
        EXPECT_EQ(in.READ(back.data() + 2, 5000), 5000u);
        EXPECT_EQ(in.READ(back.data() + 5002, static_cast<unsigned>(back.size() - 5002)),
                  values.size() - 5002);
        back.resize(values.size());
        EXPECT_EQ(back, values);
        EXPECT_TRUE(in.FEOF());
    }
}

TEST_F(MFileTest, WriteWithAnotherOrderLeavesTheCallersArray)
{
    double values[3] = {1.5, -2.25, 1e300};
    const double copy[3] = {1.5, -2.25, 1e300};
    MFile file(7);
    file.SET_FILESWAP(0);
    ASSERT_TRUE(file.OPEN_WRITE(Name("d.bin")));
    // The file code differs from the machine code, so the bytes have to be reversed on their way
    // out, and that must not happen in the caller's memory.
    EXPECT_EQ(file.WRITE(values, 3), 3u);
    EXPECT_EQ(std::memcmp(values, copy, sizeof(values)), 0);
}

TEST_F(MFileTest, ShortReadCountsWholeElements)
{
    Put("15.bin", Sequence(15));
    MFile file(7);
    ASSERT_TRUE(file.OPEN_READ(Name("15.bin")));
    int16_t values[10] = {};
    // Fifteen bytes make seven 16-bit values. The odd last byte is consumed too, which is why TELL
    // gives 15, and running short is not recorded as a failure.
    EXPECT_EQ(file.READ(values, 10), 7u);
    EXPECT_EQ(file.TELL(), 15);
    EXPECT_TRUE(file.FEOF());
    EXPECT_EQ(file.READ(values, 1), 0u);
    EXPECT_EQ(file.GET_RESULT(), 0u);
}

TEST_F(MFileTest, BoolsReadAsZeroOrOne)
{
    Put("b.bin", Bytes{0x00, 0x01, 0x02, 0xFF});
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(Name("b.bin")));
    bool flags[4];
    ASSERT_EQ(file.READ(flags, 4), 4u);
    EXPECT_FALSE(flags[0]);
    for (int i = 1; i < 4; ++i) {
        // The byte is copied out because a bool test could not tell 1 from 2 or 0xFF, and a bool
        // must not hold such values.
        unsigned char raw;
        std::memcpy(&raw, &flags[i], 1);
        EXPECT_EQ(raw, 1);
    }
}

TEST_F(MFileTest, ByteArraysOfAWord)
{
    for (unsigned char order : {7, 0}) {
        SCOPED_TRACE(int(order));
        MFile file;
        file.SET_FILESWAP(order);
        ASSERT_TRUE(file.OPEN_WRITE(Name("w.bin")));
        // Code 7 stores the word as 01 02 03 00 and code 0 as 00 03 02 01. Three bytes are taken
        // from the front of that form.
        uint32_t value = 0x00030201;
        EXPECT_EQ(file.WRITE_AS_BYTE_ARRAY(&value, 3), 3u);
        EXPECT_EQ(value, 0x00030201u);
        // A word has four bytes, so a count of 5 is refused; the dump below shows that nothing was
        // added.
        EXPECT_EQ(file.WRITE_AS_BYTE_ARRAY(&value, 5), 0u);
        file.CLOSE();
        EXPECT_EQ(Dump("w.bin"), order == 7 ? Bytes({0x01, 0x02, 0x03}) : Bytes({0x00, 0x03, 0x02}));
        ASSERT_TRUE(file.OPEN_READ(Name("w.bin")));
        // Starting with all bits set shows that the byte not read becomes 0: 0xFFFFFFFF turns into
        // 0x00030201, not 0xFF030201.
        uint32_t back = 0xFFFFFFFF;
        EXPECT_EQ(file.READ_AS_BYTE_ARRAY(&back, 3), 3u);
        if (order == 7)
            EXPECT_EQ(back, 0x00030201u);
        else
            EXPECT_EQ(back, 0x00030200u); // three bytes of a big-endian word: the low byte is lost
    }
}

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------
struct RawFile : MFile
{
    using MFile::MFile;
    using MFile::_OPEN;
    using MFile::_READ;
    using MFile::_WRITE;
};

TEST_F(MFileTest, OpenOutcomes)
{
    RawFile file;
    EXPECT_FALSE(file.OPEN_READ(Name("missing.bin")));
    EXPECT_EQ(file.GET_RESULT(), 2u);
    EXPECT_FALSE(file.IS_OPEN());

    // An empty name fails without recording a code, so callers have to test the returned bool and
    // cannot rely on GET_RESULT.
    EXPECT_FALSE(file.OPEN_READ(MFileName()));
    EXPECT_EQ(file.GET_RESULT(), 0u);

    EXPECT_FALSE(file.OPEN_READ(Name(""))); // the folder itself
    EXPECT_EQ(file.GET_RESULT(), 5u);

    // The using-declarations in RawFile make _OPEN callable from here. The test asks for some
    // failure code, not for a particular one.
    EXPECT_FALSE(file._OPEN(Name("x.bin"), 9));
    EXPECT_NE(file.GET_RESULT(), 0u);

    // Update mode creates a missing file, and the successful open clears the code left by the
    // attempt before.
    EXPECT_TRUE(file.OPEN_UPDATE(Name("created.bin")));
    EXPECT_EQ(file.GET_RESULT(), 0u);
    EXPECT_TRUE(file.IS_OPEN_READ());
    EXPECT_TRUE(file.IS_OPEN_WRITE());
    EXPECT_TRUE(file.IS_OPEN_UPDATE());
    EXPECT_EQ(file.TELL(), 0);
    const std::string path = Path("created.bin");
    EXPECT_EQ(std::wstring(file.GET_FILENAME()).size(), path.size());
    file.CLOSE();
    EXPECT_TRUE(std::filesystem::exists(path));
    // CLOSE drops the name, so a caller that needs it has to copy it beforehand.
    EXPECT_EQ(file.GET_FILENAME(), nullptr);

    struct Mode
    {
        bool (MFile::*open)(const MFileName&);
        bool read, write, update;
    };
    const Mode modes[] = {
        {&MFile::OPEN_READ, true, false, false},
        {&MFile::OPEN_WRITE, false, true, false},
        {&MFile::OPEN_ASCII_WRITE, false, true, false},
        {&MFile::OPEN_UPDATE, true, true, true},
        {&MFile::OPEN_APPEND, false, true, false},
    };
    // The file is not closed between rounds: each open has to replace the previous one. The update
    // test above left created.bin in place, so OPEN_READ finds it.
    for (const Mode& m : modes) {
        ASSERT_TRUE((file.*m.open)(Name("created.bin")));
        EXPECT_EQ(file.IS_OPEN_READ(), m.read);
        EXPECT_EQ(file.IS_OPEN_WRITE(), m.write);
        EXPECT_EQ(file.IS_OPEN_UPDATE(), m.update);
    }
}

TEST_F(MFileTest, WhatIsNoPlainFileIsRefusedAtOnce)
{
    // Opening a pipe to read would wait for a writer; a device would read without end.
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    const std::wstring pipe = hvn::win::Utf8ToWide(Path("pipe"));
    // /dev/null is refused as well, although reading it would end at once: the rule goes by the
    // kind of file.
    for (const std::wstring& path : {pipe, std::wstring(L"/dev/zero"), std::wstring(L"/dev/null")}) {
        SCOPED_TRACE(hvn::win::WideToUtf8(path));
        // Write mode is left out because it does accept a device; FirstFailureIsKept opens
        // /dev/full that way.
        for (bool (MFile::*open)(const MFileName&) : {&MFile::OPEN_READ, &MFile::OPEN_UPDATE}) {
            RawFile file;
            EXPECT_FALSE((file.*open)(MFileName(path.c_str())));
            EXPECT_EQ(file.GET_RESULT(), 5u);
            EXPECT_FALSE(file.IS_OPEN());
        }
    }
}

TEST_F(MFileTest, ResultSurvivesCloseUntilTheNextOpen)
{
    MFile file;
    EXPECT_FALSE(file.OPEN_READ(Name("missing.bin")));
    // Closing a file that never opened must leave the code of the failed open readable.
    file.CLOSE();
    EXPECT_EQ(file.GET_RESULT(), 2u);
    file.RESET_RESULT();
    EXPECT_EQ(file.GET_RESULT(), 0u);
    EXPECT_FALSE(file.OPEN_READ(Name("missing.bin")));
    // The failed open just before left a code again, so this shows that a successful open clears
    // it without RESET_RESULT.
    EXPECT_TRUE(file.OPEN_WRITE(Name("there.bin")));
    EXPECT_EQ(file.GET_RESULT(), 0u);
}

TEST_F(MFileTest, FirstFailureIsKept)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // /dev/full accepts the open and fails writes for lack of space. Twenty bytes overrun the
    // 16-byte buffer, and FLUSH pushes out whatever remains.
    MFile file(16);
    ASSERT_TRUE(file.OPEN_WRITE(MFileName(L"/dev/full")));
    const char data[20] = {};
    EXPECT_EQ(file.WRITE(data, 20), 20u); // storage failures show only in the result
    file.FLUSH();
    EXPECT_EQ(file.GET_RESULT(), 29u);
    // A later, different failure does not replace it.
    EXPECT_FALSE(file.FPRINTF("%n"));
    EXPECT_EQ(file.GET_RESULT(), 29u);
    // The same call after a reset records 0xFFFFFFFF. This proves that it does set a code, and
    // that 29 above was kept on purpose.
    file.RESET_RESULT();
    EXPECT_FALSE(file.FPRINTF("%n"));
    EXPECT_EQ(file.GET_RESULT(), 0xFFFFFFFFu);
}

TEST_F(MFileTest, ClosedFileDoesNothing)
{
    RawFile file;
    unsigned char bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(file.READ(bytes, 4), 0u);
    EXPECT_EQ(file.WRITE(bytes, 4), 0u);
    // Without an open file SIZE gives -1, which no real file has, while TELL gives 0.
    EXPECT_EQ(file.SIZE(), -1);
    EXPECT_EQ(file.TELL(), 0);
    EXPECT_FALSE(file.SEEK(0, 0));
    EXPECT_TRUE(file.FEOF());
    EXPECT_FALSE(file.FPRINTF("x"));
    EXPECT_TRUE(file.SET_BUFFER_SIZE(7));
    file.FLUSH();
    file.CLOSE();
    file.CLOSE();
    EXPECT_FALSE(file.IS_OPEN());
    EXPECT_EQ(file.GET_FILENAME(), nullptr);
    // Calls on a closed file fail without recording a code, unlike a write to a file opened for
    // reading.
    EXPECT_EQ(file.GET_RESULT(), 0u);
}

TEST_F(MFileTest, WritingToAReadFileIsRefused)
{
    Put("r.bin", Sequence(10));
    // After one byte is read, a 4-byte block may still hold three unread bytes. The refused write
    // of three bytes must not land on them.
    RawFile file(4);
    ASSERT_TRUE(file.OPEN_READ(Name("r.bin")));
    unsigned char first = 0;
    EXPECT_EQ(file.READ(&first, 1), 1u);
    const unsigned char junk[3] = {9, 9, 9};
    EXPECT_EQ(file.WRITE(junk, 3), 0u);
    EXPECT_EQ(file.GET_RESULT(), 6u);
    // The data read on is still the file's.
    unsigned char rest[9] = {};
    EXPECT_EQ(file.READ(rest, 9), 9u);
    const Bytes all = Sequence(10);
    EXPECT_EQ(Bytes(rest, rest + 9), Bytes(all.begin() + 1, all.end()));
    file.CLOSE();
    EXPECT_EQ(Dump("r.bin"), Sequence(10));
}

TEST_F(MFileTest, UpdateDoesNotTruncateAFileItCannotRead)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    Put("wo.bin", Sequence(10));
    // The owner may write but not read, so an open for update has to fail. Answering that failure
    // by creating the file anew would wipe its content; creation is meant for a missing file.
    ASSERT_EQ(chmod(Path("wo.bin").c_str(), 0200), 0);
    MFile file;
    EXPECT_FALSE(file.OPEN_UPDATE(Name("wo.bin")));
    EXPECT_EQ(file.GET_RESULT(), 5u);
    // Dump needs read permission to compare the content.
    chmod(Path("wo.bin").c_str(), 0600);
    EXPECT_EQ(Dump("wo.bin"), Sequence(10));
}

TEST_F(MFileTest, ChangeModeReopensTheSameName)
{
    MFile file(7);
    // CHANGE_MODE works from the stored name, and a file that was not opened yet has none.
    EXPECT_FALSE(file.CHANGE_MODE(MFile::MODE_READ)); // no name yet
    ASSERT_TRUE(file.OPEN_WRITE(Name("m.bin")));
    EXPECT_TRUE(file.CHANGE_MODE(MFile::MODE_WRITE));
    EXPECT_EQ(file.WRITE_STRING("hello"), 5u);
    // "hello" fits in the 7-byte buffer and may not be stored yet. The switch has to write it out
    // before reopening, and reading then starts at the beginning.
    ASSERT_TRUE(file.CHANGE_MODE(MFile::MODE_READ));
    EXPECT_TRUE(file.IS_OPEN_READ());
    char text[6] = {};
    EXPECT_EQ(file.READ(text, 5), 5u);
    EXPECT_STREQ(text, "hello");
}

// ---------------------------------------------------------------------------
// Positioning
// ---------------------------------------------------------------------------
struct SeekStep
{
    __int64 offset;
    // 0 counts from the start, 1 from the current position, 2 from the end.
    int32_t origin;
    bool ok;
    __int64 tellAfter;
};

TEST_F(MFileTest, SeekTableInReadMode)
{
    Put("ten.bin", Sequence(10));
    MFile file(4);
    ASSERT_TRUE(file.OPEN_READ(Name("ten.bin")));
    EXPECT_EQ(file.TELL(), 0);
    EXPECT_EQ(file.SIZE(), 10);
    EXPECT_FALSE(file.FEOF());
    // The steps build on each other, and a refused seek leaves the position alone. Positions 0 to
    // 10 are allowed, the end included: from 9, another 2 would give 11 and is refused. Origin 5
    // does not exist. INT64_MAX from position 3 would overflow if simply added, and must be
    // refused as well.
    const SeekStep steps[] = {
        {0, 2, true, 10},   {1, 2, false, 10},  {-10, 2, true, 0}, {-11, 2, false, 0},
        {7, 0, true, 7},    {2, 1, true, 9},    {2, 1, false, 9},  {-9, 1, true, 0},
        {-1, 1, false, 0},  {11, 0, false, 0},  {-1, 0, false, 0}, {3, 0, true, 3},
        {0, 5, false, 3},   {INT64_MAX, 1, false, 3},
    };
    for (const SeekStep& s : steps) {
        SCOPED_TRACE(testing::Message() << s.offset << "," << s.origin);
        EXPECT_EQ(file.SEEK(s.offset, s.origin), s.ok);
        EXPECT_EQ(file.TELL(), s.tellAfter);
    }
    unsigned char byte = 0;
    EXPECT_EQ(file.READ(&byte, 1), 1u);
    // The read after the table takes byte 3, so TELL and the place actually read from agree.
    EXPECT_EQ(byte, Sequence(10)[3]);
    EXPECT_TRUE(file.SEEK(-1, 2));
    EXPECT_FALSE(file.FEOF());
    EXPECT_EQ(file.READ(&byte, 1), 1u);
    // Reading the last byte sets the end state, and REWIND takes it back.
    EXPECT_TRUE(file.FEOF());
    EXPECT_TRUE(file.REWIND());
    EXPECT_FALSE(file.FEOF());
    // Refused seeks do not count as failures in the result.
    EXPECT_EQ(file.GET_RESULT(), 0u);
}

TEST_F(MFileTest, SeekTableInWriteMode)
{
    MFile file(16);
    ASSERT_TRUE(file.OPEN_WRITE(Name("w.bin")));
    EXPECT_EQ(file.WRITE_STRING("0123456789"), 10u);
    // SIZE reports stored bytes, so the ten characters in the 16-byte buffer are not counted yet.
    EXPECT_EQ(file.SIZE(), 0); // still in the buffer
    EXPECT_FALSE(file.FEOF());
    // The first step succeeds although SIZE was 0, because the seek stores the buffer before it
    // checks the range. Position 11 lies past the end and is refused, so a seek cannot leave a gap
    // in the file.
    const SeekStep steps[] = {
        {10, 0, true, 10}, {11, 0, false, 10}, {1, 2, false, 10}, {-10, 2, true, 0}, {4, 1, true, 4},
    };
    for (const SeekStep& s : steps) {
        SCOPED_TRACE(testing::Message() << s.offset << "," << s.origin);
        EXPECT_EQ(file.SEEK(s.offset, s.origin), s.ok);
        EXPECT_EQ(file.TELL(), s.tellAfter);
    }
    EXPECT_EQ(file.SIZE(), 10); // the seek stored the buffer
    EXPECT_TRUE(file.SEEK(0, 0));
    // Writing after a seek replaces bytes in place; the other eight stay.
    EXPECT_EQ(file.WRITE_STRING("AB"), 2u);
    EXPECT_FALSE(file.FEOF());
    file.CLOSE();
    EXPECT_EQ(Dump("w.bin"), Bytes({'A', 'B', '2', '3', '4', '5', '6', '7', '8', '9'}));
}

TEST_F(MFileTest, UpdateModeReadsAndWritesOneFile)
{
    Put("u.bin", std::string("0123456789"));
    MFile file(4);
    ASSERT_TRUE(file.OPEN_UPDATE(Name("u.bin")));
    char text[16] = {};
    EXPECT_EQ(file.READ(text, 2), 2u);
    // The write begins at position 2, where the read stopped, although the 4-byte block may have
    // been read in full.
    EXPECT_EQ(file.WRITE_STRING("ab"), 2u);
    EXPECT_EQ(file.TELL(), 4);
    EXPECT_EQ(file.READ(text, 2), 2u); // across the block boundary
    EXPECT_EQ(std::string(text, 2), "45");
    EXPECT_FALSE(file.FEOF());
    EXPECT_TRUE(file.SEEK(0, 0));
    EXPECT_EQ(file.READ(text, 16), 10u);
    EXPECT_EQ(std::string(text, 10), "01ab456789");
    EXPECT_TRUE(file.FEOF());
    EXPECT_TRUE(file.SEEK(-1, 2));
    // The position stays at 9 after the refusal, so "XYZ" replaces the last byte and adds two
    // more: 9 + 3 = 12.
    EXPECT_FALSE(file.SEEK(1, 2));
    EXPECT_EQ(file.WRITE_STRING("XYZ"), 3u); // extends the file
    EXPECT_EQ(file.TELL(), 12);
    EXPECT_TRUE(file.FEOF());
    file.CLOSE();
    EXPECT_EQ(Dump("u.bin"), Bytes({'0', '1', 'a', 'b', '4', '5', '6', '7', '8', 'X', 'Y', 'Z'}));
}

TEST_F(MFileTest, UpdateModeReadsOnAfterAWriteFilledTheBuffer)
{
    Put("u.bin", std::string("0123456789"));
    MFile file(4);
    ASSERT_TRUE(file.OPEN_UPDATE(Name("u.bin")));
    // Five bytes overrun the 4-byte buffer by one. The read has to store the pending 'e' at
    // position 4 before it fetches from 5, otherwise one of the two would be lost or misplaced.
    EXPECT_EQ(file.WRITE_STRING("abcde"), 5u);
    char text[8] = {};
    EXPECT_EQ(file.READ(text, 3), 3u);
    EXPECT_EQ(std::string(text, 3), "567");
    file.CLOSE();
    EXPECT_EQ(Dump("u.bin"), Bytes({'a', 'b', 'c', 'd', 'e', '5', '6', '7', '8', '9'}));
}

TEST_F(MFileTest, UpdateModeFlushKeepsThePosition)
{
    Put("u.bin", std::string("0123456789"));
    MFile file(8);
    ASSERT_TRUE(file.OPEN_UPDATE(Name("u.bin")));
    char c = 0;
    EXPECT_EQ(file.READ(&c, 1), 1u);
    EXPECT_EQ(file.WRITE_STRING("x"), 1u);
    // The read may have fetched eight bytes ahead. FLUSH has to put the 'x' at position 1 and
    // leave the logical position at 2, so the next read gives '2'.
    file.FLUSH();
    EXPECT_EQ(file.TELL(), 2);
    EXPECT_EQ(Dump("u.bin"), Bytes({'0', 'x', '2', '3', '4', '5', '6', '7', '8', '9'}));
    EXPECT_EQ(file.READ(&c, 1), 1u);
    EXPECT_EQ(c, '2');
}

TEST_F(MFileTest, BufferSizeChangesKeepThePosition)
{
    Put("s.bin", Sequence(100));
    {
        MFile file(8);
        ASSERT_TRUE(file.OPEN_READ(Name("s.bin")));
        unsigned char bytes[100] = {};
        EXPECT_EQ(file.READ(bytes, 5), 5u);
        // Three bytes of the old 8-byte block may still be unread. The new buffer has to go on at
        // 5, not at 8.
        EXPECT_TRUE(file.SET_BUFFER_SIZE(16));
        EXPECT_EQ(file.TELL(), 5);
        EXPECT_EQ(file.READ(bytes + 5, 95), 95u);
        EXPECT_EQ(Bytes(bytes, bytes + 100), Sequence(100));
    }
    {
        MFile file(8);
        ASSERT_TRUE(file.OPEN_UPDATE(Name("s.bin")));
        EXPECT_TRUE(file.SEEK(10, 0));
        EXPECT_EQ(file.WRITE_STRING("ab"), 2u);
        // Here the buffer holds written bytes, which must be stored before it is replaced; the
        // position of 12 covers them.
        EXPECT_TRUE(file.SET_BUFFER_SIZE(5));
        EXPECT_EQ(file.TELL(), 12);
        unsigned char next = 0;
        EXPECT_EQ(file.READ(&next, 1), 1u);
        EXPECT_EQ(next, Sequence(100)[12]);
    }
    {
        MFile file(8);
        // Opening for writing empties the file of 100 bytes.
        ASSERT_TRUE(file.OPEN_WRITE(Name("s.bin")));
        EXPECT_EQ(file.WRITE_STRING("abc"), 3u);
        EXPECT_TRUE(file.SET_BUFFER_SIZE(4));
        // There is no CLOSE here: the destructor at the end of the block has to store what is left
        // in the buffer, as the dump below shows.
        EXPECT_EQ(file.WRITE_STRING("defgh"), 5u);
    }
    EXPECT_EQ(Dump("s.bin"), Bytes({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
}

TEST_F(MFileTest, AppendWritesAtTheEnd)
{
    Put("a.txt", std::string("abc"));
    MFile file(2);
    ASSERT_TRUE(file.OPEN_APPEND(Name("a.txt")));
    // The position starts at the length of the existing text, not at 0.
    EXPECT_EQ(file.TELL(), 3);
    EXPECT_EQ(file.WRITE_STRING("de"), 2u);
    EXPECT_EQ(file.TELL(), 5);
    // Append mode refuses a move to the start but accepts one to the end, so writes cannot replace
    // old content.
    EXPECT_FALSE(file.SEEK(0, 0));
    EXPECT_TRUE(file.SEEK(0, 2));
    EXPECT_EQ(file.WRITE_STRING("f"), 1u);
    EXPECT_FALSE(file.FEOF());
    char c;
    // An append file is not readable; the read gives 0 elements.
    EXPECT_EQ(file.READ(&c, 1), 0u);
    file.CLOSE();
    EXPECT_EQ(Dump("a.txt"), Bytes({'a', 'b', 'c', 'd', 'e', 'f'}));

    ASSERT_TRUE(file.OPEN_APPEND(Name("new.txt")));
    EXPECT_EQ(file.WRITE_STRING("x"), 1u);
    file.CLOSE();
    EXPECT_EQ(Dump("new.txt"), Bytes({'x'}));
}

// ---------------------------------------------------------------------------
// Copying and records
// ---------------------------------------------------------------------------
TEST_F(MFileTest, CopyWholeAndCounted)
{
    const Bytes data = Sequence(200000);
    Put("src.bin", data);
    // The two buffer sizes differ, so the blocks of source and target do not line up.
    MFile source(1000), target(777);
    ASSERT_TRUE(source.OPEN_READ(Name("src.bin")));
    ASSERT_TRUE(target.OPEN_WRITE(Name("dst.bin")));
    EXPECT_TRUE(target.COPY(source));
    target.CLOSE();
    EXPECT_EQ(Dump("dst.bin"), data);

    // The whole copy left the source at its end, so it has to be moved back before the counted
    // copies.
    ASSERT_TRUE(source.SEEK(100, 0));
    ASSERT_TRUE(target.OPEN_WRITE(Name("part.bin")));
    // A count of zero or less copies nothing and leaves the source in place: the expected data
    // still starts at byte 100.
    EXPECT_EQ(target.COPY(source, 0), 0);
    EXPECT_EQ(target.COPY(source, -5), 0);
    EXPECT_EQ(target.COPY(source, 5000), 5000);
    ASSERT_TRUE(source.SEEK(-10, 2));
    EXPECT_EQ(target.COPY(source, 50), 10); // fewer left in the source
    target.CLOSE();
    Bytes expected(data.begin() + 100, data.begin() + 5100);
    expected.insert(expected.end(), data.end() - 10, data.end());
    EXPECT_EQ(Dump("part.bin"), expected);
}

TEST_F(MFileTest, CopyReportsShortWrites)
{
    Put("src.bin", Sequence(20));
    MFile source;
    MFileMemory small;
    unsigned char block[8];
    ASSERT_TRUE(source.OPEN_READ(Name("src.bin")));
    small.OPEN_WRITE(8, block);
    EXPECT_FALSE(small.COPY(source));
    // The failed copy has already consumed source bytes, so the source is rewound for the second
    // attempt.
    ASSERT_TRUE(source.REWIND());
    small.OPEN_WRITE(8, block);
    // A target that cannot take all the bytes gives -1. A source that runs out early gives the
    // number copied instead, as in the test above.
    EXPECT_EQ(small.COPY(source, 20), -1);
}

// A record of a 16-bit and a 32-bit big-endian field.
struct Pair : MFilePart
{
    uint16_t a = 0;
    uint32_t b = 0;
    // Points at the first element of the array a part belongs to, so GET_PART gives the right
    // element whichever part is asked. A single Pair is its own run.
    Pair* run = this;

    MFilePart* GET_PART(unsigned index) override { return run + index; }
    // The size in the file, 2 + 4 bytes. It need not match sizeof(Pair), which also covers the
    // other members.
    unsigned GET_RECORD_SIZE() override { return 6; }
    // Puts the fields together with shifts, so the result does not depend on the machine's byte
    // order: 0A 0B 0C 00 gives 0x0A0B0C00.
    void SWAP_IN(unsigned char* r) override
    {
        a = static_cast<uint16_t>(r[0] << 8 | r[1]);
        b = static_cast<uint32_t>(r[2]) << 24 | r[3] << 16 | r[4] << 8 | r[5];
    }
    // The exact reverse of SWAP_IN. The shift runs 24, 16, 8, 0, so the highest byte of `b` goes
    // first.
    void SWAP_OUT(unsigned char* r) override
    {
        r[0] = static_cast<unsigned char>(a >> 8);
        r[1] = static_cast<unsigned char>(a);
        for (int i = 0; i < 4; ++i)
            r[2 + i] = static_cast<unsigned char>(b >> (24 - 8 * i));
    }
};

TEST_F(MFileTest, PartsAsRecords)
{
    Pair out[3];
    // Each part gets the start of the array, because GET_PART adds the index to `run`.
    for (int i = 0; i < 3; ++i) {
        out[i].run = out;
        out[i].a = static_cast<uint16_t>(0x0100 + i);
        out[i].b = 0x0A0B0C00u + static_cast<uint32_t>(i);
    }
    MFile file(7);
    file.SET_FILESWAP(0); // records carry their own order
    ASSERT_TRUE(file.OPEN_WRITE(Name("p.bin")));
    EXPECT_EQ(file.WRITE(out, 3), 3u);
    EXPECT_EQ(file.WRITE_STRING("xyz"), 3u); // half a record
    file.CLOSE();
    const Bytes dump = Dump("p.bin");
    // Three records of 6 bytes and the three loose characters.
    ASSERT_EQ(dump.size(), 21u);
    EXPECT_EQ(Bytes(dump.begin(), dump.begin() + 6), Bytes({0x01, 0x00, 0x0A, 0x0B, 0x0C, 0x00}));

    Pair in[4];
    for (Pair& p : in)
        p.run = in;
    ASSERT_TRUE(file.OPEN_READ(Name("p.bin")));
    // Four records are asked for, but just three are whole. The fourth Pair keeps its zeros, so
    // the partial record was not decoded.
    EXPECT_EQ(file.READ(in, 4), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(in[i].a, out[i].a);
        EXPECT_EQ(in[i].b, out[i].b);
    }
    EXPECT_EQ(in[3].a, 0);
}

// ---------------------------------------------------------------------------
// The file-access reporter
// ---------------------------------------------------------------------------
struct Reporter : IHvnFileAccess
{
    // Chooses the question asked on an open: ApproveOpen when true, ReportOpen when false.
    bool approval = false;
    bool approve = true;
    // A value other than 0 makes the open fail; the test uses 1.
    int report = 0;
    // Both callbacks add to this list, so a count of 2 after two opens also shows that just one of
    // them is called per open.
    std::vector<std::pair<std::wstring, bool>> opens;
    std::vector<std::wstring> faults;

    int ReportOpen(const MFileName& name, bool readOnly) override
    {
        opens.emplace_back(name.GET(), readOnly);
        return report;
    }
    bool ApproveOpen(const MFileName& name, bool readOnly) override
    {
        opens.emplace_back(name.GET(), readOnly);
        return approve;
    }
    bool UsesApproval() override { return approval; }
    void ReportWriteFault(const MFileName& name, int reserved) override
    {
        EXPECT_EQ(reserved, 0);
        faults.emplace_back(name.GET());
    }
};

TEST_F(MFileTest, ReporterIsToldAndMayRefuse)
{
    Reporter reporter;
    // MFile gets the address of a local object, which has to stay alive until the pointer is
    // cleared.
    MFile::SetFileAccessReporter(&reporter);
    MFile file;
    EXPECT_TRUE(file.OPEN_WRITE(Name("r.bin")));
    EXPECT_TRUE(file.OPEN_READ(Name("r.bin")));
    ASSERT_EQ(reporter.opens.size(), 2u);
    EXPECT_FALSE(reporter.opens[0].second);
    EXPECT_TRUE(reporter.opens[1].second);

    reporter.report = 1;
    // A refusal fails the open but leaves the result at 0, like an empty name, so only the
    // returned bool shows it.
    EXPECT_FALSE(file.OPEN_WRITE(Name("refused.bin")));
    EXPECT_EQ(file.GET_RESULT(), 0u);
    reporter.report = 0;
    reporter.approval = true;
    reporter.approve = false;
    // OPEN_UPDATE would create a missing file. The reporter has to be asked before that, since a
    // refused open must leave no file behind.
    EXPECT_FALSE(file.OPEN_UPDATE(Name("refused.bin")));
    EXPECT_EQ(file.GET_RESULT(), 0u);
    EXPECT_FALSE(std::filesystem::exists(Path("refused.bin")));
    reporter.approve = true;
    EXPECT_TRUE(file.OPEN_READ(Name("r.bin")));
    file.CLOSE();
    EXPECT_TRUE(reporter.faults.empty());

    if (std::filesystem::exists("/dev/full")) {
        ASSERT_TRUE(file.OPEN_WRITE(MFileName(L"/dev/full")));
        // The write reports all four characters. The failure shows up at the latest in CLOSE,
        // which records 29 and tells the reporter once.
        EXPECT_EQ(file.WRITE_STRING("data"), 4u);
        file.CLOSE();
        EXPECT_EQ(file.GET_RESULT(), 29u);
        ASSERT_EQ(reporter.faults.size(), 1u);
        EXPECT_EQ(reporter.faults[0], std::wstring(MFileName(L"/dev/full").GET()));
    }
    MFile::SetFileAccessReporter(nullptr);
    EXPECT_EQ(MFile::GetFileAccessReporter(), nullptr);
}

TEST(MFileStatics, FolderSeparators)
{
    // The result is a number, and any value but 0 means yes, so the test does not compare it with
    // 1.
    EXPECT_NE(MFile::IsFolderSeparator('\\'), 0);
    EXPECT_NE(MFile::IsFolderSeparator('/'), 0);
    EXPECT_EQ(MFile::IsFolderSeparator(':'), 0);
    MFile file;
    // The control flag belongs to the object and can be taken and released without an open file.
    EXPECT_FALSE(file.IS_CONTROLLED());
    file.TAKE_CONTROL();
    EXPECT_TRUE(file.IS_CONTROLLED());
    file.RELEASE_CONTROL();
    EXPECT_FALSE(file.IS_CONTROLLED());
}

} // namespace
