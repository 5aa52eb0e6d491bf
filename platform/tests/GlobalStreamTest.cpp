// Streams over global memory blocks: as long as the block, never longer.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/ComBase.h"
#include "platform/win/system/GlobalMemory.h"

TEST(GlobalStream, ReadsSeeksAndWritesWithinItsBlock)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 6);
    std::memcpy(GlobalLock(block), "abcdef", 6);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);

    char buffer[8] = {};
    ULONG n = 0;
    EXPECT_EQ(stream->Read(buffer, 4, &n), S_OK);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(stream->Read(buffer, 8, &n), S_FALSE) << "the end";
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(std::string(buffer, 2), "ef");

    LARGE_INTEGER to{};
    to.QuadPart = -2;
    ULARGE_INTEGER at{};
    EXPECT_EQ(stream->Seek(to, STREAM_SEEK_END, &at), S_OK);
    EXPECT_EQ(at.QuadPart, 4u);
    EXPECT_EQ(stream->Write("XY", 2, &n), S_OK);
    EXPECT_EQ(stream->Write("Z", 1, &n), STG_E_MEDIUMFULL) << "the block cannot grow";
    to.QuadPart = -7;
    EXPECT_EQ(stream->Seek(to, STREAM_SEEK_END, &at), STG_E_INVALIDFUNCTION) << "before the start";
    STATSTG stat{};
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 6u);
    stream->Release();
    EXPECT_EQ(std::memcmp(GlobalLock(block), "abcdXY", 6), 0) << "the caller's block outlives the stream";
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);

    // A stream of its own block frees it with the last release.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, FALSE, &stream), S_OK);
    EXPECT_EQ(stream->Write("a", 1, &n), STG_E_MEDIUMFULL);
    stream->Release();
    EXPECT_EQ(CreateStreamOnHGlobal(reinterpret_cast<HGLOBAL>(&n), FALSE, &stream), E_INVALIDARG);
    EXPECT_EQ(stream, nullptr);
}
