// The library's built-in tests, run through RunLibraryTests.
#include <UnitTest++/UnitTest++.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/MFileEx.h"
#include "common/MFileName.h"
#include "common/MString.h"
#include "platform/win/CodePage.h"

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

struct Part7 : MFilePartEx {
    unsigned char kind = 0;
    uint16_t a = 0;
    uint32_t b = 0;
    MFilePartEx* GET_PART(unsigned int index) override { return this + index; }
    unsigned int GET_RECORD_SIZE() override { return 7; }
    void SWAP_OUT(unsigned char* p) override
    {
        p[0] = kind;
        p[1] = static_cast<unsigned char>(a);
        p[2] = static_cast<unsigned char>(a >> 8);
        for (int i = 0; i < 4; ++i)
            p[3 + i] = static_cast<unsigned char>(b >> (8 * i));
    }
    void SWAP_IN(unsigned char* p) override
    {
        kind = p[0];
        a = static_cast<uint16_t>(p[1] | (p[2] << 8));
        b = 0;
        for (int i = 0; i < 4; ++i)
            b |= static_cast<uint32_t>(p[3 + i]) << (8 * i);
    }
};

} // namespace

SUITE(FileExPrimitives)
{
    TEST(BinarySerialization)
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

    TEST(AsciiSerialization)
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

    TEST(UnicodeSerialization)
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

    TEST(FilePartSerialization)
    {
        TemporaryFolder dir;
        REQUIRE CHECK(dir.Ok());
        const MFileName name = dir.File("FileExPart7File.test");
        Part7 out[10], in[10];
        for (int i = 0; i < 10; ++i) {
            out[i].kind = static_cast<unsigned char>(i);
            out[i].a = static_cast<uint16_t>(300 + i);
            out[i].b = 0x01020304u * static_cast<uint32_t>(i);
        }
        MFileEx file;
        REQUIRE CHECK(file.OPEN_WRITE(name));
        CHECK_EQUAL(10u, file.WRITE(out, 10));
        file.CLOSE();
        REQUIRE CHECK(file.OPEN_READ(name));
        CHECK_EQUAL(70u, file.SIZE());
        CHECK_EQUAL(10u, file.READ(in, 10));
        file.CLOSE();
        for (int i = 0; i < 10; ++i) {
            CHECK_EQUAL(out[i].kind, in[i].kind);
            CHECK_EQUAL(out[i].a, in[i].a);
            CHECK_EQUAL(out[i].b, in[i].b);
        }
    }
}

TEST(MStringDefault)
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

TEST_FIXTURE(FixtureMString, MStringConstructor)
{
    MString text(source);
    CHECK(text == source);
}

TEST(MFileNameParts)
{
    MFileName name(L"C:\\folder\\file.ext");
    CHECK(std::wstring(name.GET_FILE_PART()) == L"file");
    CHECK(std::wstring(name.GET_EXT_PART()) == L".ext");
    name.SET_EXT_PART(L"bak");
    CHECK(std::wstring(name.GET_FILE_EXT_PARTS()) == L"file.bak");
}
