// The library's built-in tests, run through RunLibraryTests.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "base/files/MFileEx.h"
#include "base/testing/TestMFilePartEx.h"
#include "common/files/MFileName.h"
#include "common/strings/MString.h"
#include "platform/win/CodePage.h"
#include "stdbase/SelfTest.h"

namespace {

// A private folder for the files of one test, removed with them at the end.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/hvnbase-selftest-XXXXXX";
        if (const char* made = ::mkdtemp(pattern.data()))
            m_path = made;
    }
    ~TemporaryFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    MFileName File(const char* name) const
    {
        return MFileName(hvn::win::Utf8ToWide(m_path + "/" + name).c_str());
    }
    bool Ok() const { return !m_path.empty(); }

private:
    std::string m_path;
};

} // namespace

SUITE(FileExPrimitives)
{
    HVN_TEST(BinarySerialization)
    {
        TemporaryFolder dir;
        REQUIRE CHECK(dir.Ok());
        const MFileName name = dir.File("FileExReadWrite.test");
        MFileEx file;
        REQUIRE CHECK(file.OPEN_WRITE(name));
        const float f = 1.0f;
        const double d = 2.0;
        const char c = 'c';
        const int16_t s[2] = {-16, 16};
        const int32_t l[2] = {-32, 32};
        const int64_t q[2] = {-64, 64};
        int32_t ten[10];
        for (int i = 0; i < 10; ++i)
            ten[i] = i * 1000;
        file.WRITE(&f, 1);
        file.WRITE(&d, 1);
        file.WRITE(&c, 1);
        file.WRITE(s, 2);
        file.WRITE(l, 2);
        file.WRITE(q, 2);
        file.WRITE(ten, 10);
        file.WRITE_STRING_DATA(std::string("narrow"));
        file.WRITE_STRING_DATA(std::wstring(L"wide \u00e9"));
        file.CLOSE();

        REQUIRE CHECK(file.OPEN_READ(name));
        float f2 = 0;
        double d2 = 0;
        char c2 = 0;
        int16_t s2[2] = {};
        int32_t l2[2] = {};
        int64_t q2[2] = {};
        int32_t ten2[10] = {};
        std::string n2;
        std::wstring w2;
        CHECK_EQUAL(1u, file.READ(&f2, 1));
        CHECK_EQUAL(1u, file.READ(&d2, 1));
        CHECK_EQUAL(1u, file.READ(&c2, 1));
        CHECK_EQUAL(2u, file.READ(s2, 2));
        CHECK_EQUAL(2u, file.READ(l2, 2));
        CHECK_EQUAL(2u, file.READ(q2, 2));
        CHECK_EQUAL(10u, file.READ(ten2, 10));
        CHECK(file.SEEK(-40, 1));
        CHECK_EQUAL(10u, file.READ(ten2, 10));
        CHECK_ARRAY_EQUAL(ten, ten2, 10);
        file.READ_STRING_DATA(n2);
        file.READ_STRING_DATA(w2);
        CHECK_EQUAL(1.0f, f2);
        CHECK_EQUAL(2.0, d2);
        CHECK_EQUAL('c', c2);
        CHECK_ARRAY_EQUAL(s, s2, 2);
        CHECK_ARRAY_EQUAL(l, l2, 2);
        CHECK_ARRAY_EQUAL(q, q2, 2);
        CHECK_EQUAL("narrow", n2);
        CHECK(w2 == L"wide \u00e9");
        CHECK(file.REWIND());
        CHECK_EQUAL(1u, file.READ(&f2, 1));
        file.CLOSE();
    }

    HVN_TEST(AsciiSerialization)
    {
        TemporaryFolder dir;
        REQUIRE CHECK(dir.Ok());
        const MFileName name = dir.File("FileExAsciiFile.test");
        MFileEx file;
        REQUIRE CHECK(file.OPEN_ASCII_WRITE(name));
        file.WRITE_STRING("first line\n");
        file.WRITE_STRING_COMPLETED("a,b", MFileEx::mp_end_chars);
        file.FPRINTF("%s %.3f\n", "pi", 3.14159);
        file.WRITE_STRING("marker tail\n");
        file.CLOSE();

        REQUIRE CHECK(file.OPEN_ASCII_READ(name));
        std::string text;
        file.READ_STRING_UNTIL(text, MFileEx::mp_end_chars, 100);
        CHECK_EQUAL("first line", text);
        file.READ_STRING_UNTIL(text, ",", 100);
        CHECK_EQUAL("a", text);
        char line[64];
        CHECK_EQUAL("b", std::string(file.FGETS_STOP_ENDL(line, 64, true)));
        CHECK_EQUAL("pi 3.142", std::string(file.FGETS(line, 9)));
        file.CLOSE();

        REQUIRE CHECK(file.OPEN_UPDATE(name));
        CHECK(file.SEARCH_STRING("MARKER", 0xFFFFFFFFu, false));
        file.WRITE_STRING("!");
        file.CLOSE();
        REQUIRE CHECK(file.OPEN_ASCII_APPEND(name));
        file.WRITE_STRING("appended\n");
        file.CLOSE();
        REQUIRE CHECK(file.OPEN_READ(name));
        CHECK(file.SEARCH_STRING("marker!tail", 0xFFFFFFFFu, true));
        CHECK(file.SEARCH_STRING("appended\r\n", 0xFFFFFFFFu, true));
        file.CLOSE();
    }

    HVN_TEST(UnicodeSerialization)
    {
        TemporaryFolder dir;
        REQUIRE CHECK(dir.Ok());
        const MFileName name = dir.File("FileExUnicodeFile.test");
        MFileEx file;
        REQUIRE CHECK(file.OPEN_ASCII_WRITE(name));
        file.WRITE_STRING(L"first \u00e9\n");
        file.WRITE_STRING_COMPLETED(L"a,b", MFileEx::mp_end_wchars);
        file.FPRINTF(L"%s %.3f\n", L"pi", 3.14159);
        file.CLOSE();

        REQUIRE CHECK(file.OPEN_ASCII_READ(name));
        std::wstring text;
        file.READ_STRING_UNTIL(text, MFileEx::mp_end_wchars, 100);
        CHECK(text == L"first \u00e9");
        file.READ_STRING_UNTIL(text, L",", 100);
        CHECK(text == L"a");
        wchar_t line[64];
        CHECK(std::wstring(file.FGETS(line, 64)) == L"b\n");
        CHECK(std::wstring(file.FGETS(line, 64)) == L"pi 3.142\n");
        file.CLOSE();
        REQUIRE CHECK(file.OPEN_READ(name));
        CHECK(file.SEARCH_STRING(L"PI", 0xFFFFFFFFu, false));
        file.CLOSE();
    }

    HVN_TEST(FilePartSerialization)
    {
        TemporaryFolder dir;
        REQUIRE CHECK(dir.Ok());
        const MFileName name = dir.File("FileExPart7File.test");
        TestMFilePartEx out[10], in[10], before[10];
        for (int i = 0; i < 10; ++i) {
            out[i] = TestMFilePartEx(static_cast<int8_t>(i - 5), static_cast<int16_t>(300 * i - 1000),
                                     static_cast<int32_t>(0x01020304 * i - 7));
            before[i] = out[i];
        }
        out[9] = before[9] = TestMFilePartEx(-128, -32768, INT32_MIN);
        MFileEx file;
        REQUIRE CHECK(file.OPEN_WRITE(name));
        CHECK_EQUAL(10u, file.WRITE(out, 10));
        file.CLOSE();
        REQUIRE CHECK(file.OPEN_READ(name));
        CHECK_EQUAL(70u, file.SIZE());
        CHECK_EQUAL(10u, file.READ(in, 10));
        file.CLOSE();
        for (int i = 0; i < 10; ++i) {
            // Read back as before the write; the written records end one lower.
            CHECK(in[i] == before[i]);
            CHECK_EQUAL(static_cast<int8_t>(before[i].m_byte - 1), out[i].m_byte);
            CHECK_EQUAL(static_cast<int16_t>(before[i].m_word - 1), out[i].m_word);
            CHECK_EQUAL(static_cast<int32_t>(static_cast<uint32_t>(before[i].m_dword) - 1u), out[i].m_dword);
        }
    }
}

HVN_TEST(MStringDefault)
{
    MString text;
    CHECK(text == L"");
    CHECK_EQUAL(0u, text.LEN());
}

namespace {
struct FixtureMString {
    const wchar_t* source = L"Text \u00e9";
};
} // namespace

HVN_TEST_FIXTURE(FixtureMString, MStringConstructor)
{
    MString text(source);
    CHECK(text == source);
}

// ---- File names: parsing and composition rules by example.

namespace {

std::string Text(const wchar_t* text)
{
    return hvn::win::WideToUtf8(text ? text : L"");
}

struct FixtureMFileName {
    FixtureMFileName() : m_test_directory(m_text, false) {}
    const wchar_t* m_text = L"C:\\MFileNameUnitTests\\";
    MFileName m_test_directory;
};

} // namespace

// A failed equality of two names shows both by their full text.
std::ostream& operator<<(std::ostream& out, const MFileName& name)
{
    return out << Text(name.GET());
}

HVN_TEST(MFileNameDefaultCTor)
{
    MFileName name;
    CHECK_EQUAL("", Text(name.GET()));
}

HVN_TEST(MFileNameSingleStringAndDirectoryFlagCTor)
{
    const struct {
        const wchar_t* text;
        const char* asFile;
        const char* asDirectory;
    } cases[] = {
        {L"", "", ""},
        {L"C:", "C:", "C:"},
        {L"C:\\", "C:\\", "C:\\"},
        {L"C:\\TestDir", "C:\\TestDir", "C:\\TestDir"},
        {L"C:\\FileName.Ext", "C:\\FileName.Ext", "C:\\FileName.Ext"},
        {L"TestDir", "TestDir", "\\TestDir"},
        {L"..\\TestDir", "\\..\\TestDir", "\\..\\TestDir"},
    };
    for (const auto& c : cases) {
        CHECK_EQUAL(c.asFile, Text(MFileName(c.text, false).GET()));
        CHECK_EQUAL(c.asDirectory, Text(MFileName(c.text, true).GET()));
        CHECK_EQUAL(MFileName(c.text, false), MFileName(c.text));
    }
}

HVN_TEST(MFileNameDriveFileExtCTor)
{
    const struct {
        const wchar_t* dir;
        const wchar_t* file;
        const wchar_t* ext;
        const char* expected;
    } cases[] = {
        {L"", L"", L"", "\\."},
        {L"C:\\", L"", L"", "C:\\."},
        {L"C:\\", L"FileTitle", L"", "C:\\FileTitle."},
        {L"C:\\FileTitle", L"", L"", "C:\\FileTitle\\."},
        {L"C:\\", L"FileTitle", L"FileExt", "C:\\FileTitle.FileExt"},
        {L"TestDir", L"FileTitle", L"FileExt", "\\TestDir\\FileTitle.FileExt"},
    };
    for (const auto& c : cases) {
        CHECK_EQUAL(c.expected, Text(MFileName(c.dir, c.file, c.ext, false).GET()));
        CHECK_EQUAL(c.expected, Text(MFileName(c.dir, c.file, c.ext, true).GET()));
    }
}

HVN_TEST(MFileNameIndividualPartsCTor)
{
    const struct {
        const wchar_t* drive;
        const wchar_t* dir;
        const wchar_t* file;
        const wchar_t* ext;
        const char* expected;
    } cases[] = {
        {L"", L"", L"", L"", "."},
        {L"C:", L"", L"", L"", "C:."},
        {L"C:\\", L"", L"", L"", "C:\\."},
        {L"C:", L"DirName", L"FileTitle", L"FileExt", "C:\\DirName\\FileTitle.FileExt"},
        {L"C:\\", L"DirName", L"FileTitle", L"FileExt", "C:\\\\DirName\\FileTitle.FileExt"},
        {L"C:", L"DirName", L"FileTitle.FakeExt", L"FileExt", "C:\\DirName\\FileTitle.FakeExt.FileExt"},
        {L"C:", L"DirName.FakeExt", L"FileTitle.FakeExt", L"FileExt",
         "C:\\DirName.FakeExt\\FileTitle.FakeExt.FileExt"},
    };
    for (const auto& c : cases)
        CHECK_EQUAL(c.expected, Text(MFileName(c.drive, c.dir, c.file, c.ext).GET()));
}

HVN_TEST(MFileNameCopyCtor)
{
    const MFileName source(L"C:", L"DirName", L"FileTitle", L"FileExt");
    const MFileName copy(source);
    CHECK_EQUAL(source, copy);
    CHECK_EQUAL(Text(source.GET()), Text(copy.GET()));
    const MFileName other(L"C:", L"DirName", L"FileTitle2", L"FileExt");
    CHECK(source != other);
    CHECK(other != source);
    CHECK(Text(source.GET()) != Text(other.GET()));
}

HVN_TEST(MFileName_IS_EMPTY)
{
    CHECK(MFileName().IS_EMPTY());
    CHECK(MFileName(L"").IS_EMPTY());
    CHECK(MFileName(L"", true).IS_EMPTY());
    CHECK(!MFileName(L"NotEmpty", false).IS_EMPTY());
    CHECK(!MFileName(L"NotEmpty", true).IS_EMPTY());
}

HVN_TEST(MFileName_GET_DRIVE_PART)
{
    CHECK_EQUAL("C:", Text(MFileName(L"C:\\FileName.Extension").GET_DRIVE_PART()));
    CHECK_EQUAL("C:", Text(MFileName(L"C:\\DirectoryName\\FileName.Extension").GET_DRIVE_PART()));
}

HVN_TEST(MFileName_GET_DIR_PART)
{
    CHECK_EQUAL("\\", Text(MFileName(L"C:\\FileName.Extension").GET_DIR_PART()));
    CHECK_EQUAL("\\DirectoryName\\", Text(MFileName(L"C:\\DirectoryName\\FileName.Extension").GET_DIR_PART()));
}

HVN_TEST(MFileName_GET_FILE_PART)
{
    CHECK_EQUAL("FileTitle", Text(MFileName(L"C:", L"DirName", L"FileTitle", L"FileExt").GET_FILE_PART()));
    CHECK_EQUAL("File.Title", Text(MFileName(L"C:", L"DirName", L"File.Title", L"FileExt").GET_FILE_PART()));
    CHECK_EQUAL("", Text(MFileName(L"C:", L"DirName", L"", L"FileExt").GET_FILE_PART()));
}

HVN_TEST(MFileName_GET_DRIVE_DIR_PARTS)
{
    const MFileName withDir(L"C:", L"DirName", L"FileTitle", L"FileExt");
    CHECK_EQUAL("C:\\DirName\\", Text(withDir.GET_DRIVE_DIR_PARTS()));
    CHECK_EQUAL("C:\\DirName\\", Text(withDir.GET_DRIVE_DIR_PARTS(true)));
    CHECK_EQUAL("C:\\DirName", Text(withDir.GET_DRIVE_DIR_PARTS(false)));
    const MFileName rootNames[] = {MFileName(L"C:", L"", L"FileTitle", L"FileExt"),
                                   MFileName(L"C:\\FileTitle.FileExt")};
    for (const MFileName& name : rootNames) {
        CHECK_EQUAL("C:\\", Text(name.GET_DRIVE_DIR_PARTS(true)));
        CHECK_EQUAL("C:", Text(name.GET_DRIVE_DIR_PARTS(false)));
    }
}

HVN_TEST(MFileName_SET_TEMP_NAME)
{
    const struct {
        const wchar_t* in;
        const char* expected;
    } cases[] = {
        {L"C:\\DirName\\FileTitle.FileExt", "C:\\DirName\\~hvn1.TempExt"},
        {L"C:\\FileTitle.FileExt", "C:\\~hvn1.TempExt"},
    };
    for (const auto& c : cases) {
        const MFileName source(c.in);
        const std::wstring folder = source.GET_DRIVE_DIR_PARTS(false);
        MFileName temp;
        temp.SET_TEMP_NAME(folder.c_str(), nullptr, L"TempExt", 1, 0);
        CHECK_EQUAL(c.expected, Text(temp.GET()));
    }
}

HVN_TEST_FIXTURE(FixtureMFileName, MFileName_REMOVE_CREATE_EXIST)
{
    CHECK(!m_test_directory.DOES_EXIST());
    CHECK(m_test_directory.CREATE_DIRECTORY());
    CHECK(m_test_directory.DOES_EXIST());
    CHECK(m_test_directory.REMOVE());
    CHECK(!m_test_directory.DOES_EXIST());
}

HVN_TEST_FIXTURE(FixtureMFileName, MFileName_SET)
{
    const struct {
        const wchar_t* text;
        const char* expected;
    } cases[] = {{L"D:", "D:"}, {L"D:\\", "D:\\"}, {L"D:\\DirName", "D:\\DirName"}};
    for (const auto& c : cases) {
        for (bool flag : {false, true}) {
            m_test_directory.SET(c.text, flag);
            CHECK_EQUAL(c.expected, Text(m_test_directory.GET()));
        }
    }
}

HVN_TEST_FIXTURE(FixtureMFileName, MFileName_SET_DRIVE_PART)
{
    const struct {
        const wchar_t* drive;
        const char* expected;
    } steps[] = {
        {L"D:", "D:\\MFileNameUnitTests\\"},
        {L"E:\\", "E:\\\\MFileNameUnitTests\\"},
        {L"E", "E\\MFileNameUnitTests\\"},
        {L"", "\\MFileNameUnitTests\\"},
    };
    for (const auto& s : steps) {
        m_test_directory.SET_DRIVE_PART(s.drive);
        CHECK_EQUAL(s.expected, Text(m_test_directory.GET()));
    }
}

HVN_TEST_FIXTURE(FixtureMFileName, MFileName_SET_DIR_PART)
{
    const struct {
        const wchar_t* dir;
        const char* expected;
    } steps[] = {{L"OtherDir", "C:\\OtherDir"}, {L"OtherDir\\", "C:\\OtherDir\\"}, {L"", "C:"}};
    for (const auto& s : steps) {
        m_test_directory.SET_DIR_PART(s.dir, 260);
        CHECK_EQUAL(s.expected, Text(m_test_directory.GET()));
    }
}

HVN_TEST_FIXTURE(FixtureMFileName, MFileName_SET_FILE_PART)
{
    const struct {
        const wchar_t* file;
        const char* expected;
    } steps[] = {
        {L"File", "C:\\MFileNameUnitTests\\File"},
        {L"File\\", "C:\\MFileNameUnitTests\\File "},
        {L"", "C:\\MFileNameUnitTests\\"},
    };
    for (const auto& s : steps) {
        m_test_directory.SET_FILE_PART(s.file, 256);
        CHECK_EQUAL(s.expected, Text(m_test_directory.GET()));
    }
}

HVN_TEST_FIXTURE(FixtureMFileName, MFileName_SET_EXT_PART)
{
    const struct {
        const wchar_t* ext;
        unsigned int limit;
        const char* expected;
    } steps[] = {
        {L"Ext", 256, "C:\\MFileNameUnitTests\\.Ext"},
        {L"Extension", 256, "C:\\MFileNameUnitTests\\.Extension"},
        {L"", 256, "C:\\MFileNameUnitTests\\."},
        {L".Ext", 256, "C:\\MFileNameUnitTests\\.Ext"},
        {L".Ext.Ext", 256, "C:\\MFileNameUnitTests\\.Ext.Ext"},
        {L".E.xt.Ext", 256, "C:\\MFileNameUnitTests\\.E.xt.Ext"},
        {L"..E.", 256, "C:\\MFileNameUnitTests\\..E."},
        {L"...E", 256, "C:\\MFileNameUnitTests\\...E"},
        {L"...E", 8, "C:\\MFileNameUnitTests\\...E"},
    };
    for (const auto& s : steps) {
        m_test_directory.SET_EXT_PART(s.ext, s.limit);
        CHECK_EQUAL(s.expected, Text(m_test_directory.GET()));
    }
}

HVN_TEST_FIXTURE(FixtureMFileName, MFileName_SET_FILE_EXT_PARTS)
{
    const struct {
        const wchar_t* text;
        unsigned int maxFile;
        unsigned int maxExt;
        const char* expected;
    } steps[] = {
        {L"File.Ext", 256, 256, "C:\\MFileNameUnitTests\\File.Ext"},
        {L"File.Ext", 8, 3, "C:\\MFileNameUnitTests\\File.Ex"},
        {L"File.Ext", 8, 4, "C:\\MFileNameUnitTests\\File.Ext"},
        {L"Filename.Ext", 8, 4, "C:\\MFileNameUnitTests\\Filename.Ext"},
        {L"Filenameistoolong.Ext", 8, 4, "C:\\MFileNameUnitTests\\Filename.Ext"},
    };
    for (const auto& s : steps) {
        m_test_directory.SET_FILE_EXT_PARTS(s.text, s.maxFile, s.maxExt);
        CHECK_EQUAL(s.expected, Text(m_test_directory.GET()));
    }
}

HVN_TEST_FIXTURE(FixtureMFileName, MFileName_COMPARE)
{
    const unsigned short sameFor[] = {
        MFileName::COMPARE_ALL,
        MFileName::COMPARE_DRIVE,
        MFileName::COMPARE_DRIVE | MFileName::COMPARE_DIR,
        MFileName::COMPARE_DRIVE | MFileName::COMPARE_DIR | MFileName::COMPARE_FILE,
        MFileName::COMPARE_DIR | MFileName::COMPARE_FILE,
    };
    CHECK(m_test_directory.COMPARE(m_test_directory));
    for (unsigned short flags : sameFor)
        CHECK(m_test_directory.COMPARE(m_test_directory, flags));
    MFileName other(m_test_directory);
    other.SET_DRIVE_PART(L"D:");
    CHECK(!m_test_directory.COMPARE(other));
    CHECK(!m_test_directory.COMPARE(other, MFileName::COMPARE_DRIVE));
    CHECK(m_test_directory.COMPARE(other, MFileName::COMPARE_DIR | MFileName::COMPARE_FILE));
}
