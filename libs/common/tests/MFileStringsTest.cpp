/*
 * Exercises text handling in MFile and MFileMemory: line reading, searches for delimiters and
 * patterns, length-prefixed records and formatted output. The memory tests feed bytes in through
 * Text, or write to an MFileMemory and reopen it for reading. The MFileStringsDisk tests work on
 * one file, t.txt, in a temporary folder and compare its raw bytes through a plain stream after
 * closing the MFile. Many checks are table rows giving input, result and resulting position,
 * because the next read starts where the last one stopped. Record tests set the swap code before
 * the first write and keep it for reading back.
 */
#include "common/files/MFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/files/MFileMemory.h"
#include "common/files/StringRecord.h"
#include "platform/tests/TempFolder.h"

namespace {

// A memory file holding `content`, open for reading.
struct Text
{
    // The file is given the string's own storage, so `bytes` must not change or move while `file`
    // reads. Declaring `bytes` before `file` builds it first and destroys it last.
    explicit Text(const std::string& content) : bytes(content)
    {
        file.OPEN_READ(static_cast<int32_t>(bytes.size()), reinterpret_cast<unsigned char*>(bytes.data()));
    }
    std::string bytes;
    MFileMemory file;
};

// The size is passed in, so zero bytes inside the data are kept. It must not exceed what the
// buffer holds.
std::string Content(const MFileMemory& file, __int64 size)
{
    return std::string(reinterpret_cast<const char*>(file.GET_BUFFER()), static_cast<size_t>(size));
}

class MFileStringsDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        m_dir = m_temp.Path();
    }
    // Widens the path byte by byte, which gives the right name for ASCII paths.
    MFileName Name() const
    {
        const std::string path = m_dir + "/t.txt";
        return MFileName(std::wstring(path.begin(), path.end()).c_str());
    }
    // Binary mode keeps CR LF pairs as stored. Bytes still waiting in an MFile buffer are not seen
    // here, so the tests close the file first.
    std::string Dump() const
    {
        std::ifstream in(m_dir + "/t.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    testsupport::TempFolder m_temp{"mfstr"};
    std::string m_dir;
};

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------
TEST(MFileStringsTest, FgetsStopsAtHighBytesNotAtLineFeeds)
{
    struct Case
    {
        const char* input;
        int size;
        const char* first;
        const char* second;
    };
    // The high byte ends the first read and is consumed, so the second read starts at "cd". That
    // literal is split because \xE9cd would be read as one longer hex escape. Size 3 leaves room
    // for two characters and the terminator; size 1 leaves room for the terminator alone.
    const Case cases[] = {
        {"ab\ncd", 10, "ab\ncd", ""},
        {"ab\xE9"
         "cd",
         10, "ab", "cd"},
        {"abcdef", 3, "ab", "cd"},
        {"abc", 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        Text t(c.input);
        char buffer[16];
        // With no zero byte in the buffer beforehand, the string comparison passes only if FGETS
        // wrote the terminator itself.
        std::memset(buffer, 'z', sizeof(buffer));
        char* end = t.file.FGETS(buffer, c.size);
        EXPECT_STREQ(buffer, c.first);
        // The return value points at the terminator, not at the start of the buffer.
        EXPECT_EQ(end, buffer + std::strlen(c.first));
        if (c.size > 1) {
            t.file.FGETS(buffer, c.size);
            EXPECT_STREQ(buffer, c.second);
        }
    }
}

TEST(MFileStringsTest, FgetsStopEndlTakesOneLineEnd)
{
    struct Case
    {
        const char* input;
        bool drop;
        const char* first;
        const char* second;
    };
    // Two adjacent CR or LF characters, in any mix, count as one line end, so "ab\n\ncd" yields no
    // empty line. With three line feeds, the third ends an empty second line. A line without an
    // end is cut at seven characters plus the terminator, and the next call goes on with "hij".
    const Case cases[] = {
        {"ab\r\ncd", true, "ab", "cd"},   {"ab\r\ncd", false, "ab\n", "cd"}, {"ab\ncd", true, "ab", "cd"},
        {"ab\n\ncd", true, "ab", "cd"},   {"ab\n\rcd", true, "ab", "cd"},    {"ab\r\rcd", true, "ab", "cd"},
        {"ab\n\n\ncd", true, "ab", ""},   {"ab\n", false, "ab\n", ""},       {"abcdefghij", true, "abcdefg", "hij"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)) + (c.drop ? " drop" : " keep"));
        Text t(c.input);
        char buffer[8];
        const int size = 8;
        char* end = t.file.FGETS_STOP_ENDL(buffer, size, c.drop);
        EXPECT_STREQ(buffer, c.first);
        // For "ab\n" the length is 3 and the expected result is buffer + 2; for a dropped line
        // end, "ab" gives buffer + 2 as well.
        const size_t length = std::strlen(c.first);
        // The result points after the text, at the appended line feed if any.
        EXPECT_EQ(end, buffer + length - (c.drop ? 0 : 1));
        t.file.FGETS_STOP_ENDL(buffer, size, c.drop);
        EXPECT_STREQ(buffer, c.second);
    }
    // Position 4 shows that the line feed after the carriage return is consumed by the same call,
    // not left for the next one.
    Text t("ab\r\ncd");
    char buffer[8];
    t.file.FGETS_STOP_ENDL(buffer, 8, true);
    EXPECT_EQ(t.file.TELL(), 4);
}

TEST(MFileStringsTest, ReadStringUntil)
{
    struct Case
    {
        const char* input;
        size_t inputSize;
        unsigned max;
        unsigned result;
        const char* text;
        __int64 tell;
    };
    // Either character of ",;" ends the text and is consumed, so "12;34" returns 2 and leaves the
    // position at 3. A zero byte ends it too, which is why the input size is given explicitly. If
    // the data runs out first, the result is 0xFFFFFFFF and the position goes back to 0; an empty
    // text before a delimiter returns 0 instead.
    const Case cases[] = {
        {"12;34", 5, 100, 2, "12", 3},
        {"1234", 4, 100, 0xFFFFFFFFu, "", 0},
        {"12,", 3, 100, 2, "12", 3},
        {"abcdef;", 7, 3, 3, "abc", 4}, // the byte after max is dropped
        {"ab\0cd;", 6, 100, 2, "ab", 3},
        {";x", 2, 100, 0, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        {
            Text t(std::string(c.input, c.inputSize));
            char buffer[128];
            // The fill makes the "1234" row prove that a failed read still terminates the buffer
            // at its start.
            std::memset(buffer, 'z', sizeof(buffer));
            EXPECT_EQ(t.file.READ_STRING_UNTIL(buffer, ",;", c.max), c.result);
            EXPECT_STREQ(buffer, c.text);
            EXPECT_EQ(t.file.TELL(), c.tell);
        }
        {
            Text t(std::string(c.input, c.inputSize));
            // The old content must go even when no delimiter is found: the "1234" row expects an
            // empty string.
            std::string text = "old";
            EXPECT_EQ(t.file.READ_STRING_UNTIL(text, ",;", c.max), c.result);
            EXPECT_EQ(text, c.text);
            EXPECT_EQ(t.file.TELL(), c.tell);
        }
    }
}

TEST(MFileStringsTest, SearchString)
{
    struct Case
    {
        const char* input;
        const char* pattern;
        __int64 maxBytes;
        bool caseSensitive;
        bool found;
        __int64 tell;
    };
    // A hit leaves the position just after the match, a miss where reading stopped. In "aab" the
    // second 'a' breaks the partial match and is not tried again as a start, so nothing is found.
    // The limited rows consume at most maxBytes minus the pattern length: 3 - 2 = 1 byte, 5 - 2 =
    // 3 bytes, 2 - 2 = 0 bytes. An empty pattern matches at once without moving.
    const Case cases[] = {
        {"xxABy", "ab", -1, false, true, 4}, {"xxABy", "ab", -1, true, false, 5},
        {"aab", "ab", -1, false, false, 3},  {"xab", "ab", -1, true, true, 3},
        {"xab", "ab", 3, true, false, 1},    {"xab", "ab", 5, true, true, 3},
        {"ab", "ab", 2, true, false, 0},     {"xyz", "", -1, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " / " + c.pattern);
        Text t(c.input);
        EXPECT_EQ(t.file.SEARCH_STRING(c.pattern, c.maxBytes, c.caseSensitive), c.found);
        EXPECT_EQ(t.file.TELL(), c.tell);
    }
}

// ---------------------------------------------------------------------------
// Length-prefixed strings and records
// ---------------------------------------------------------------------------
TEST(MFileStringsTest, StringDataRecords)
{
    // Code 7 stores the count low byte first, code 0 high byte first; the characters are the same
    // in both.
    for (unsigned char order : {7, 0}) {
        MFileMemory file;
        file.SET_FILESWAP(order);
        ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
        EXPECT_EQ(file.WRITE_STRING_DATA("abc"), 3u);
        EXPECT_EQ(file.WRITE_STRING_DATA(""), 0u);
        // Two count bytes, "abc" and the two-byte count of the empty string make 7 bytes. The
        // literals are split so that the hex escape does not swallow the letters after it.
        EXPECT_EQ(Content(file, file.SIZE()),
                  order == 7 ? std::string("\x03\x00" "abc\x00\x00", 7) : std::string("\x00\x03" "abc\x00\x00", 7));
        // Too long for the 16-bit length: refused, nothing written.
        EXPECT_EQ(file.WRITE_STRING_DATA(std::string(65536, 'x')), 0u);
        EXPECT_EQ(file.SIZE(), 7);
        // 65535 is the largest count that 16 bits can hold, so this length is still accepted.
        EXPECT_EQ(file.WRITE_STRING_DATA(std::string(65535, 'x')), 65535u);

        // Reopening without a block reads back what was just written, from the start.
        ASSERT_TRUE(file.OPEN_READ(0, nullptr));
        std::string text;
        EXPECT_EQ(file.READ_STRING_DATA(text), 3u);
        EXPECT_EQ(text, "abc");
        EXPECT_EQ(file.READ_STRING_DATA(text), 0u);
        EXPECT_EQ(file.READ_STRING_DATA(text), 65535u);
        EXPECT_EQ(text.size(), 65535u);
        // At the end of the data the result is 0, the same as for a stored empty string, so the
        // return value alone cannot tell the two apart.
        EXPECT_EQ(file.READ_STRING_DATA(text), 0u);
        EXPECT_TRUE(text.empty());
    }
    // The count says 5 but two characters follow. READ_STRING_DATA hands over those two, whereas
    // ReadUtf8Record below rejects the same bytes.
    Text truncated(std::string("\x05\x00" "ab", 4));
    std::string text;
    EXPECT_EQ(truncated.file.READ_STRING_DATA(text), 2u);
    EXPECT_EQ(text, "ab");
}

TEST(MFileStringsTest, WideStringRecordsAreUtf8)
{
    struct Case
    {
        unsigned char order;
        std::string bytes;
    };
    // U+00E9 takes two bytes in UTF-8, C3 A9, so the count is 2 although the string has one
    // character.
    const Case cases[] = {
        {7, std::string("\x02\x00\xC3\xA9", 4)},
        {0, std::string("\x00\x02\xC3\xA9", 4)},
    };
    for (const Case& c : cases) {
        MFileMemory file;
        file.SET_FILESWAP(c.order);
        ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
        EXPECT_TRUE(_WriteStringToMFile(L"\u00E9", &file));
        EXPECT_TRUE(_WriteStringToMFile(L"", &file));
        EXPECT_EQ(Content(file, 4), c.bytes);
        // Four bytes for the first record plus a bare two-byte count for the empty one.
        EXPECT_EQ(file.SIZE(), 6);
        ASSERT_TRUE(file.OPEN_READ(0, nullptr));
        std::wstring text;
        EXPECT_TRUE(_ReadStringFromMFile(text, &file));
        EXPECT_EQ(text, L"\u00E9");
        EXPECT_TRUE(_ReadStringFromMFile(text, &file));
        EXPECT_EQ(text, L"");
        // Reading past the last record fails and still clears the text. Unlike READ_STRING_DATA,
        // this function tells the end from an empty record by its result.
        text = L"old";
        EXPECT_FALSE(_ReadStringFromMFile(text, &file));
        EXPECT_EQ(text, L"");
    }
}

TEST(MFileStringsTest, BrokenRecordsFailCleanly)
{
    const std::string inputs[] = {
        std::string("\x05\x00" "ab", 4),  // count beyond the data
        std::string("\xFF\xFF" "abc", 5), // hostile count
        std::string("\x01", 1),           // half a count
        std::string(),
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(testing::PrintToString(input));
        Text t(input);
        // ReadUtf8Record leaves its target alone on failure, while _ReadStringFromMFile empties
        // it; the two halves of the loop pin this difference.
        std::string utf8 = "kept";
        EXPECT_FALSE(hvn::detail::ReadUtf8Record(t.file, utf8));
        EXPECT_EQ(utf8, "kept");
        // A second file over the same input starts at position 0, whatever the failed read
        // consumed.
        Text again(input);
        std::wstring wide = L"x";
        EXPECT_FALSE(_ReadStringFromMFile(wide, &again.file));
        EXPECT_TRUE(wide.empty());
    }
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
    EXPECT_FALSE(hvn::detail::WriteUtf8Record(file, std::string(65536, 'a')));
    // The limit applies to the encoded bytes: 40000 characters would fit a 16-bit count, but 80000
    // bytes do not. The size of 0 checked next shows that no count was written before the refusal.
    EXPECT_FALSE(_WriteStringToMFile(std::wstring(40000, L'\u00E9'), &file)); // 80000 UTF-8 bytes
    EXPECT_EQ(file.SIZE(), 0);
    EXPECT_FALSE(_WriteStringToMFile(L"x", nullptr));
    // A full caller's block takes the count but not all bytes.
    unsigned char block[3];
    // Three bytes hold the two-byte count and the 'a', so two of the three characters find no
    // room.
    ASSERT_TRUE(file.OPEN_WRITE(3, block));
    EXPECT_FALSE(hvn::detail::WriteUtf8Record(file, "abc"));
}

// ---------------------------------------------------------------------------
// Text files and formatted output
// ---------------------------------------------------------------------------
TEST_F(MFileStringsDisk, CompletedStringsEndOnlyInTextFiles)
{
    struct Case
    {
        // A pointer to the open method lets the same steps run on a text file and on a binary one.
        bool (MFile::*open)(const MFileName&);
        const char* expected;
    };
    const Case cases[] = {
        {&MFile::OPEN_ASCII_WRITE, "x\r\ny\r\n"},
        {&MFile::OPEN_WRITE, "xy"},
    };
    for (const Case& c : cases) {
        MFile file(7);
        ASSERT_TRUE((file.*c.open)(Name()));
        // The result counts the characters of the string, here 1, and leaves out the ending, which
        // a text file stores as CR LF.
        EXPECT_EQ(file.WRITE_STRING_COMPLETED("x", "\n"), 1u);
        EXPECT_EQ(file.WRITE_STRING_COMPLETED("y", "\n"), 1u);
        file.CLOSE();
        EXPECT_EQ(Dump(), c.expected);
    }
}

TEST_F(MFileStringsDisk, TextFilesStoreCrLfAcrossBuffers)
{
    // The small buffers make CR LF pairs fall across a buffer edge; with 4096 the whole output of
    // 357 bytes fits in one buffer.
    for (unsigned bufferSize : {1u, 3u, 7u, 4096u}) {
        SCOPED_TRACE(bufferSize);
        std::string text, expected;
        for (int i = 0; i < 40; ++i) {
            text += "line " + std::to_string(i) + "\n";
            expected += "line " + std::to_string(i) + "\r\n";
        }
        text += "\n\nend";
        expected += "\r\n\r\nend";
        MFile file(bufferSize);
        ASSERT_TRUE(file.OPEN_ASCII_WRITE(Name()));
        // The counts are those of the caller's text, without the added carriage returns. The 315
        // characters are written as 5 and 310.
        EXPECT_EQ(file.WRITE_STRING(text.substr(0, 5)), 5u);
        EXPECT_EQ(file.WRITE_STRING(text.substr(5)), text.size() - 5);
        file.CLOSE();
        EXPECT_EQ(Dump(), expected);
    }
}

TEST_F(MFileStringsDisk, FormattedOutputBetweenBufferedWrites)
{
    struct Case
    {
        bool (MFile::*open)(const MFileName&);
        const char* expected;
    };
    const Case cases[] = {
        {&MFile::OPEN_ASCII_WRITE, "a\r\nb7-x\r\n42\r\nc"},
        {&MFile::OPEN_WRITE, "a\nb7-x\n42\nc"},
    };
    for (const Case& c : cases) {
        MFile file(16);
        ASSERT_TRUE((file.*c.open)(Name()));
        EXPECT_EQ(file.WRITE_STRING("a\nb"), 3u);
        // The formatted text must follow the "a\nb" that may still sit in the buffer, and in a
        // text file its line feed is expanded as well.
        EXPECT_TRUE(file.FPRINTF("%d-%s\n", 7, "x"));
        EXPECT_TRUE(file.FPRINTF("%I64d\n", static_cast<__int64>(42)));
        // Empty output returns false, yet GET_RESULT stays 0 below, so false by itself does not
        // mean a storage failure.
        EXPECT_FALSE(file.FPRINTF("%s", ""));
        EXPECT_EQ(file.WRITE_STRING("c"), 1u);
        file.CLOSE();
        EXPECT_EQ(file.GET_RESULT(), 0u);
        EXPECT_EQ(Dump(), c.expected);
    }
}

TEST_F(MFileStringsDisk, FormattedOutputInUpdateModeWritesAtThePosition)
{
    {
        std::ofstream out(m_dir + "/t.txt", std::ios::binary);
        out << "0123456789";
    }
    // After two bytes are read, the 4-byte buffer may already hold bytes further on. FPRINTF must
    // still write at position 2, replacing "23", and the next read must go on at 4.
    MFile file(4);
    ASSERT_TRUE(file.OPEN_UPDATE(Name()));
    char two[2];
    EXPECT_EQ(file.READ(two, 2), 2u);
    EXPECT_TRUE(file.FPRINTF("%s", "ab"));
    EXPECT_EQ(file.TELL(), 4);
    EXPECT_EQ(file.READ(two, 2), 2u);
    EXPECT_EQ(std::string(two, 2), "45");
    file.CLOSE();
    EXPECT_EQ(Dump(), "01ab456789");

    ASSERT_TRUE(file.OPEN_READ(Name()));
    // A file opened for reading refuses formatted output and records result 6, the code a refused
    // WRITE gives in MFileTest.cpp.
    EXPECT_FALSE(file.FPRINTF("x"));
    EXPECT_EQ(file.GET_RESULT(), 6u);
}

TEST_F(MFileStringsDisk, LineReadingOnADiskFile)
{
    {
        std::ofstream out(m_dir + "/t.txt", std::ios::binary);
        out << "first\r\nsecond\nthird";
    }
    // Blocks of 5 bytes end right after "first", so its CR LF lies in the next block.
    MFile file(5);
    ASSERT_TRUE(file.OPEN_READ(Name()));
    char line[32];
    const char* expected[] = {"first", "second", "third"};
    for (const char* e : expected) {
        file.FGETS_STOP_ENDL(line, 32, true);
        EXPECT_STREQ(line, e);
    }
    // The last line has no line end; taking its final byte is enough to reach the end.
    EXPECT_TRUE(file.FEOF());
    EXPECT_TRUE(file.REWIND());
    EXPECT_TRUE(file.SEARCH_STRING("SECOND", -1, false));
    std::string rest;
    // The search stopped right after "second". The line feed there is not a delimiter, so it is
    // part of the five characters before the "d" of "third".
    EXPECT_EQ(file.READ_STRING_UNTIL(rest, "d", 100), 5u);
    EXPECT_EQ(rest, "\nthir");
}

} // namespace
