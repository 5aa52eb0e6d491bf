/*
 * Checks reading and writing of INI files through the Windows profile calls, with a temporary file
 * for each test. Tests either write raw bytes and read values through the calls, or write through
 * the calls and compare the whole file byte by byte, so that line ends, comments, order and
 * encoding are covered too. The fixture keeps the same path in narrow and wide form, because the A
 * and W calls and the file streams need different ones.
 */
#include "platform/win/files/Profile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"

namespace {

class Profile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The paths below are built on the folder, so the test stops here if it could not be made.
        ASSERT_TRUE(temp_.IsValid());
        folder_ = temp_.Path();
        fsFile_ = folder_ + "/test.ini";
        file_ = hvn::win::Utf8ToWide(fsFile_);
    }

    // Binary mode keeps the line ends and encoding marks exactly as given, and older content is
    // cut away.
    void WriteBytes(const std::string& bytes) { std::ofstream(fsFile_, std::ios::binary | std::ios::trunc) << bytes; }
    std::string ReadBytes() const
    {
        std::ifstream in(fsFile_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Builds the result from the returned length, not from the terminator, so a wrong count shows
    // up as a wrong string. The odd default tells a missing key from one with an empty value.
    std::wstring Get(const wchar_t* section, const wchar_t* key, const wchar_t* def = L"<default>")
    {
        wchar_t buf[256];
        const DWORD n = GetPrivateProfileStringW(section, key, def, buf, 256, file_.c_str());
        return std::wstring(buf, n);
    }
    // As in the Windows call, a null value removes the key and a null key removes the whole
    // section.
    BOOL Put(const wchar_t* section, const wchar_t* key, const wchar_t* value)
    {
        return WritePrivateProfileStringW(section, key, value, file_.c_str());
    }

    testsupport::TempFolder temp_{"corvan-ini-"};
    std::string folder_;
    std::string fsFile_;
    std::wstring file_;
};

TEST_F(Profile, WritesCreateFileSectionAndKeyAndReadBack)
{
    EXPECT_TRUE(Put(L"Main", L"Name", L"Value"));
    EXPECT_TRUE(Put(L"Main", L"Other", L"2"));
    EXPECT_TRUE(Put(L"Second", L"Name", L"x"));
    EXPECT_TRUE(Put(L"MAIN", L"name", L"New value"));
    // Names match without regard to case, and the line keeps the spelling and place of its first
    // writing: MAIN/name changed the value of [Main] Name and added nothing.
    EXPECT_EQ(ReadBytes(), "[Main]\r\nName=New value\r\nOther=2\r\n[Second]\r\nName=x\r\n");
    EXPECT_EQ(Get(L"main", L"NAME"), L"New value");
    EXPECT_EQ(Get(L"Second", L"Name"), L"x");
}

TEST_F(Profile, ReadingToleratesTheUsualShapes)
{
    // Both line ends must read alike. The last line has none at all, and its key must still be
    // found.
    for (const char* eol : {"\n", "\r\n"}) {
        const std::string e = eol;
        WriteBytes("; leading comment" + e + "  [ Main ]  " + e + " ; comment=x" + e + " key1 = value one  " + e +
                   "\tkey2=\"quoted  \"" + e + "key3='single'" + e + "key4=\"unbalanced" + e + "key6 =" + e +
                   "KEY5=last");
        // Blanks around names and values go, and so does one matching pair of quotes, while blanks
        // inside the quotes stay. A quote without its partner is part of the value. An empty value
        // is found and is not replaced by the default.
        const struct {
            const wchar_t* key;
            const wchar_t* expected;
        } cases[] = {
            {L"key1", L"value one"},  {L"key2", L"quoted  "}, {L"key3", L"single"}, {L"key4", L"\"unbalanced"},
            {L"key5", L"last"},       {L"key6", L""},         {L"comment", L"<default>"},
            {L"; comment", L"<default>"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(Get(L"main", c.key), c.expected) << c.key << " eol " << e.size();
    }
}

TEST_F(Profile, MissingFileSectionOrKeyGivesTheDefault)
{
    // No file exists yet, so the default comes back; a null one counts as empty, and blanks at its
    // end are cut.
    EXPECT_EQ(Get(L"S", L"k", L"dflt"), L"dflt");
    EXPECT_EQ(Get(L"S", L"k", nullptr), L"");
    EXPECT_EQ(Get(L"S", L"k", L"trailing   "), L"trailing");
    EXPECT_EQ(GetPrivateProfileIntW(L"S", L"k", 17, file_.c_str()), 17u);
    // From here the file and section exist, so the next two checks miss only the key and then only
    // the section.
    Put(L"S", L"other", L"1");
    EXPECT_EQ(Get(L"S", L"k", L"dflt"), L"dflt");
    EXPECT_EQ(Get(L"T", L"other", L"dflt"), L"dflt");
}

TEST_F(Profile, ValuesAreCutToTheBuffer)
{
    Put(L"S", L"k", L"abcdef");
    // Four places hold three characters and the terminator, and the returned count leaves the
    // terminator out.
    wchar_t buf[4] = {L'#', L'#', L'#', L'#'};
    EXPECT_EQ(GetPrivateProfileStringW(L"S", L"k", L"", buf, 4, file_.c_str()), 3u);
    EXPECT_EQ(std::wstring(buf), L"abc");
    char narrow[3];
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", narrow, 3, fsFile_.c_str()), 2u);
    EXPECT_EQ(std::string(narrow), "ab");
    // With no room at all nothing can be written, not even a terminator.
    EXPECT_EQ(GetPrivateProfileStringW(L"S", L"k", L"", buf, 0, file_.c_str()), 0u);
}

TEST_F(Profile, SectionAndKeyLists)
{
    // The section One appears twice, in different case. It is listed once, and its keys come from
    // the first block only, so d is not among them.
    WriteBytes("[One]\r\na=1\r\nB=2\r\n[Two]\r\nc=3\r\n[one]\r\nd=4\r\n");
    wchar_t buf[64];
    DWORD n = GetPrivateProfileStringW(nullptr, nullptr, L"x", buf, 64, file_.c_str());
    // A null section lists the section names, each ended by a zero, with one more zero at the end.
    // The count leaves out the last one: "One", zero, "Two", zero make 8, so n + 1 = 9 characters
    // are compared.
    EXPECT_EQ(std::wstring(buf, n + 1), std::wstring(L"One\0Two\0\0", 9));
    n = GetPrivateProfileStringW(L"ONE", nullptr, L"x", buf, 64, file_.c_str());
    EXPECT_EQ(std::wstring(buf, n + 1), std::wstring(L"a\0B\0\0", 5));
    n = GetPrivateProfileStringW(L"none", nullptr, L"x", buf, 64, file_.c_str());
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buf[0], 0);

    // Too small: cut to size - 2 characters, still ending in two zeros.
    wchar_t small[6];
    // Six places leave 6 - 2 = 4 characters of the list, "One" and its zero, followed by the two
    // closing zeros.
    n = GetPrivateProfileStringW(nullptr, nullptr, L"", small, 6, file_.c_str());
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::wstring(small, 6), std::wstring(L"One\0\0\0", 6));

    char narrow[64];
    n = GetPrivateProfileStringA("Two", nullptr, "", narrow, 64, fsFile_.c_str());
    EXPECT_EQ(std::string(narrow, n + 1), std::string("c\0\0", 3));
}

TEST_F(Profile, RemovingKeysAndSectionsKeepsTheRest)
{
    WriteBytes("; header\r\n[S]\r\na=1\r\n; note\r\nb=2\r\n\r\n[T]\r\nc=3\r\n");
    // A new key goes after the section's last key and before the blank line, so the gap between
    // the sections stays where it was.
    EXPECT_TRUE(Put(L"S", L"new", L"4"));
    EXPECT_EQ(ReadBytes(), "; header\r\n[S]\r\na=1\r\n; note\r\nb=2\r\nnew=4\r\n\r\n[T]\r\nc=3\r\n");
    EXPECT_TRUE(Put(L"s", L"A", nullptr));
    EXPECT_EQ(ReadBytes(), "; header\r\n[S]\r\n; note\r\nb=2\r\nnew=4\r\n\r\n[T]\r\nc=3\r\n");
    // Removing a section takes its comments and blank lines with it, while the comment above it
    // belongs to the file and stays.
    EXPECT_TRUE(Put(L"S", nullptr, nullptr));
    EXPECT_EQ(ReadBytes(), "; header\r\n[T]\r\nc=3\r\n");
    // Removing what is not there succeeds and leaves the bytes alone.
    EXPECT_TRUE(Put(L"Missing", L"x", nullptr));
    EXPECT_TRUE(Put(L"Missing", nullptr, nullptr));
    EXPECT_EQ(ReadBytes(), "; header\r\n[T]\r\nc=3\r\n");
    std::filesystem::remove(fsFile_);
    // A removal must not create the file either.
    EXPECT_TRUE(Put(L"Missing", nullptr, nullptr));
    EXPECT_FALSE(std::filesystem::exists(fsFile_));
}

TEST_F(Profile, Utf16FileStaysUtf16)
{
    WriteBytes("\xFF\xFE" + hvn::win::WideToUtf16LE(L"[S]\r\nk=v\r\n"));
    // The last character lies beyond 16 bits, so it needs a surrogate pair in the file and has to
    // come back as one wchar_t.
    EXPECT_TRUE(Put(L"S", L"k2", L"\x00fc\x4e2d\x1f600"));
    EXPECT_EQ(ReadBytes(), "\xFF\xFE" + hvn::win::WideToUtf16LE(L"[S]\r\nk=v\r\nk2=\x00fc\x4e2d\x1f600\r\n"));
    EXPECT_EQ(Get(L"S", L"k2"), L"\x00fc\x4e2d\x1f600");
}

TEST_F(Profile, Utf8FileStaysUtf8)
{
    WriteBytes("\xEF\xBB\xBF[S]\nk=\xC3\xA9\n");
    EXPECT_EQ(Get(L"S", L"k"), L"\x00e9");
    EXPECT_TRUE(Put(L"S", L"k2", L"\x4e2d"));
    // The mark at the start and the encoding stay, but writing turns the old line's plain \n into
    // \r\n.
    EXPECT_EQ(ReadBytes(), "\xEF\xBB\xBF[S]\r\nk=\xC3\xA9\r\nk2=\xE4\xB8\xAD\r\n");
}

TEST_F(Profile, AnsiFilesUseWindows1252)
{
    EXPECT_TRUE(Put(L"S", L"k", L"caf\x00e9 \x20ac"));
    // A new file has no mark and one byte per character: \xE9 for the accented e and \x80 for the
    // euro sign.
    EXPECT_EQ(ReadBytes(), "[S]\r\nk=caf\xE9 \x80\r\n");
    EXPECT_EQ(Get(L"S", L"k"), L"caf\x00e9 \x20ac");
    char narrow[16];
    const DWORD n = GetPrivateProfileStringA("S", "k", "", narrow, 16, fsFile_.c_str());
    EXPECT_EQ(std::string(narrow, n), "caf\xE9 \x80");
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k\xE9", "\xE9t\xE9", fsFile_.c_str()));
    // Case is ignored beyond ASCII as well: the key was written as \xE9 and is looked up by its
    // capital, \xC9.
    EXPECT_EQ(Get(L"s", L"K\x00c9"), L"\x00e9t\x00e9");
    // What the code page cannot hold becomes '?'.
    EXPECT_TRUE(Put(L"S", L"k", L"\x4e2d"));
    EXPECT_EQ(Get(L"S", L"k"), L"?");
}

TEST_F(Profile, IntegersTakeTheLeadingDigits)
{
    // The default of 99 separates two outcomes: a missing key or an empty value gives 99, while a
    // value that starts with no digit gives 0. A minus sign is honoured and wraps into the
    // unsigned result.
    WriteBytes("[N]\r\na=42\r\nb=-7\r\nc= 12abc\r\nd=abc\r\ne=\r\nf=\"5\"\r\ng=+3\r\n");
    const struct {
        const wchar_t* key;
        UINT expected;
    } cases[] = {
        {L"a", 42u}, {L"b", static_cast<UINT>(-7)}, {L"c", 12u}, {L"d", 0u}, {L"e", 99u}, {L"f", 5u}, {L"g", 3u},
        {L"missing", 99u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPrivateProfileIntW(L"N", c.key, 99, file_.c_str()), c.expected) << c.key;
}

TEST_F(Profile, LineBreaksCannotInjectLines)
{
    // The value ends at its first line break; what follows would otherwise become a section and
    // key of its own.
    EXPECT_TRUE(Put(L"S", L"k", L"safe\r\n[Evil]\r\nx=1"));
    EXPECT_EQ(ReadBytes(), "[S]\r\nk=safe\r\n");
}

TEST_F(Profile, BareNamesLiveInTheConfigurationFolder)
{
    const char* old = std::getenv("CORVAN_CONFIG_DIR");
    const std::string saved = old ? old : "";
    ::setenv("CORVAN_CONFIG_DIR", folder_.c_str(), 1);
    // Only the result is kept here and checked later, so the variable is set back before an
    // expectation reports anything.
    const bool wrote = WritePrivateProfileStringW(L"S", L"k", L"v", L"bare.ini");
    wchar_t buf[8];
    const DWORD n = GetPrivateProfileStringW(L"S", L"k", L"", buf, 8, L"bare.ini");
    if (old)
        ::setenv("CORVAN_CONFIG_DIR", saved.c_str(), 1);
    else
        ::unsetenv("CORVAN_CONFIG_DIR");
    EXPECT_TRUE(wrote);
    EXPECT_EQ(std::wstring(buf, n), L"v");
    // A name without a folder is placed in "ini" under the configuration folder, which the call
    // creates.
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/ini/bare.ini"));
}

TEST_F(Profile, BackslashPathsReachTheFile)
{
    std::wstring windowsPath = file_;
    for (wchar_t& c : windowsPath)
        if (c == L'/')
            c = L'\\';
    // Written with backslashes and read back with slashes: both spellings must reach the same
    // file.
    EXPECT_TRUE(WritePrivateProfileStringW(L"S", L"k", L"v", windowsPath.c_str()));
    EXPECT_EQ(Get(L"S", L"k"), L"v");
}

} // namespace
