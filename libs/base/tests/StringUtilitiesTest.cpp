/*
 * Covers string resources, system error texts and the miscstr helpers. The resource tests register
 * a small string table on a module and make it the library's resource module for the length of one
 * test, then load by id, with and without formatting. The remaining tests need no setup and pin
 * down edge cases: truncation, quoting, empty fields, overflow and characters that are replaced.
 * Several helpers return 1 or 0 and deliver their text or number through a reference, so both are
 * checked.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/text/CHvnResource.h"
#include "base/text/MLoadString.h"
#include "base/text/MStringTable.h"
#include "common/strings/MString.h"
#include "platform/win/Errors.h"
#include "platform/win/modules/Module.h"

namespace {

// The third value is the length without a terminator: "%d files" has 8 characters, "100% sure" has
// 9.
const hvn::win::StringTableEntry kStrings[] = {
    {101, L"%d files", 8},
    {102, L"100% sure", 9},
};

// The test program stands in for the library's resource module.
class ResourceStrings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the assertion can end SetUp early, because TearDown runs even then and puts
        // this value back.
        m_saved = CHvnResource::GetResInstance();
        // An address inside this program identifies the module that contains it.
        m_module = hvn::win::ModuleOfAddress(reinterpret_cast<const void*>(&kStrings));
        ASSERT_NE(m_module, nullptr);
        hvn::win::RegisterStringTable(m_module, kStrings, 2);
        CHvnResource::SetResInstance(m_module);
    }
    void TearDown() override
    {
        hvn::win::UnregisterStringTable(m_module);
        CHvnResource::SetResInstance(m_saved);
    }
    HINSTANCE m_module = nullptr;
    HINSTANCE m_saved = nullptr;
};

TEST_F(ResourceStrings, LoadedTruncatedAndFallback)
{
    wchar_t buffer[64];
    EXPECT_STREQ(MLoadString(101, buffer, 64), L"%d files");
    // The size counts the terminator, so 4 leaves room for the three characters "%d ".
    EXPECT_STREQ(MLoadString(101, buffer, 4), L"%d ");
    EXPECT_STREQ(MLoadString(0u, buffer, 64), L"");
    const std::wstring fallback = MLoadString(999, buffer, 64);
    EXPECT_EQ(fallback.rfind(L"ID=999: can't load string from module: '", 0), 0u) << fallback;
    wchar_t full[300];
    wchar_t path[300] = {};
    GetModuleFileNameW(m_module, path, 300);
    const std::wstring text = MLoadString(999, full, 300);
    EXPECT_NE(text.find(std::wstring(L"'") + path + L"', h="), std::wstring::npos) << text;

    std::wstring whole;
    // Loading without formatting returns the percent sign as it stands.
    EXPECT_EQ(MLoadString(whole, 102), L"100% sure");
    EXPECT_EQ(MLoadString(whole, 0), L"");
    // With size 0 there is no room even for a terminator, so nothing may be written.
    wchar_t untouched[1] = {L'x'};
    MLoadString(101, untouched, 0);
    EXPECT_EQ(untouched[0], L'x');
}

TEST_F(ResourceStrings, FormattedStrings)
{
    wchar_t buffer[64];
    EXPECT_STREQ(MLoadStringF(101, buffer, 64, 3), L"3 files");
    // The format is cut before it is used: size 4 turns "%d files" into "%d ", which gives "3 ".
    // Cutting the finished text instead would have given "3 f".
    EXPECT_STREQ(MLoadStringF(101, buffer, 4, 3), L"3 ");
    EXPECT_STREQ(MLoadStringF(0, buffer, 64, 3), L"");
    // The fallback text carries a path that may hold '%': it is never used as a format.
    const std::wstring fallback = MLoadStringF(998, buffer, 64, 3);
    EXPECT_EQ(fallback.rfind(L"ID=998:", 0), 0u);
}

TEST(SystemErrorTexts, LoadError)
{
    std::wstring out;
    EXPECT_FALSE(MSysErrorCode::LoadError(out, 2).empty());
    EXPECT_NE(out.back(), L'\n');
    EXPECT_NE(out.back(), L'\r');
    EXPECT_EQ(MSysErrorCode::LoadError(out, 0), L"");
    EXPECT_EQ(MSysErrorCode::LoadError(out, 0xDEAD), L"<error code=57005 (0x0000DEAD)>");
    SetLastError(0xBEEF);
    // 0xFFFFFFFF asks for the thread's last error, so the text shows 0xBEEF, which is 48879, and
    // not the argument.
    EXPECT_EQ(MSysErrorCode::LoadError(out, 0xFFFFFFFFu), L"<error code=48879 (0x0000BEEF)>");
}

TEST(SystemErrorTexts, ProviderAndConversion)
{
    EXPECT_EQ(HvnResLoadStringEx(5u), L"");
    const MString m = CStringToMString(L"abc\u00e9");
    EXPECT_TRUE(m == L"abc\u00e9");
}

TEST(MiscStr, QuotingAndFields)
{
    const wchar_t* specials = L",\"";
    EXPECT_EQ(miscstr::QuoteVal(L"abc", specials), L"abc");
    EXPECT_EQ(miscstr::QuoteVal(L"a,b", specials), L"\"a,b\"");
    // A value is quoted only when it holds one of the special characters, and an inner quote is
    // then doubled.
    EXPECT_EQ(miscstr::QuoteVal(L"a\"b,", specials), L"\"a\"\"b,\"");

    const std::wstring line = L"a,\"b,c\",\"d\"\"e\"";
    // The position is carried from call to call and moves past one field each time; 0 is returned
    // once the line is used up.
    int position = 0;
    std::wstring value;
    for (const wchar_t* expected : {L"a", L"b,c", L"d\"e"}) {
        EXPECT_EQ(miscstr::GetNextVal(line, position, value, specials), 1);
        EXPECT_EQ(value, expected);
    }
    EXPECT_EQ(miscstr::GetNextVal(line, position, value, specials), 0);
    position = 0;
    // Doubled quotes are merged only inside a quoted field. This one does not begin with a quote,
    // so both stay.
    EXPECT_EQ(miscstr::GetNextVal(L"d\"\"e", position, value, specials), 1);
    EXPECT_EQ(value, L"d\"\"e");
    position = 0;
    // The first call takes the empty field before the first comma. The second must still return 1,
    // as an empty field is a field and not the end.
    miscstr::GetNextVal(L",,x", position, value, specials);
    EXPECT_EQ(miscstr::GetNextVal(L",,x", position, value, specials), 1);
    EXPECT_EQ(value, L"");
}

TEST(MiscStr, SearchSplitAndCompare)
{
    // Matches may overlap: "aa" occurs at 0 and at 1, and the last one counts.
    EXPECT_EQ(miscstr::ReverseFind(L"aaa", L"aa"), 1);
    EXPECT_EQ(miscstr::ReverseFind(L"abc", L"x"), -1);
    std::wstring l, r;
    EXPECT_EQ(miscstr::Split(L"Name = Value", L"=", l, r, 0), 1);
    EXPECT_EQ(l, L"Name");
    EXPECT_EQ(r, L"Value");
    // The last argument 1 makes the search respect case, so "AND" is passed over and the split
    // falls at "and". Both halves are trimmed.
    EXPECT_EQ(miscstr::Split(L"a AND b and c", L"and", l, r, 1), 1);
    EXPECT_EQ(l, L"a AND b");
    EXPECT_EQ(r, L"c");
    // Without a separator the result is 0, but the left part still receives the trimmed text.
    EXPECT_EQ(miscstr::Split(L" none ", L"=", l, r, 0), 0);
    EXPECT_EQ(l, L"none");
    EXPECT_EQ(miscstr::StartsWith(L"Hello", L"hE", 0), 1);
    EXPECT_EQ(miscstr::StartsWith(L"Hello", L"hE", 1), 0);
    EXPECT_EQ(miscstr::EndsWith(L"lo", L"hello", 1), 0);
    EXPECT_EQ(miscstr::EndsWith(L"file.STL", L".stl", 0), 1);
    EXPECT_EQ(miscstr::CharAtIs(L"ab", 1, L'b'), 1);
    // An index just past the end is a plain no; a negative one throws.
    EXPECT_EQ(miscstr::CharAtIs(L"ab", 2, L'b'), 0);
    EXPECT_THROW(miscstr::CharAtIs(L"ab", -1, L'a'), std::invalid_argument);
    std::wstring list;
    // An empty item adds neither brackets nor a delimiter, so the list does not begin with a
    // comma.
    miscstr::AddDelimited(list, L"", L", ", L"<", L">");
    miscstr::AddDelimited(list, L"a", L", ", L"<", L">");
    miscstr::AddDelimited(list, L"b", L", ", L"<", L">");
    EXPECT_EQ(list, L"<a>, <b>");
    EXPECT_EQ(miscstr::str(L"%s=%d", L"x", 4), L"x=4");
}

TEST(MiscStr, IntegersAndSafeNames)
{
    const struct {
        const wchar_t* text;
        int ok;
        int value;
    } cases[] = {{L"12", 1, 12}, {L" -7", 1, -7}, {L"12x", 0, 12}, {L"", 0, 0}, {L"99999999999", 0, INT32_MAX},
                 {L"-2147483648", 1, INT32_MIN}};
    for (const auto& c : cases) {
        // Starting from -1 shows that the number is written even on failure: "12x" leaves 12, an
        // empty text leaves 0, and too many digits stop at the largest int.
        int result = -1;
        EXPECT_EQ(miscstr::str2int(c.text, result), c.ok) << c.text;
        EXPECT_EQ(result, c.value) << c.text;
    }
    // Space and dot become underscores unless the second argument lists them as allowed. Braces
    // and the tilde stay, while the accented letter is replaced.
    EXPECT_EQ(miscstr::MakeStringSafe(L"my part.stl", L""), L"my_part_stl");
    EXPECT_EQ(miscstr::MakeStringSafe(L"my part.stl", L"."), L"my_part.stl");
    EXPECT_EQ(miscstr::MakeStringSafe(L"a{b}~\u00e9", L""), L"a{b}~_");
}

} // namespace
