/*
 * Exercises a file interface whose content lies in a memory block, either owned by the object or
 * lent by the caller. Each test opens an MFileMemory, moves data through it and checks sizes,
 * positions, results or raw bytes. An open with a null block works on owned memory, which grows as
 * writes need it, while a lent block has a fixed length and cuts them. Written content survives
 * CLOSE and can be read after a new open with a null block.
 */
#include "common/files/MFileMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(MFileMemoryTest, WrittenContentReadsBack)
{
    MFileMemory file;
    EXPECT_FALSE(file.IS_OPEN());
    EXPECT_EQ(file.GET_BUFFER(), nullptr);
    ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
    EXPECT_TRUE(file.IS_OPEN_WRITE());
    const char text[] = "0123456789";
    EXPECT_EQ(file.WRITE(text, 10), 10u);
    // The end counts as reached as soon as the position equals the size; no read has to fail
    // first.
    EXPECT_TRUE(file.FEOF());
    file.CLOSE();
    EXPECT_FALSE(file.IS_OPEN());
    // Size 0 and no block mean the content already held, read again from position 0.
    ASSERT_TRUE(file.OPEN_READ(0, nullptr));
    EXPECT_TRUE(file.IS_OPEN_READ());
    EXPECT_EQ(file.SIZE(), 10);
    EXPECT_EQ(file.TELL(), 0);
    char back[16] = {};
    // A request for 16 bytes returns the 10 there are, and the zeroed rest of the array ends the
    // string.
    EXPECT_EQ(file.READ(back, 16), 10u);
    EXPECT_STREQ(back, text);
    EXPECT_EQ(std::memcmp(file.GET_BUFFER(), text, 10), 0);
    EXPECT_EQ(file.GET_FILENAME(), nullptr);
}

TEST(MFileMemoryTest, ItsOwnBlockHandedBackIsKept)
{
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
    EXPECT_EQ(file.WRITE_STRING("abcdef"), 6u);
    unsigned char* block = file.GET_BUFFER();
    // The open must recognise the pointer as its own block. Freeing it or taking it for a lent one
    // would lose the content; here only the size is cut to 4.
    ASSERT_TRUE(file.OPEN_READ(4, block));
    EXPECT_EQ(file.GET_BUFFER(), block);
    EXPECT_EQ(file.SIZE(), 4);
    char text[8] = {};
    EXPECT_EQ(file.READ(text, 8), 4u);
    EXPECT_STREQ(text, "abcd");
    // Opening for writing does not clear the block, so "cd" from the first write is still there
    // after "XY".
    ASSERT_TRUE(file.OPEN_WRITE(2, block));
    EXPECT_EQ(file.WRITE_STRING("XY"), 2u);
    EXPECT_EQ(std::memcmp(file.GET_BUFFER(), "XYcd", 4), 0);
}

TEST(MFileMemoryTest, OwnedBlockGrowsByHalf)
{
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_WRITE(8, nullptr));
    // Reserved room is not content: 8 bytes of capacity, size 0.
    EXPECT_EQ(file.SIZE(), 0);
    const uint32_t word = 0x01020304;
    // A block grows as soon as a write reaches its capacity, not only when it would pass it. The
    // first 4 bytes leave 8; the second 4 fill it and give 8 + 4 = 12; the third fill that and
    // give 12 + 6 = 18.
    const uint32_t capacities[] = {8, 12, 18};
    for (uint32_t expected : capacities) {
        EXPECT_EQ(file.WRITE(reinterpret_cast<const unsigned char*>(&word), 4), 4u);
        EXPECT_EQ(file.GET_CAPACITY(), expected);
    }
    EXPECT_EQ(file.SIZE(), 12);
    // A write larger than half again grows to exactly what is needed.
    const std::vector<unsigned char> big(100, 7);
    // 12 + 100 = 112 bytes are needed, while half again would give only 18 + 9 = 27.
    EXPECT_EQ(file.WRITE(big.data(), 100), 100u);
    EXPECT_EQ(file.GET_CAPACITY(), 112u);
    EXPECT_EQ(file.SIZE(), 112);
}

TEST(MFileMemoryTest, CallersBlockCutsWrites)
{
    unsigned char block[8] = {};
    const unsigned char twelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_WRITE(8, block));
    // A lent block counts as full-length content from the start, unlike an owned one, whose size
    // begins at 0.
    EXPECT_EQ(file.SIZE(), 8);
    EXPECT_EQ(file.WRITE(twelve, 12), 8u);
    EXPECT_EQ(std::memcmp(block, twelve, 8), 0);

    ASSERT_TRUE(file.OPEN_WRITE(8, block));
    uint32_t words[3] = {1, 2, 3};
    // Typed writes count elements, not bytes: 8 bytes hold two 4-byte words.
    EXPECT_EQ(file.WRITE(words, 3), 2u);

    // A count whose byte size overflows 32 bits is still cut, not wrapped.
    ASSERT_TRUE(file.OPEN_WRITE(8, block));
    // 0x40000001 * 4 is 0x100000004, which would wrap to 4 bytes, a single word. The expected 2
    // shows that the cut is made without the wrap, and only two of the three source words are
    // read.
    EXPECT_EQ(file.WRITE(words, 0x40000001u), 2u);
    EXPECT_EQ(file.TELL(), 8);

    // The caller's block is never grown or freed.
    EXPECT_FALSE(file.SET_BUFFER_SIZE(64));
    EXPECT_EQ(file.GET_RESULT(), 1u);
    EXPECT_EQ(file.GET_BUFFER(), block);
    // With no block given, the object must let go of the lent pointer, or later writes would still
    // land in the caller's array.
    ASSERT_TRUE(file.OPEN_WRITE(16, nullptr));
    EXPECT_NE(file.GET_BUFFER(), block);
}

TEST(MFileMemoryTest, SeekTable)
{
    unsigned char block[10];
    // Each byte holds its own index, so a byte read tells the position it came from.
    for (int i = 0; i < 10; ++i)
        block[i] = static_cast<unsigned char>(i);
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_READ(10, block));
    EXPECT_FALSE(file.FEOF());
    struct Step
    {
        __int64 offset;
        int32_t origin;
        bool ok;
        __int64 tell;
    };
    // Origin 0 counts from the start, 1 from the current position and 2 from the end; positions 0
    // to 10 are valid, the end included. The rows build on one another: a refused seek leaves the
    // position alone, so {-4, 1} goes from 10 to 6. The unknown origin 9 succeeds without moving.
    const Step steps[] = {
        {0, 2, true, 10},  {-1, 2, true, 9},  {1, 2, false, 9},  {-11, 2, false, 9}, {-10, 2, true, 0},
        {10, 0, true, 10}, {11, 0, false, 10}, {-1, 0, false, 10}, {-4, 1, true, 6},  {5, 1, false, 6},
        {-7, 1, false, 6}, {3, 9, true, 6},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.offset << "," << s.origin);
        EXPECT_EQ(file.SEEK(s.offset, s.origin), s.ok);
        EXPECT_EQ(file.TELL(), s.tell);
    }
    unsigned char byte = 0;
    EXPECT_EQ(file.READ(&byte, 1), 1u);
    EXPECT_EQ(byte, 6);
    EXPECT_TRUE(file.SEEK(0, 2));
    EXPECT_TRUE(file.FEOF());
    EXPECT_TRUE(file.SEEK(0, 0));
    EXPECT_FALSE(file.FEOF());
}

TEST(MFileMemoryTest, TypedReadsConvertAsOnDisk)
{
    unsigned char block[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    MFileMemory file;
    // With swap mode 0 the first byte is the most significant: 01 02 03 04 reads as 0x01020304.
    file.SET_FILESWAP(0);
    ASSERT_TRUE(file.OPEN_READ(6, block));
    uint32_t word = 0;
    int16_t half = 0;
    EXPECT_EQ(file.READ(&word, 1), 1u);
    EXPECT_EQ(file.READ(&half, 1), 1u);
    EXPECT_EQ(word, 0x01020304u);
    EXPECT_EQ(half, 0x0506);
    // The six bytes are used up by one word and one half, so the next element counts as 0 read.
    EXPECT_EQ(file.READ(&half, 1), 0u);

    MFileMemory out;
    // Mode 6 exchanges the 16-bit halves but keeps the high byte first in each: 0x01020304 is
    // stored as 03 04 01 02.
    out.SET_FILESWAP(6);
    ASSERT_TRUE(out.OPEN_WRITE(0, nullptr));
    EXPECT_EQ(out.WRITE(&word, 1), 1u);
    const unsigned char expected[4] = {0x03, 0x04, 0x01, 0x02};
    EXPECT_EQ(std::memcmp(out.GET_BUFFER(), expected, 4), 0);
}

TEST(MFileMemoryTest, OpensAndModes)
{
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_READ(4, nullptr)); // an owned, zeroed block
    EXPECT_EQ(file.SIZE(), 4);
    uint32_t word = 1;
    EXPECT_EQ(file.READ(&word, 1), 1u);
    EXPECT_EQ(word, 0u);
    // Named opens only change the mode; the position stays.
    EXPECT_TRUE(file.OPEN_WRITE(MFileName(L"ignored.bin")));
    EXPECT_TRUE(file.IS_OPEN_WRITE());
    EXPECT_EQ(file.TELL(), 4);
    // Unlike the named open, a change of mode goes back to position 0.
    EXPECT_TRUE(file.CHANGE_MODE(MFile::MODE_UPDATE));
    EXPECT_TRUE(file.IS_OPEN_UPDATE());
    EXPECT_EQ(file.TELL(), 0);
    EXPECT_FALSE(file.FPRINTF("x")); // formatted output is for disk files
    // Negative sizes count as 0.
    ASSERT_TRUE(file.OPEN_WRITE(-5, nullptr));
    EXPECT_EQ(file.SIZE(), 0);
    EXPECT_EQ(file.GET_CAPACITY(), 0u);
    EXPECT_EQ(file.WRITE_STRING("ab"), 2u);
    EXPECT_EQ(file.SIZE(), 2);
}

TEST(MFileMemoryTest, BufferSizeOfAnOwnedBlock)
{
    MFileMemory file;
    EXPECT_FALSE(file.SET_BUFFER_SIZE(16)); // not open
    EXPECT_EQ(file.GET_RESULT(), 1u);
    // Clears the error just provoked, so the check for 0 at the end speaks only for the calls in
    // between.
    file.RESET_RESULT();
    ASSERT_TRUE(file.OPEN_WRITE(8, nullptr));
    EXPECT_EQ(file.WRITE_STRING("abc"), 3u);
    EXPECT_TRUE(file.SET_BUFFER_SIZE(4)); // below the capacity: nothing changes
    EXPECT_EQ(file.GET_CAPACITY(), 8u);
    // Growing may move the block, so the content is checked through a newly fetched pointer; size
    // and position stay 3.
    EXPECT_TRUE(file.SET_BUFFER_SIZE(64));
    EXPECT_EQ(file.GET_CAPACITY(), 64u);
    EXPECT_EQ(file.SIZE(), 3);
    EXPECT_EQ(file.TELL(), 3);
    EXPECT_EQ(std::memcmp(file.GET_BUFFER(), "abc", 3), 0);
    EXPECT_EQ(file.GET_RESULT(), 0u);
}

TEST(MFileMemoryTest, CopiesBetweenMemoryFiles)
{
    MFileMemory source, target;
    ASSERT_TRUE(source.OPEN_WRITE(0, nullptr));
    std::vector<unsigned char> data(150000);
    // Since 31 is odd, the pattern repeats only every 256 bytes, so data shifted by less than that
    // shows up in the comparison.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 31);
    EXPECT_EQ(source.WRITE(data.data(), static_cast<unsigned>(data.size())), data.size());
    // The source is opened again for reading, which takes it back to position 0; the target starts
    // at 16 bytes and has to grow while it is filled.
    ASSERT_TRUE(source.OPEN_READ(0, nullptr));
    ASSERT_TRUE(target.OPEN_WRITE(16, nullptr));
    EXPECT_TRUE(target.COPY(source));
    ASSERT_EQ(target.SIZE(), static_cast<__int64>(data.size()));
    EXPECT_EQ(std::memcmp(target.GET_BUFFER(), data.data(), data.size()), 0);
}

} // namespace
