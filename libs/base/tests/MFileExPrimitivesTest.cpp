/*
 * Exercises MFileEx on real files in a scratch folder and pins down exact bytes, return counts and
 * positions. The usual path is to write in one open mode, CLOSE so that pending data reaches the
 * disk, compare the raw bytes, then reopen and read the values back. Raw bytes go through
 * ScratchFolder instead of the class under test, so a mistake made alike in writing and reading
 * still shows. Return values differ in unit: binary transfers report elements, while text mode
 * reports file bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "base/files/MFileEx.h"

namespace {

using Bytes = std::vector<unsigned char>;

class MFileExPrimitivesTest : public ::testing::Test {
protected:
    MFileName Name(const std::string& file) const { return MFileName(m_dir.WFile(file).c_str()); }
    Bytes Read(const std::string& file) const { return ScratchFolder::ReadAll(m_dir.File(file)); }
    void Write(const std::string& file, const Bytes& b) const { ScratchFolder::WriteAll(m_dir.File(file), b); }
    ScratchFolder m_dir;
};

template <typename T> void RoundTrip(MFileExPrimitivesTest* /*unused*/, MFileEx& out, MFileEx& in, const std::vector<T>& values)
{
    EXPECT_EQ(out.WRITE(values.data(), static_cast<unsigned>(values.size())), values.size());
    std::vector<T> back(values.size());
    EXPECT_EQ(in.READ(back.data(), static_cast<unsigned>(back.size())), values.size());
    EXPECT_EQ(back, values);
}

TEST_F(MFileExPrimitivesTest, EveryTypeRoundTripsInSwappedOrder)
{
    MFileEx out;
    // With 0 the file holds numbers high byte first. The setting belongs to the object, so the
    // reader further down makes the same call; otherwise its values would come back reversed.
    out.SET_FILESWAP(0);
    ASSERT_TRUE(out.OPEN_WRITE(Name("t.bin")));
    const std::vector<int16_t> s{-2, 0x1234};
    const std::vector<uint64_t> q{0x0102030405060708ull};
    const std::vector<double> d{1.5, -2.25};
    const std::vector<float> f{3.5f};
    const std::vector<wchar_t> w{L'A', 0x263A};
    const bool b[3] = {true, false, true};
    out.WRITE(s.data(), 2);
    out.WRITE(q.data(), 1);
    out.WRITE(d.data(), 2);
    out.WRITE(f.data(), 1);
    out.WRITE(w.data(), 2);
    out.WRITE(b, 3);
    // WRITE has to swap a copy, since swapping in place would leave the caller's array reversed.
    EXPECT_EQ(q[0], 0x0102030405060708ull);
    out.CLOSE();
    const Bytes bytes = Read("t.bin");
    // Element sizes added up: two int16_t, one uint64_t, two doubles, one float, two wchar_t of
    // two bytes and three bools make 39 bytes.
    ASSERT_EQ(bytes.size(), 4u + 8 + 16 + 4 + 4 + 3);
    // Bytes 2 to 11 are the second int16_t followed by the whole uint64_t.
    EXPECT_EQ(Bytes(bytes.begin() + 2, bytes.begin() + 12), (Bytes{0x12, 0x34, 1, 2, 3, 4, 5, 6, 7, 8}));
    // The wide characters start at 4 + 8 + 16 + 4 = 32.
    EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.begin() + 36), (Bytes{0, 'A', 0x26, 0x3A}));

    MFileEx in;
    in.SET_FILESWAP(0);
    ASSERT_TRUE(in.OPEN_READ(Name("t.bin")));
    std::vector<int16_t> s2(2);
    std::vector<uint64_t> q2(1);
    std::vector<double> d2(2);
    std::vector<float> f2(1);
    std::vector<wchar_t> w2(2);
    bool b2[3] = {};
    EXPECT_EQ(in.READ(s2.data(), 2), 2u);
    EXPECT_EQ(in.READ(q2.data(), 1), 1u);
    EXPECT_EQ(in.READ(d2.data(), 2), 2u);
    EXPECT_EQ(in.READ(f2.data(), 1), 1u);
    EXPECT_EQ(in.READ(w2.data(), 2), 2u);
    EXPECT_EQ(in.READ(b2, 3), 3u);
    EXPECT_EQ(s2, s);
    EXPECT_EQ(q2, q);
    EXPECT_EQ(d2, d);
    EXPECT_EQ(f2, f);
    EXPECT_EQ(w2, w);
    EXPECT_TRUE(b2[0] && !b2[1] && b2[2]);
    // The end is reported once the last byte has been taken; unlike C's feof, no failed read has
    // to come first.
    EXPECT_TRUE(in.FEOF());
}

TEST_F(MFileExPrimitivesTest, RelativeSeekRereadsAndBoundsHold)
{
    Write("s.bin", Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    MFileEx file;
    ASSERT_TRUE(file.OPEN_READ(Name("s.bin")));
    unsigned char a[10], b[10];
    ASSERT_EQ(file.READ(a, 10), 10u);
    ASSERT_TRUE(file.SEEK(-10, 1));
    ASSERT_EQ(file.READ(b, 10), 10u);
    EXPECT_EQ(0, std::memcmp(a, b, 10));
    // The position is 10 in a 12-byte file, and the origins count from the start (0), the current
    // position (1) and the end (2). The targets are therefore 13, -1, -1, 13 and -1, all outside 0
    // to 12, and a refused SEEK must not move the position.
    for (const auto& [offset, origin] : std::vector<std::pair<__int64, int>>{{13, 0}, {-1, 0}, {-11, 1}, {1, 2}, {-13, 2}}) {
        EXPECT_FALSE(file.SEEK(offset, origin)) << offset << "/" << origin;
        EXPECT_EQ(file.TELL(), 10u);
    }
    EXPECT_FALSE(file.FEOF());
    EXPECT_TRUE(file.SEEK(-1, 2));
    EXPECT_EQ(file.READ(a, 1), 1u);
    EXPECT_EQ(a[0], 11);
    EXPECT_TRUE(file.FEOF());
    ASSERT_TRUE(file.REWIND());
    EXPECT_EQ(file.READ(a, 1), 1u);
    EXPECT_EQ(a[0], 0);
    file.CLOSE();
    ASSERT_TRUE(file.OPEN_UPDATE(Name("s.bin")));
    ASSERT_TRUE(file.SEEK(0, 2));
    // Standing at offset 12 gave FEOF in read mode above, but a file opened for update doesn't
    // report it after this seek.
    EXPECT_FALSE(file.FEOF());
}

TEST_F(MFileExPrimitivesTest, AsciiModeCountsFileBytes)
{
    MFileEx file;
    ASSERT_TRUE(file.OPEN_ASCII_WRITE(Name("a.txt")));
    const char text[3] = {'a', '\n', 'b'};
    file.WRITE(text, 3);
    // File bytes: the inserted carriage return counts.
    EXPECT_EQ(file.WRITE_STRING_COMPLETED("c", MFileEx::mp_end_chars), 3u);
    file.CLOSE();
    EXPECT_EQ(Read("a.txt"), (Bytes{'a', '\r', '\n', 'b', 'c', '\r', '\n'}));
    ASSERT_TRUE(file.OPEN_ASCII_READ(Name("a.txt")));
    char back[3] = {};
    // Three characters are stored but four file bytes are used up, so in text mode the result can
    // exceed the requested count and is no index into the buffer.
    EXPECT_EQ(file.READ(back, 3), 4u);
    EXPECT_EQ(std::string(back, 3), "a\nb");
    EXPECT_EQ(file.TELL(), 4u);
    file.CLOSE();
    ASSERT_TRUE(file.OPEN_WRITE(Name("b.txt")));
    // Outside text mode the same call adds no line end.
    EXPECT_EQ(file.WRITE_STRING_COMPLETED("c", MFileEx::mp_end_chars), 1u);
    file.CLOSE();
    EXPECT_EQ(Read("b.txt"), (Bytes{'c'}));
}

TEST_F(MFileExPrimitivesTest, StringDataRecords)
{
    MFileEx file;
    ASSERT_TRUE(file.OPEN_WRITE(Name("d.bin")));
    EXPECT_EQ(file.WRITE_STRING_DATA(std::string()), 0u);
    EXPECT_EQ(file.WRITE_STRING_DATA(std::string("hi")), 2u);
    // The 16-bit length in front of the text counts characters, not bytes: 2 here, followed by
    // four bytes.
    EXPECT_EQ(file.WRITE_STRING_DATA(std::wstring(L"\u00e9x")), 2u);
    // 70000 doesn't fit a 16-bit length, so nothing is written, not even a prefix. An empty string
    // also returns 0; the byte comparison below tells the two apart.
    EXPECT_EQ(file.WRITE_STRING_DATA(std::string(70000, 'x')), 0u);
    file.CLOSE();
    EXPECT_EQ(Read("d.bin"), (Bytes{0, 0, 2, 0, 'h', 'i', 2, 0, 0xE9, 0, 'x', 0}));
    ASSERT_TRUE(file.OPEN_READ(Name("d.bin")));
    // Filled beforehand to show that an empty record clears the string.
    std::string narrow = "junk";
    std::wstring wide;
    EXPECT_EQ(file.READ_STRING_DATA(narrow), 0u);
    EXPECT_EQ(narrow, "");
    EXPECT_EQ(file.READ_STRING_DATA(narrow), 2u);
    EXPECT_EQ(narrow, "hi");
    EXPECT_EQ(file.READ_STRING_DATA(wide), 2u);
    EXPECT_EQ(wide, L"\u00e9x");
    file.CLOSE();
    // A prefix promising more than the file holds gives what is there.
    Write("short.bin", Bytes{5, 0, 'a', 'b'});
    ASSERT_TRUE(file.OPEN_READ(Name("short.bin")));
    EXPECT_EQ(file.READ_STRING_DATA(narrow), 2u);
    EXPECT_EQ(narrow, "ab");
}

TEST_F(MFileExPrimitivesTest, WideLinesEndOnEitherPair)
{
    const auto utf16 = [](std::u16string s) {
        Bytes b;
        for (char16_t c : s) {
            b.push_back(static_cast<unsigned char>(c));
            b.push_back(static_cast<unsigned char>(c >> 8));
        }
        return b;
    };
    struct Case {
        std::u16string text;
        std::wstring line;
        uint64_t after;
    };
    // The last number is the byte position after the line, two bytes per unit. A line feed takes a
    // following carriage return or second line feed with it, so "x\n\ny" ends at 6; in "x\ny" the
    // position stays at 4, before the y.
    const Case cases[] = {{u"x\r\ny", L"x\n", 6}, {u"x\n\ny", L"x\n", 6}, {u"x\ny", L"x\n", 4}, {u"x\n\ry", L"x\n", 6},
                          {u"xy", L"xy", 4}};
    for (const Case& c : cases) {
        Write("w.txt", utf16(c.text));
        MFileEx file;
        ASSERT_TRUE(file.OPEN_READ(Name("w.txt")));
        wchar_t buffer[16];
        EXPECT_EQ(std::wstring(file.FGETS(buffer, 16)), c.line);
        EXPECT_EQ(file.TELL(), c.after);
    }
    MFileEx empty;
    Write("e.txt", {});
    ASSERT_TRUE(empty.OPEN_READ(Name("e.txt")));
    wchar_t buffer[4] = {L'z', L'z'};
    // At the end of the file FGETS still returns a usable pointer to an empty string, where C's
    // fgets returns null.
    EXPECT_EQ(std::wstring(empty.FGETS(buffer, 4)), L"");
}

TEST_F(MFileExPrimitivesTest, NarrowLineReaders)
{
    Write("n.txt", Bytes{'a', 'b', '\r', '\n', 'c', 0x90, 'd', '\n'});
    MFileEx file;
    ASSERT_TRUE(file.OPEN_READ(Name("n.txt")));
    char buffer[16];
    EXPECT_STREQ(file.FGETS_STOP_ENDL(buffer, 16, true), "ab");
    // Byte 0x90 ends this line as well, and it appears neither here nor in the next result.
    EXPECT_STREQ(file.FGETS(buffer, 16), "c");
    EXPECT_STREQ(file.FGETS_STOP_ENDL(buffer, 16, false), "d\n");
    EXPECT_STREQ(file.FGETS(buffer, 1), "");
}

TEST_F(MFileExPrimitivesTest, SearchFindsAndLeavesTheFileAfterTheMatch)
{
    Write("s.txt", Bytes{'x', 'x', 'H', 'e', 'L', 'L', 'o', '!'});
    MFileEx file;
    ASSERT_TRUE(file.OPEN_READ(Name("s.txt")));
    EXPECT_FALSE(file.SEARCH_STRING("hello", 0xFFFFFFFFu, true));
    ASSERT_TRUE(file.REWIND());
    EXPECT_TRUE(file.SEARCH_STRING("hello", 0xFFFFFFFFu, false));
    // The match covers bytes 2 to 6, so the position is 7.
    EXPECT_EQ(file.TELL(), 7u);
    ASSERT_TRUE(file.REWIND());
    // The match ends at byte 7, beyond the limit of 5.
    EXPECT_FALSE(file.SEARCH_STRING("hello", 5, false));
}

TEST_F(MFileExPrimitivesTest, CopyWholeOrCounted)
{
    Bytes data(300000);
    // 7 is odd, so the byte pattern repeats only after 256 bytes and a lost or shifted block shows
    // up unless it is a multiple of that.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7);
    Write("src.bin", data);
    MFileEx source, target(1000);
    ASSERT_TRUE(source.OPEN_READ(Name("src.bin")));
    ASSERT_TRUE(target.OPEN_WRITE(Name("all.bin")));
    // UINT64_MAX exceeds the source size and copies up to its end, which is why the source is
    // rewound before the counted copy.
    EXPECT_TRUE(target.COPY(source, UINT64_MAX));
    target.CLOSE();
    EXPECT_EQ(Read("all.bin"), data);
    ASSERT_TRUE(source.REWIND());
    ASSERT_TRUE(target.OPEN_WRITE(Name("ten.bin")));
    EXPECT_TRUE(target.COPY(source, 10));
    target.CLOSE();
    EXPECT_EQ(Read("ten.bin"), Bytes(data.begin(), data.begin() + 10));
}

TEST_F(MFileExPrimitivesTest, FormattedByteArraysAndModes)
{
    MFileEx file;
    ASSERT_TRUE(file.OPEN_WRITE(Name("f.txt")));
    EXPECT_EQ(file.FPRINTF("%d-%s", 42, "x"), 4u);
    EXPECT_EQ(file.FPRINTF(L"%s", L"\u00e9"), 1u);
    const uint32_t v = 0x00ABCDEF;
    EXPECT_EQ(file.WRITE_AS_BYTE_ARRAY(&v, 3), 3u);
    // A uint32_t has four bytes, so a request for five is refused with 0.
    EXPECT_EQ(file.WRITE_AS_BYTE_ARRAY(&v, 5), 0u);
    ASSERT_TRUE(file.CHANGE_MODE(MFileEx::MODE_READ));
    EXPECT_TRUE(file.IS_OPEN_READ());
    // Smaller than the four-byte read that follows, so one READ has to span more than one buffer
    // fill.
    ASSERT_TRUE(file.SET_BUFFER_SIZE(3));
    char text[5] = {};
    ASSERT_EQ(file.READ(text, 4), 4u);
    EXPECT_STREQ(text, "42-x");
    wchar_t e;
    ASSERT_EQ(file.READ(&e, 1), 1u);
    EXPECT_EQ(e, L'\u00e9');
    // Preset to all ones to show that the byte not read, the top one, is cleared.
    uint32_t back = 0xFFFFFFFF;
    EXPECT_EQ(file.READ_AS_BYTE_ARRAY(&back, 3), 3u);
    EXPECT_EQ(back, v);
    file.CLOSE();
    EXPECT_EQ(file.GET_RESULT(), 0u);
}

} // namespace
