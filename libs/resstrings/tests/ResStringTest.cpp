// The library as hosts use it: loaded by name, its objects fetched by name and installed.
#include <string>

#include <gtest/gtest.h>

#include "common/MUserUnit.h"
#include "common/strings/ResStringHooks.h"
#include "common/strings/ResoureStringProviderBase.h"
#include "platform/win/modules/Module.h"

namespace {

// Loads the library once for the whole suite and keeps its module handle and two objects in static
// members. The objects belong to the library, so the pointers are good only until
// TearDownTestSuite frees it.
class HvnResString : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_module = LoadLibraryW(L"HvnResString.dll");
        // A failed ASSERT returns from this function at once, so the exports are not looked up in
        // a null module and s_wrapper and s_provider stay null.
        ASSERT_NE(s_module, nullptr);
        auto wrapper = reinterpret_cast<IResStringWrapper* (*)()>(GetProcAddress(s_module, "GetHvnResStringWrapper"));
        auto provider =
            reinterpret_cast<ResoureStringProviderBase* (*)()>(GetProcAddress(s_module, "GetHvnResStringProvider"));
        ASSERT_NE(wrapper, nullptr);
        ASSERT_NE(provider, nullptr);
        s_wrapper = wrapper();
        s_provider = provider();
    }
    static void TearDownTestSuite()
    {
        // The hook has to let go of the wrapper before the library is freed, because the wrapper
        // lives inside the library and the hook would keep a dangling pointer.
        SetMResStringWrapper(nullptr);
        EXPECT_TRUE(FreeLibrary(s_module));
    }
    // Installed anew for each test, so that a test does not depend on the hook state another one
    // left behind.
    void SetUp() override { SetMResStringWrapper(s_wrapper); }

    static HMODULE s_module;
    static IResStringWrapper* s_wrapper;
    static ResoureStringProviderBase* s_provider;
};

HMODULE HvnResString::s_module = nullptr;
IResStringWrapper* HvnResString::s_wrapper = nullptr;
ResoureStringProviderBase* HvnResString::s_provider = nullptr;

const std::wstring kMillimetre = L"\uFF90\uFF98\uFF92\uFF70\uFF84\uFF99";
const std::wstring kInch = L"\uFF72\uFF9D\uFF81";

} // namespace

TEST_F(HvnResString, ExportsItsObjectsAndMarker)
{
    EXPECT_NE(s_wrapper, nullptr);
    EXPECT_NE(s_provider, nullptr);
    // For exported data GetProcAddress yields the address of the variable, not its value. The
    // variable is itself a const char*, hence the pointer to a pointer and the one dereference
    // below.
    auto marker = reinterpret_cast<const char* const*>(GetProcAddress(s_module, "explicit_export_HvnResString"));
    ASSERT_NE(marker, nullptr);
    EXPECT_STREQ(*marker, "HvnResString");
}

TEST_F(HvnResString, TextsThroughTheCommonHook)
{
    const struct {
        unsigned id;
        std::wstring text;
    } cases[] = {
        {25, L"X"}, {26, L"Y"}, {27, L"Z"}, {127, L" for "}, {128, L" - "}, {129, L" MB "},
        {672, L"mm"}, {673, kMillimetre}, {674, kInch}, {675, kInch},
    };
    for (const auto& c : cases) {
        // Starts with other content, so a load that reports success without writing would fail the
        // comparison.
        std::wstring text = L"old";
        EXPECT_TRUE(HvnResLoadStringEx(text, c.id)) << c.id;
        EXPECT_EQ(text, c.text) << c.id;
    }
    std::wstring one;
    EXPECT_TRUE(HvnResLoadStringEx(one, 1));
    EXPECT_FALSE(one.empty());
}

TEST_F(HvnResString, UnitNamesAreExactUtf16)
{
    // Half-width katakana and kanji: one UTF-16 unit each, all in the BMP.
    const struct {
        unsigned id;
        std::u16string utf16;
    } cases[] = {
        {673, u"\uFF90\uFF98\uFF92\uFF70\uFF84\uFF99"}, {674, u"\uFF72\uFF9D\uFF81"}, {675, u"\uFF72\uFF9D\uFF81"},
        // The cost table's captions and units and the machine file's load error.
        {684, u"\u63A8\u5B9A \u9020\u5F62\u6642\u9593"},
        {687, u"\uFF8C\uFF9F\uFF97\uFF6F\uFF84\uFF8C\uFF6B\uFF70\uFF91"},
        {690, u"\uFF72\uFF9D\uFF81^3"},
        {693, u"cm^2"},
        {699, u"\uFF83\uFF9E\uFF99\uFF80 Z"},
        {700, u"STL\uFF8C\uFF67\uFF72\uFF99\u306E\u6570"},
        {702, u"\u5883\u754C\uFF8E\uFF9E\uFF6F\uFF78\uFF7D \u4F53\u7A4D"},
        {704, u"\uFF8F\uFF7C\uFF9D \uFF8C\uFF67\uFF72\uFF99\u8AAD\u307F\u8FBC\u307F\u6642\u306B\uFF74\uFF97\uFF70\u767A\u751F"},
    };
    for (const auto& c : cases) {
        std::wstring text;
        ASSERT_TRUE(HvnResLoadStringEx(text, c.id));
        // Copies unit by unit from wchar_t to char16_t. That is exact for these texts because each
        // character fits in one 16-bit unit; with a 32-bit wchar_t, a character beyond the BMP
        // would lose its upper bits here.
        EXPECT_EQ(std::u16string(text.begin(), text.end()), c.utf16);
    }
}

TEST_F(HvnResString, AbsentIdsInEveryOperation)
{
    // Id 2 lies in the gap between 1 and 25. The operations differ in what they leave behind:
    // LoadStringEx empties the text, while LoadCStringEx and the provider's Load keep it, so text
    // is set back to "kept" after the first call has cleared it.
    std::wstring text = L"kept";
    EXPECT_FALSE(s_wrapper->LoadStringEx(text, 2));
    EXPECT_EQ(text, L"");
    wchar_t buffer[8] = L"kept";
    EXPECT_EQ(s_wrapper->LoadCharEx(buffer, 8, 2), 0);
    EXPECT_EQ(s_wrapper->LoadCString(2), L"");
    text = L"kept";
    EXPECT_FALSE(s_wrapper->LoadCStringEx(text, 2));
    EXPECT_EQ(text, L"kept");
    EXPECT_FALSE(s_provider->Load(text, 2));
    EXPECT_EQ(text, L"kept");
}

TEST_F(HvnResString, EveryOperationKeepsTheBlanks)
{
    std::wstring text;
    EXPECT_TRUE(s_wrapper->LoadStringEx(text, 127));
    EXPECT_EQ(text, L" for ");
    wchar_t buffer[16];
    // The result counts characters without the terminating null: blank, hyphen, blank make 3.
    EXPECT_EQ(s_wrapper->LoadCharEx(buffer, 16, 128), 3);
    EXPECT_STREQ(buffer, L" - ");
    EXPECT_EQ(s_wrapper->LoadCString(129), L" MB ");
    EXPECT_TRUE(s_wrapper->LoadCStringEx(text, 129));
    EXPECT_EQ(text, L" MB ");
    EXPECT_TRUE(s_provider->Load(text, 127));
    EXPECT_EQ(text, L" for ");
    EXPECT_TRUE(s_provider->Load(text, 25));
    EXPECT_EQ(text, L"X");
}

TEST_F(HvnResString, BuffersTruncateAsLoadStringDoes)
{
    wchar_t buffer[8] = L"#######";
    // Room for 3 means two characters and the null: " for " is cut to a blank and f, and the
    // result is the 2 characters copied, not the full length of 5.
    EXPECT_EQ(s_wrapper->LoadCharEx(buffer, 3, 127), 2);
    EXPECT_STREQ(buffer, L" f");
    EXPECT_EQ(HvnResLoadCharEx(buffer, 8, 25), 1);
    EXPECT_STREQ(buffer, L"X");
    // No room: nothing is written (a size of 0 would otherwise mean "give me a pointer").
    buffer[0] = L'#';
    EXPECT_EQ(HvnResLoadCharEx(buffer, 0, 25), 0);
    EXPECT_EQ(buffer[0], L'#');
}

TEST_F(HvnResString, UserUnitTakesItsNamesFromTheTable)
{
    MUserUnit& unit = MUserUnit::GetInstance();
    unit.SetUnit(MUserUnit::UNIT_INCH);
    EXPECT_EQ(std::wstring(unit.GetName()), kInch);
    wchar_t out[32];
    // 25.4 mm is exactly one inch, so the number shown is 1, with four blanks in front and the
    // unit's name from entry 674 or 675 behind it.
    unit.PrintMmInUI(out, 32, 25.4, true);
    EXPECT_EQ(std::wstring(out), L"    1 " + kInch);
    unit.SetUnit(MUserUnit::UNIT_MM);
    EXPECT_EQ(std::wstring(unit.GetName()), kMillimetre);
    EXPECT_STREQ(unit.GetAbbreviation(), L"mm");
}

TEST(HvnResStringUnloaded, NoWrapperNoText)
{
    // This is a plain TEST, so the fixture's SetUp does not install the wrapper again. Without a
    // wrapper the load reports false and still empties the old text.
    SetMResStringWrapper(nullptr);
    std::wstring text = L"old";
    EXPECT_FALSE(HvnResLoadStringEx(text, 672));
    EXPECT_EQ(text, L"");
}

TEST_F(HvnResString, MessageTextsCarryThePlaceholdersTheirCallersFill)
{
    // The GUI library formats these with paths or bounds (%s) or one count (%d); any other
    // placeholder would read an argument that is not there.
    const struct {
        unsigned id;
        const wchar_t* placeholder; // null: none
        size_t count;
    } cases[] = {{108, nullptr, 0}, {109, L"%s", 1}, {110, L"%s", 1}, {454, nullptr, 0}, {455, nullptr, 0},
                 {540, nullptr, 0}, {541, nullptr, 0}, {542, L"%s", 1},  {543, L"%s", 2},  {544, L"%d", 1},
                 {573, L"%d", 1},   {1845, nullptr, 0}, {1849, nullptr, 0}, {1852, nullptr, 0},
                 // The print dialog's title, preview, printer message and choices.
                 {487, nullptr, 0}, {488, nullptr, 0}, {489, nullptr, 0}, {490, nullptr, 0}, {491, nullptr, 0},
                 {492, nullptr, 0}, {493, nullptr, 0}, {494, nullptr, 0}, {495, nullptr, 0}, {496, nullptr, 0},
                 {497, nullptr, 0}, {498, nullptr, 0}, {499, nullptr, 0}};
    for (const auto& c : cases) {
        std::wstring text;
        ASSERT_TRUE(HvnResLoadStringEx(text, c.id)) << c.id;
        size_t found = 0;
        // Visits each percent sign, resuming one character further on, and compares it together
        // with the character after it. Id 543 gives "%s" twice, so found ends at 2. With a null
        // placeholder the expected text is empty, which no match can equal, so a stray percent
        // sign fails here as well as in the count.
        for (size_t at = text.find(L'%'); at != std::wstring::npos; at = text.find(L'%', at + 1), ++found)
            EXPECT_EQ(text.substr(at, 2), c.placeholder ? c.placeholder : L"") << c.id;
        EXPECT_EQ(found, c.count) << c.id;
    }
}

TEST_F(HvnResString, TheDynamicDialogsFindTheirCaptionsAndTexts)
{
    const struct {
        unsigned id;
        const wchar_t* text; // null: any text
    } cases[] = {
        {139, L"OK"},  {141, nullptr}, {142, nullptr}, {143, nullptr}, {144, nullptr},  {145, nullptr},
        {146, nullptr}, {147, nullptr}, {156, L"&Close"}, {303, nullptr}, {680, nullptr}, {681, nullptr},
        {784, L"HvnDynDialog"}, {785, nullptr}, {1131, nullptr}, {1132, nullptr}, {1133, nullptr},
        {1134, nullptr}, {1135, nullptr}, {1834, nullptr}, {1835, nullptr}, {1836, nullptr}, {1837, nullptr},
        {11597, L"Cancelling ..."},
    };
    // Ids with a null text are still checked: they have to exist, be non-empty and hold no percent
    // sign. A missing id ends the test at once, since the later checks would look at an empty
    // text.
    for (const auto& c : cases) {
        std::wstring text;
        ASSERT_TRUE(HvnResLoadStringEx(text, c.id)) << c.id;
        EXPECT_FALSE(text.empty()) << c.id;
        if (c.text)
            EXPECT_EQ(text, c.text) << c.id;
        EXPECT_EQ(text.find(L'%'), std::wstring::npos) << c.id; // shown as they are
    }
}
