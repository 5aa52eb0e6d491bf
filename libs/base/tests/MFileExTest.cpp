/*
 * Tests the larger behaviours of MFileEx: buffering, records, byte order, delimited text, error
 * numbers and the access reporter, and then the MTag headers written into such files. Most tests
 * write, close and reopen a file in a scratch folder, checking its raw bytes in between. System
 * failures are injected through hvn::win, and the reporter is registered through a static call.
 * Both live outside the file object, so a test that sets one has to reset it before it ends, or
 * later tests would inherit it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "base/files/MFileEx.h"
#include "base/files/MTag.h"
#include "platform/win/files/FileHandle.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A 7-byte record: one byte and two 16-bit numbers little-endian, and a trailing flag pair.
struct Record : MFilePartEx {
    unsigned char kind = 0;
    uint16_t a = 0, b = 0;
    unsigned char flags[2] = {0, 0};
    // The array is walked through a base pointer, so the step has to be computed here, where the
    // size of a Record is known. Index arithmetic on MFilePartEx would land inside an element.
    MFilePartEx* GET_PART(unsigned int index) override { return this + index; }
    // The size in the file, not sizeof(Record), which also covers the virtual table pointer and
    // padding.
    unsigned int GET_RECORD_SIZE() override { return 7; }
    // Shifts make the layout independent of the machine's byte order and of alignment: a = 1000
    // (0x03E8) gives p[1] = 0xE8 and p[2] = 0x03. SWAP_IN must use the same offsets.
    void SWAP_OUT(unsigned char* p) override
    {
        p[0] = kind;
        p[1] = static_cast<unsigned char>(a);
        p[2] = static_cast<unsigned char>(a >> 8);
        p[3] = static_cast<unsigned char>(b);
        p[4] = static_cast<unsigned char>(b >> 8);
        p[5] = flags[0];
        p[6] = flags[1];
    }
    void SWAP_IN(unsigned char* p) override
    {
        kind = p[0];
        a = static_cast<uint16_t>(p[1] | (p[2] << 8));
        b = static_cast<uint16_t>(p[3] | (p[4] << 8));
        flags[0] = p[5];
        flags[1] = p[6];
    }
};

class MFileExTest : public ::testing::Test {
protected:
    MFileName Name(const std::string& file) const { return MFileName(m_dir.WFile(file).c_str()); }
    ScratchFolder m_dir;
};

TEST_F(MFileExTest, RewindWritesPendingDataBeforeGoingToZero)
{
    MFileEx file;
    ASSERT_TRUE(file.OPEN_UPDATE(Name("r.bin")));
    const char text[] = "pending";
    EXPECT_EQ(file.WRITE(text, 7), 7u);
    EXPECT_TRUE(file.REWIND());
    EXPECT_EQ(file.TELL(), 0u);
    // Read through a separate handle while the file is still open, so this passes only if REWIND
    // really handed the buffered bytes to the system.
    EXPECT_EQ(ScratchFolder::ReadAll(m_dir.File("r.bin")), Bytes(text, text + 7));
    char back[8] = {};
    EXPECT_EQ(file.READ(back, 7), 7u);
    EXPECT_STREQ(back, "pending");
    file.CLOSE();
    // A closed file has no position to reset, and the call reports that instead of succeeding.
    EXPECT_FALSE(file.REWIND());
}

TEST_F(MFileExTest, RecordsRoundTrip)
{
    Record out[10];
    for (int i = 0; i < 10; ++i) {
        out[i].kind = static_cast<unsigned char>(i);
        out[i].a = static_cast<uint16_t>(1000 + i);
        // High and low bytes differ, so swapped halves would be noticed.
        out[i].b = static_cast<uint16_t>(0xFF00 + i);
        out[i].flags[1] = static_cast<unsigned char>(0x80 | i);
    }
    MFileEx file;
    ASSERT_TRUE(file.OPEN_WRITE(Name("rec.bin")));
    // Counts for records are in records: 10 here, though 10 * 7 = 70 bytes reach the file.
    EXPECT_EQ(file.WRITE(out, 10), 10u);
    file.CLOSE();
    EXPECT_EQ(ScratchFolder::ReadAll(m_dir.File("rec.bin")).size(), 70u);
    Record in[10];
    ASSERT_TRUE(file.OPEN_READ(Name("rec.bin")));
    EXPECT_EQ(file.READ(in, 10), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(in[i].kind, out[i].kind);
        EXPECT_EQ(in[i].a, out[i].a);
        EXPECT_EQ(in[i].b, out[i].b);
        EXPECT_EQ(in[i].flags[1], out[i].flags[1]);
    }
    EXPECT_EQ(file.READ(in, 1), 0u);
}

TEST_F(MFileExTest, TypedValuesInBigEndianFilesAreSwappedAndCallerArraysKept)
{
    MFileEx file;
    file.SET_FILESWAP(0);
    ASSERT_TRUE(file.OPEN_WRITE(Name("be.bin")));
    const uint32_t values[2] = {0x01020304u, 0xA0B0C0D0u};
    EXPECT_EQ(file.WRITE(values, 2), 2u);
    EXPECT_EQ(values[0], 0x01020304u);
    file.CLOSE();
    EXPECT_EQ(ScratchFolder::ReadAll(m_dir.File("be.bin")), (Bytes{1, 2, 3, 4, 0xA0, 0xB0, 0xC0, 0xD0}));
    uint32_t back[2] = {};
    // The byte order set before the first open survives CLOSE and applies to this open too.
    ASSERT_TRUE(file.OPEN_READ(Name("be.bin")));
    EXPECT_EQ(file.READ(back, 2), 2u);
    EXPECT_EQ(back[1], 0xA0B0C0D0u);
}

TEST_F(MFileExTest, NarrowReadUntilCases)
{
    struct Case {
        std::string content;
        const char* stops;
        // Limits the stored characters without the terminator, so a raw buffer needs max + 1
        // places.
        unsigned max;
        std::string expected;
        uint64_t position; // after the read
    } cases[] = {
        {"abc,def", ",", 100, "abc", 4},      // the delimiter is consumed, not stored
        {"abc", ",", 100, "abc", 3},          // end of file
        {"ab,cd", ",", 2, "ab", 2},           // maximum reached: stops at once
        {"ab,cd", ",", 3, "ab", 3},           // delimiter as the last unit before the maximum
        {"xyz", ",", 0, "", 1},               // maximum 0 consumes one unit
        {std::string("ab\0cd", 5), ",", 9, "ab", 3}, // a zero byte ends narrow text
        {"line\nnext", MFileEx::mp_end_chars, 99, "line", 5},
    };
    // Both overloads run on the same content and must agree. A delimiter is consumed only if it is
    // reached before the maximum: with "ab,cd" and 2 the comma stays for the next read, with 3 it
    // is taken.
    for (const Case& c : cases) {
        ScratchFolder::WriteAll(m_dir.File("n.txt"), Bytes(c.content.begin(), c.content.end()));
        MFileEx file;
        ASSERT_TRUE(file.OPEN_READ(Name("n.txt")));
        char buffer[128];
        // Without this fill a missing terminator could go unnoticed, because the stack might
        // happen to hold a zero.
        std::memset(buffer, 'Z', sizeof(buffer));
        EXPECT_EQ(file.READ_STRING_UNTIL(buffer, c.stops, c.max), c.expected.size()) << c.content;
        EXPECT_EQ(std::string(buffer), c.expected) << c.content;
        EXPECT_EQ(file.TELL(), c.position) << c.content;
        std::string s;
        ASSERT_TRUE(file.REWIND());
        EXPECT_EQ(file.READ_STRING_UNTIL(s, c.stops, c.max), c.expected.size());
        EXPECT_EQ(s, c.expected);
    }
}

TEST_F(MFileExTest, WideReadUntilOnBigEndianFileGivesMachineOrder)
{
    // "Hé;x" as big-endian UTF-16.
    ScratchFolder::WriteAll(m_dir.File("w.txt"), Bytes{0x00, 'H', 0x00, 0xE9, 0x00, ';', 0x00, 'x', 0x00});
    MFileEx file;
    file.SET_FILESWAP(0);
    ASSERT_TRUE(file.OPEN_READ(Name("w.txt")));
    wchar_t buffer[16];
    // Units are swapped before they are compared with the stop characters; the stored 00 3B would
    // otherwise read as 0x3B00 and not match the semicolon.
    EXPECT_EQ(file.READ_STRING_UNTIL(buffer, L";", 15), 2u);
    EXPECT_EQ(std::wstring(buffer), L"H\u00E9");
    std::wstring rest;
    // One byte short of a unit at the end: the end of the file.
    EXPECT_EQ(file.READ_STRING_UNTIL(rest, L";", 15), 1u);
    EXPECT_EQ(rest, L"x");
}

TEST_F(MFileExTest, WideTextKeepsCharactersBeyondTheFirstPlane)
{
    MFileEx file;
    ASSERT_TRUE(file.OPEN_WRITE(Name("u.txt")));
    // The result counts UTF-16 units. The character beyond the first plane takes two, D83D DE00,
    // so a, the pair, b, the semicolon and c make 6 units and 12 bytes.
    EXPECT_EQ(file.WRITE_STRING(L"a\U0001F600b;c"), 6u);
    file.CLOSE();
    EXPECT_EQ(ScratchFolder::ReadAll(m_dir.File("u.txt")).size(), 12u);
    ASSERT_TRUE(file.OPEN_READ(Name("u.txt")));
    std::wstring text;
    // Reading counts a surrogate pair as one character, so this returns 3 although the string
    // holds 4 units. The result is therefore not the string's length.
    EXPECT_EQ(file.READ_STRING_UNTIL(text, L";", 10), 3u);
    EXPECT_EQ(text, L"a\U0001F600b");
    // A lone high surrogate stays a unit; the unit after it is read normally.
    ScratchFolder::WriteAll(m_dir.File("lone.txt"), Bytes{0x00, 0xD8, 'x', 0, ';', 0, 'y', 0});
    ASSERT_TRUE(file.OPEN_READ(Name("lone.txt")));
    EXPECT_EQ(file.READ_STRING_UNTIL(text, L";", 1), 1u);
    EXPECT_EQ(text, std::wstring(1, static_cast<wchar_t>(0xD800)));
    EXPECT_EQ(file.TELL(), 2u); // the unit read ahead went back
    EXPECT_EQ(file.READ_STRING_UNTIL(text, L";", 10), 1u);
    EXPECT_EQ(text, L"x");
}

TEST_F(MFileExTest, TextModeTranslatesLineEnds)
{
    MFileEx file;
    ASSERT_TRUE(file.OPEN_ASCII_WRITE(Name("t.txt")));
    file.WRITE_STRING("a\nb");
    file.CLOSE();
    EXPECT_EQ(ScratchFolder::ReadAll(m_dir.File("t.txt")), (Bytes{'a', '\r', '\n', 'b'}));
    ASSERT_TRUE(file.OPEN_ASCII_READ(Name("t.txt")));
    std::string line;
    EXPECT_EQ(file.READ_STRING_UNTIL(line, "\n", 10), 1u);
    EXPECT_EQ(line, "a");
    // Three file bytes are used up: the letter, the carriage return dropped in translation, and
    // the line feed.
    EXPECT_EQ(file.TELL(), 3u);
    EXPECT_EQ(file.READ_STRING_UNTIL(line, "\n", 10), 1u);
    EXPECT_EQ(line, "b");
}

TEST_F(MFileExTest, OpenFailuresKeepWindowsNumbers)
{
    MFileEx file;
    EXPECT_FALSE(file.OPEN_READ(Name("missing.bin")));
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(file.GET_RESULT(), 2u);
    EXPECT_FALSE(file.IS_OPEN());
    // A mode value of 3 is refused and leaves the object closed.
    EXPECT_FALSE(file._OPEN(Name("x.bin"), 3));
    EXPECT_FALSE(file.IS_OPEN());
    EXPECT_FALSE(file.OPEN_READ(MFileName()));
}

TEST_F(MFileExTest, FailedWriteIsReportedAsDiskFull)
{
    MFileEx file;
    ASSERT_TRUE(file.OPEN_WRITE(Name("full.bin")));
    const char data[4] = {1, 2, 3, 4};
    // The four bytes stay in the buffer, so the injected failure surfaces at FLUSH and not here.
    file.WRITE(data, 4);
    hvn::win::FailNextFileWrites(ERROR_HANDLE_DISK_FULL);
    EXPECT_FALSE(file.FLUSH(false));
    // ERROR_WRITE_FAULT stands in for the system's own code, which was ERROR_HANDLE_DISK_FULL.
    EXPECT_EQ(file.GET_RESULT(), 29u);
    // The checks above are EXPECT and not ASSERT, so a failing one still reaches this reset.
    hvn::win::FailNextFileWrites(0);
}

TEST_F(MFileExTest, ControlFlagAndSeparators)
{
    MFileEx file;
    EXPECT_FALSE(file.IS_CONTROLLED());
    file.TAKE_CONTROL();
    EXPECT_TRUE(file.IS_CONTROLLED());
    file.RELEASE_CONTROL();
    EXPECT_FALSE(file.IS_CONTROLLED());
    EXPECT_TRUE(MFileEx::IsFolderSeparator('\\'));
    EXPECT_TRUE(MFileEx::IsFolderSeparator('/'));
    EXPECT_FALSE(MFileEx::IsFolderSeparator(':'));
}

// A test double that counts system calls of the 64-bit forms without moving 4 GiB.
class SplitProbe : public MFileEx {
public:
    using MFileEx::_ReadFile64;
    using MFileEx::_WriteFile64;
};

TEST_F(MFileExTest, SixtyFourBitTransfersOfSmallCounts)
{
    SplitProbe file;
    ASSERT_TRUE(file.OPEN_UPDATE(Name("64.bin")));
    const unsigned char data[5] = {9, 8, 7, 6, 5};
    uint64_t done = 0;
    EXPECT_TRUE(file._WriteFile64(data, 5, &done));
    EXPECT_EQ(done, 5u);
    EXPECT_EQ(file.GET_RESULT(), 0u);
    // The size is right without a FLUSH.
    EXPECT_EQ(file.SIZE(), 5u);
}

TEST_F(MFileExTest, SixtyFourBitReadStopsAtTheFirstFailure)
{
    ScratchFolder::WriteAll(m_dir.File("f.bin"), {1, 2, 3});
    SplitProbe file;
    ASSERT_TRUE(file.OPEN_UPDATE(Name("f.bin")));
    unsigned char buffer[8];
    // Preset to show that a failed read writes 0 here instead of leaving the old value.
    uint64_t done = 99;
    hvn::win::FailNextFileReads(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(file._ReadFile64(buffer, 3, &done));
    EXPECT_EQ(done, 0u);
    // ERROR_ACCESS_DENIED comes through unchanged, whereas a failed buffered write is turned into
    // 29.
    EXPECT_EQ(file.GET_RESULT(), 5u);
    hvn::win::FailNextFileReads(0);
}

class Reporter : public IHvnFileAccess {
public:
    // The two veto paths have opposite senses: here 0 lets the open go ahead, while ApproveOpen
    // does so with true.
    int ReportOpen(const MFileName&, bool readOnly) override
    {
        ++reported;
        lastRead = readOnly;
        return refuse ? 1 : 0;
    }
    bool ApproveOpen(const MFileName&, bool) override { return !refuse; }
    // Selects which of the two veto paths is asked.
    bool UsesApproval() override { return approval; }
    void ReportWriteFault(const MFileName& name, int) override { faults.push_back(name.GET()); }
    bool refuse = false, approval = false, lastRead = false;
    int reported = 0;
    std::vector<std::wstring> faults;
};

TEST_F(MFileExTest, ReporterVetoesOpensAndHearsOfFullDisks)
{
    Reporter reporter;
    MFileEx::SetFileAccessReporter(&reporter);
    MFileEx file;
    reporter.refuse = true;
    // The refusal must work through both paths.
    for (bool approval : {false, true}) {
        reporter.approval = approval;
        EXPECT_FALSE(file.OPEN_WRITE(Name("v.bin")));
        // A veto is no system error, so the result stays 0.
        EXPECT_EQ(file.GET_RESULT(), 0u);
    }
    reporter.refuse = false;
    reporter.approval = false;
    ASSERT_TRUE(file.OPEN_WRITE(Name("v.bin")));
    EXPECT_FALSE(reporter.lastRead);
    const char data[3] = {1, 2, 3};
    file.WRITE(data, 3);
    hvn::win::FailNextFileWrites(ERROR_HANDLE_DISK_FULL);
    file.FLUSH(false);
    // Lifted before CLOSE so that closing can write normally; the single fault expected below then
    // stems from the FLUSH.
    hvn::win::FailNextFileWrites(0);
    file.CLOSE();
    ASSERT_EQ(reporter.faults.size(), 1u);
    EXPECT_EQ(reporter.faults[0], std::wstring(Name("v.bin").GET()));
    // The reporter is a local object, so the static pointer must be cleared before it goes out of
    // scope.
    MFileEx::SetFileAccessReporter(nullptr);
}

TEST(MTagTest, SmallMembers)
{
    MTag tag("ABCDEFGH", 3, 2);
    // Names are cut to six characters.
    EXPECT_STREQ(tag.GetName(), "ABCDEF");
    unsigned char* version = tag.VERSION();
    EXPECT_EQ(version[0], 3);
    EXPECT_EQ(version[1], 2);
    // VERSION gives a pointer into the tag, major before minor, so this write changes m_vminor
    // itself.
    version[1] = 7;
    EXPECT_EQ(tag.m_vminor, 7);
    tag.m_skip_final = true;
    tag.UNDO_UPDATE();
    EXPECT_FALSE(tag.IsSkipFinal());

    MTagList list;
    EXPECT_STREQ(list.GET_HEAD_TAG().GetName(), "HVNCOM");
    EXPECT_EQ(list.GET_HEAD_TAG().m_vmajor, 2);
    EXPECT_EQ(list.GET_HEAD_TAG().m_vminor, 1);
    // The head tag isn't counted.
    EXPECT_EQ(list.SIZE(), 0u);
    list.m_tags.push_back(tag);
    EXPECT_EQ(list.SIZE(), 1u);
}

TEST(MTagTest, HeaderAndLengthPatchInAFile)
{
    ScratchFolder dir;
    MFile file;
    // Opened for update because patching the length returns to a header that has already been
    // written.
    ASSERT_TRUE(file.OPEN_UPDATE(MFileName(dir.WFile("tag.bin").c_str())));
    MTag tag("ABCDEF", 3, 2);
    ASSERT_TRUE(tag.WRITE(file));
    const unsigned char content[5] = {1, 2, 3, 4, 5};
    file.WRITE(content, 5);
    // The length is what follows the 12-byte header: position 17 - 12 = 5. The position then goes
    // back to the end, or the next WRITE would overwrite content.
    ASSERT_TRUE(tag.UPDATE_SKIP(file));
    EXPECT_EQ(tag.GetSkip(), 5);
    // A second patch does nothing until UNDO_UPDATE.
    file.WRITE(content, 1);
    ASSERT_TRUE(tag.UPDATE_SKIP(file));
    EXPECT_EQ(tag.GetSkip(), 5);
    file.CLOSE();
    const Bytes bytes = ScratchFolder::ReadAll(dir.File("tag.bin"));
    // 12 header bytes, 5 of content and the 1 added after the patch.
    ASSERT_EQ(bytes.size(), 18u);
    // Six name bytes, major, minor, then the length as four bytes, low byte first.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 12), (Bytes{'A', 'B', 'C', 'D', 'E', 'F', 3, 2, 5, 0, 0, 0}));
}

} // namespace
