/*
 * Tests MIniFile from file names through writing and reading to its in-memory values. Writing goes
 * to a UTF-16 file whose name carries "_u", and reading by the plain name picks up that twin;
 * narrow files are decoded from the ANSI code page. Section and key lookups ignore case, and
 * results are Windows error numbers with 0 for success. Most tests write a small file by hand,
 * read it and query the values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "base/settings/MIniFile.h"
#include "platform/win/files/FileHandle.h"

namespace {

std::vector<unsigned char> Utf16LE(const std::wstring& text)
{
    std::vector<unsigned char> out;
    for (wchar_t c : text) {
        out.push_back(static_cast<unsigned char>(c & 0xFF));
        out.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
    }
    return out;
}

void WriteNarrow(const std::string& path, const std::string& text)
{
    ScratchFolder::WriteAll(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// The suffix goes before the last dot of the file name, or at its end if it has none. Dots in
// folder names must not count, with either kind of separator.
TEST(MIniFileNames, UnicodeTwin)
{
    const struct {
        const wchar_t* path;
        const wchar_t* twin;
    } cases[] = {
        {L"C:\\dir.x\\settings.ini", L"C:\\dir.x\\settings_u.ini"},
        {L"C:\\dir.x\\settings", L"C:\\dir.x\\settings_u"},
        {L"/a.b/c.d.e", L"/a.b/c.d_u.e"},
        {L"plain", L"plain_u"},
    };
    for (const auto& c : cases) {
        std::wstring out;
        MIniFile::MakeUnicodeName(out, c.path);
        EXPECT_EQ(out, c.twin);
    }
}

TEST(MIniFileWrite, BytesOfTheTwin)
{
    ScratchFolder dir;
    MIniFile ini;
    ini.SetValue(L"Other", L"k", L"v", false);
    ini.SetValue(L"gEnErAl", L"Multi", L"first\nsecond", false);
    ini.SetValue(L"gEnErAl", L"Lead", L" x", false);
    ASSERT_EQ(ini.WriteToFile(dir.WFile("settings.ini").c_str(), L"top\nnext"), 0u);
    // General comes first and in its standard spelling, although it was added second as "gEnErAl".
    // A line break in a value becomes a continuation line starting with "=". A leading space would
    // be lost after "Lead = ", so that value moves to a continuation line as a whole. No byte
    // order mark is expected.
    const std::wstring expected = L";top\r\n;next\r\n"
                                  L"[General]\r\n"
                                  L"Multi = first\r\n=second\r\n"
                                  L"Lead = \r\n= x\r\n"
                                  L"\r\n"
                                  L"[Other]\r\nk = v\r\n\r\n";
    EXPECT_EQ(ScratchFolder::ReadAll(dir.File("settings_u.ini")), Utf16LE(expected));

    MIniFile back;
    ASSERT_EQ(back.ReadFromFile(dir.WFile("settings.ini").c_str(), 0), 0u);
    EXPECT_TRUE(back.IsUnicode());
    std::wstring v;
    EXPECT_TRUE(back.GetValue(v, L"general", L"multi"));
    EXPECT_EQ(v, L"first\nsecond");
    EXPECT_TRUE(back.GetValue(v, L"General", L"Lead"));
    EXPECT_EQ(v, L" x"); // the continuation keeps what follows its "="
    EXPECT_TRUE(back.GetValue(v, L"OTHER", L"K"));
    EXPECT_EQ(v, L"v");
}

TEST(MIniFileWrite, LineBreaksInNamesAreRefusedBeforeTheFileIsMade)
{
    ScratchFolder dir;
    // SetValue accepts these names; the check happens on writing. Each would read back as
    // something else: a line break could start a new section, and "a=b" would split at its first
    // equals sign.
    for (const auto& bad : {std::pair<std::wstring, std::wstring>{L"S\nX", L"k"},
                            {L"S", L"k\r\n[Evil]"},
                            {L"S", L""},
                            {L"S", L"a=b"}}) {
        MIniFile ini;
        ini.SetValue(bad.first.c_str(), bad.second.c_str(), L"v", false);
        // ERROR_INVALID_PARAMETER.
        EXPECT_EQ(ini.WriteToFile(dir.WFile("bad.ini").c_str(), nullptr), 87u);
        EXPECT_FALSE(std::filesystem::exists(dir.File("bad_u.ini")));
    }
}

TEST(MIniFileWrite, CreateFailureGivesTheSystemError)
{
    MIniFile ini;
    ini.SetValue(L"S", L"k", L"v", false);
    const DWORD error = ini.WriteToFile(L"/nonexistent-folder-h13/x.ini", nullptr);
    EXPECT_TRUE(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) << error;
}

TEST(MIniFileRead, TypedGettersAndContinuations)
{
    ScratchFolder dir;
    // Comment lines don't interrupt a continued value, and a bare "=" adds an empty line to it.
    WriteNarrow(dir.File("a.ini"), "[S]\r\nKey = 42\r\nK2=0x1F\r\nK3 = on\r\nA=12abc\r\nB=abc\r\nC=010\r\nD=0b101\r\n"
                                   "M = first\r\n=second\r\n; a comment\r\n=\r\n# another\r\n=third\r\n=  x\r\n"
                                   "E=\r\nF=1\r\nG=\r\n\r\n[ a ]\r\nH=2.5\r\n[]\r\nI=1\r\n[Empty]\r\nLast=\r\n");
    MIniFile ini;
    ASSERT_EQ(ini.ReadFromFile(dir.WFile("a.ini").c_str(), 0), 0u);
    EXPECT_FALSE(ini.IsUnicode());
    const struct {
        const wchar_t* key;
        DWORD value;
    } numbers[] = {{L"KEY", 42}, {L"k2", 31}, {L"K3", 1}, {L"A", 12}, {L"B", 77}, {L"C", 10}, {L"D", 5}, {L"missing", 77}};
    for (const auto& n : numbers)
        EXPECT_EQ(ini.GetValueDWORD(L"s", n.key, 77), n.value) << n.key;
    std::wstring v;
    EXPECT_TRUE(ini.GetValue(v, L"S", L"M"));
    EXPECT_EQ(v, L"first\nsecond\n\nthird\n  x");
    EXPECT_FALSE(ini.HasValue(L"S", L"E")); // empty, followed by an entry
    EXPECT_TRUE(ini.HasValue(L"S", L"G"));  // empty, followed by a blank line
    EXPECT_DOUBLE_EQ(ini.GetValueDouble(L" a ", L"H", 0), 2.5);
    EXPECT_TRUE(ini.HasValue(L"", L"I"));
    EXPECT_FALSE(ini.HasValue(L"Empty", L"Last")); // the end of the file flushes like an entry
    // S, " a " with its spaces, and the empty name. Empty isn't counted because its one entry was
    // dropped.
    EXPECT_EQ(ini.GetSectionsCount(), 3u);
}

TEST(MIniFileRead, MissingFileAndOverlongLine)
{
    ScratchFolder dir;
    MIniFile ini;
    ini.SetValue(L"S", L"k", L"v", false);
    // A missing file counts as success with no content, and the value set before is gone.
    EXPECT_EQ(ini.ReadFromFile(dir.WFile("none.ini").c_str(), 0), 0u);
    EXPECT_EQ(ini.GetSectionsCount(), 0u);
    WriteNarrow(dir.File("long.ini"), "[S]\nK=" + std::string(70000, 'x') + "\n");
    // A line of this length fails the read instead of being cut.
    EXPECT_EQ(ini.ReadFromFile(dir.WFile("long.ini").c_str(), 0), 1017u);
}

TEST(MIniFileRead, FilterOfInterestingRecords)
{
    ScratchFolder dir;
    WriteNarrow(dir.File("f.ini"), "[S]\nK=1\nL=2\n[T]\nM=3\n");
    MIniFile ini;
    // The filter belongs to the object and takes effect while a file is read, so each change needs
    // a new read.
    ini.AddInterestedRecord(L"S", L"K");
    ASSERT_EQ(ini.ReadFromFile(dir.WFile("f.ini").c_str(), 0), 0u);
    EXPECT_TRUE(ini.HasValue(L"S", L"K"));
    EXPECT_FALSE(ini.HasValue(L"S", L"L"));
    EXPECT_FALSE(ini.HasValue(L"T", L"M"));
    // A null key lets the whole section through.
    ini.SetInterestedRecord(L"S", nullptr);
    ASSERT_EQ(ini.ReadFromFile(dir.WFile("f.ini").c_str(), 0), 0u);
    EXPECT_TRUE(ini.HasValue(L"S", L"L"));
    // Replaces the earlier filter and matches nothing, so even S is left out.
    ini.SetInterestedRecord(nullptr, nullptr);
    ASSERT_EQ(ini.ReadFromFile(dir.WFile("f.ini").c_str(), 0), 0u);
    EXPECT_EQ(ini.GetSectionsCount(), 0u);
}

TEST(MIniFileRead, NarrowFilesAreInTheAnsiCodePage)
{
    ScratchFolder dir;
    WriteNarrow(dir.File("ansi.ini"), "[Caf\xE9]\r\nPrice=5 \x80\r\n");
    MIniFile ini;
    ASSERT_EQ(ini.ReadFromFile(dir.WFile("ansi.ini").c_str(), 0), 0u);
    std::wstring v;
    // Case is ignored beyond ASCII too: the file holds byte 0xE9, a small e with acute, and the
    // lookup uses the capital.
    EXPECT_TRUE(ini.GetValue(v, L"CAF\u00C9", L"price"));
    EXPECT_EQ(v, L"5 \u20AC");
}

TEST(MIniFileRead, ReadAndAppendOpenFiles)
{
    ScratchFolder dir;
    WriteNarrow(dir.File("one.ini"), "[S]\r\nA=1\r\n");
    WriteNarrow(dir.File("two.ini"), "[S]\r\nB=2\r\n");
    MIniFile ini;
    FILE* one = std::fopen(dir.File("one.ini").c_str(), "rb");
    FILE* two = std::fopen(dir.File("two.ini").c_str(), "rb");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(ini.Read(one), 0u);
    // Append merges into the existing S section and keeps A. The caller still owns both streams
    // and closes them.
    EXPECT_EQ(ini.Append(two), 0u);
    std::fclose(one);
    std::fclose(two);
    EXPECT_EQ(ini.GetValueDWORD(L"S", L"A", 0), 1u);
    EXPECT_EQ(ini.GetValueDWORD(L"S", L"B", 0), 2u);
    EXPECT_EQ(ini.Append(nullptr), 87u);
}

TEST(MIniFileValues, ChangeDetectionClearAndIndexes)
{
    MIniFile ini;
    EXPECT_TRUE(ini.SetValue(L"S", L"k", L"v", true));
    // With true, the result tells whether the value changed. The key matches regardless of case,
    // but values are compared exactly, so "V" below is a change.
    EXPECT_FALSE(ini.SetValue(L"S", L"K", L"v", true));
    EXPECT_TRUE(ini.SetValue(L"S", L"k", L"V", true));
    ini.SetValue(L"S", L"second", 7u, false);
    std::wstring out;
    EXPECT_EQ(ini.GetEntryName(out, 0, 1, 0), L"second");
    // Past the last entry the index falls back to the last one, and a final 1 asks for the value
    // instead of the name. A section index past the end gives an empty string.
    EXPECT_EQ(ini.GetEntryName(out, 0, 9, 1), L"7");
    EXPECT_EQ(ini.GetSectionName(out, 5), L"");
    // Mode 2 empties the values but keeps the entries, so the default "d" isn't used; mode 1
    // removes the sections as well.
    ini.Clear(2);
    EXPECT_TRUE(ini.HasValue(L"S", L"second"));
    EXPECT_EQ(ini.GetValue(out, L"S", L"second", L"d"), L"");
    ini.Clear(1);
    EXPECT_EQ(ini.GetSectionsCount(), 0u);
}

} // namespace

namespace {

TEST(MIniFileRead, RepeatedKeysAndSectionsGather)
{
    ScratchFolder dir;
    WriteNarrow(dir.File("r.ini"), "[S]\r\nKey=1\r\n[T]\r\nA=x\r\n[s]\r\nKEY=2\r\nOther=3\r\n");
    MIniFile ini;
    ASSERT_EQ(ini.ReadFromFile(dir.WFile("r.ini").c_str(), 0), 0u);
    EXPECT_EQ(ini.GetSectionsCount(), 2u);
    // The last value wins, while the name keeps its first spelling, "Key".
    EXPECT_EQ(ini.GetValueDWORD(L"S", L"key", 0), 2u);
    unsigned int index = 0;
    std::wstring name;
    // The section is looked up by name so that the test doesn't depend on the order of sections.
    while (index < ini.GetSectionsCount() && ini.GetSectionName(name, index) != L"S")
        ++index;
    ASSERT_LT(index, ini.GetSectionsCount());
    EXPECT_EQ(ini.GetEntriesCount(index), 2u);
    EXPECT_EQ(ini.GetEntryName(name, index, 0, 0), L"Key");
    EXPECT_EQ(ini.GetEntriesCount(99), 0u);
    EXPECT_EQ(ini.GetEntryName(name, 99, 0, 1), L"");
}

} // namespace
