// The preference-set file as the root writes and reads it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

// A root with a few elements of its own beside the application chapters.
struct TestRoot {
    // With `wide`, two tags whose order differs between UTF-16 and UTF-32 (the reader takes
    // neither as a name, so such a file is only written).
    explicit TestRoot(bool wide = false)
    {
        root.EnsureChapterPath(L"Zeta/Empty");
        root.EnsureElement<std::wstring>(L"Zeta", L"text", L"");
        if (wide) {
            root.EnsureElement<std::wstring>(L"Zeta", L"\uFFFD", L"bmp");
            root.EnsureElement<std::wstring>(L"Zeta", L"\U00010000", L"astral");
        }
        root.EnsureElement<int32_t>(L"Zeta", L"count", 0);
    }
    CPreferencesRP root;
};

std::wstring Decoded(const std::string& bytes)
{
    return bytes.size() < 2 ? L"" : hvn::win::Utf16LEToWide(bytes.substr(2));
}

} // namespace

// FF FE, the declaration, no white space, chapters then elements by UTF-16 code units, an
// empty chapter as a start and an end tag, only &, < and > escaped; and saved again after
// loading, the same bytes.
TEST(PreferenceSetFile, TheFileHasOneExactFormAndComesBackByteForByte)
{
    testsupport::TempFolder folder("prefs-file-");
    {
        TestRoot wide(true);
        ASSERT_TRUE(wide.root.Save(folder.WFile("w.xml")));
        EXPECT_NE(Decoded(folder.Read("w.xml")).find(L"<\U00010000>astral</\U00010000><\uFFFD>bmp</\uFFFD></Zeta>"),
                  std::wstring::npos);
    }
    TestRoot t;
    ASSERT_TRUE(t.root.SetValue(L"Zeta", L"text", std::wstring(L"a & b < c > d \" '")));
    ASSERT_TRUE(t.root.SetValue(L"Zeta", L"count", int32_t(-7)));
    ASSERT_TRUE(t.root.Save(folder.WFile("a.xml")));
    const std::string bytes = folder.Read("a.xml");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0xFE);
    const std::wstring text = Decoded(bytes);
    EXPECT_EQ(text.rfind(L"<?xml version=\"1.0\" encoding=\"UTF-16\" ?><preferences><CAD_Operations>", 0), 0u)
        << hvn::win::WideToUtf8(text.substr(0, 80));
    EXPECT_EQ(text.find_first_of(L"\r\n\t"), std::wstring::npos);
    EXPECT_EQ(text.find(L"> <"), std::wstring::npos);
    EXPECT_NE(text.find(L"<Zeta><Empty></Empty><count>-7</count><text>a &amp; b &lt; c &gt; d \" '</text></Zeta>"),
              std::wstring::npos)
        << hvn::win::WideToUtf8(text);
    EXPECT_EQ(text.substr(text.size() - 14), L"</preferences>");

    TestRoot fresh;
    ASSERT_TRUE(fresh.root.Load(folder.WFile("a.xml")));
    EXPECT_EQ(fresh.root.Get<std::wstring>(L"Zeta", L"text", L""), L"a & b < c > d \" '");
    ASSERT_TRUE(fresh.root.Save(folder.WFile("b.xml")));
    EXPECT_EQ(folder.Read("b.xml"), bytes);
}

// What a reader meets in files that were not written by this program.
TEST(PreferenceSetFile, ReadingMatchesThroughUnknownTagsAndKeepsWhatABrokenTailMisses)
{
    testsupport::TempFolder folder("prefs-read-");
    const struct {
        const char* name;
        const char* xml;
        bool ok;
        int32_t count;
        const wchar_t* text;
    } rows[] = {
        {"wrapped", "<preferences><Zeta><old><count>5</count></old></Zeta></preferences>", true, 5, L"keep"},
        {"any outer name", "<settings><Zeta><text>x</text></Zeta></settings>", true, 1, L"x"},
        {"last repeat wins", "<p><Zeta><count>2</count><count>3</count></Zeta></p>", true, 3, L"keep"},
        {"broken tail", "<p><Zeta><count>4</count><text>y</text><co", false, 4, L"y"},
        {"element of another chapter", "<p><View><count>9</count></View></p>", true, 1, L"keep"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TestRoot t;
        ASSERT_TRUE(t.root.SetValue(L"Zeta", L"count", int32_t(1)));
        ASSERT_TRUE(t.root.SetValue(L"Zeta", L"text", std::wstring(L"keep")));
        folder.Write("r.xml", r.xml);
        EXPECT_EQ(t.root.Load(folder.WFile("r.xml")), r.ok);
        EXPECT_EQ(t.root.Get<int32_t>(L"Zeta", L"count", 0), r.count);
        EXPECT_EQ(t.root.Get<std::wstring>(L"Zeta", L"text", L""), r.text);
    }
}
