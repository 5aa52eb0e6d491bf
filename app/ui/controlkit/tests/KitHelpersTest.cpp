// The shared helpers: the classic-look check over the theme module, line ends, system error
// texts and the search through nested menus.
#include <gtest/gtest.h>

#include "platform/win/Errors.h"
#include "platform/win/modules/BuiltInModules.h"
#include "ui/controlkit/KitHelpers.h"

using namespace controlkit;

TEST(KitHelpers, ClassicLookWhenTheThemeModuleOrItsAnswersAreMissing)
{
    using namespace hvn::win;
    struct Case {
        const char* what;
        bool moduleMissing;
        // Null means that no entry point is taken away.
        const char* entryMissing;
        bool themeActive;
        bool classic;
    };
    // In the rows with something missing the theme stays switched on, so a classic answer can come
    // only from the missing module or entry.
    const Case cases[] = {
        {"themed", false, nullptr, true, false},
        {"no module", true, nullptr, true, true},
        {"no IsAppThemed", false, "IsAppThemed", true, true},
        {"no IsThemeActive", false, "IsThemeActive", true, true},
        {"theme off", false, nullptr, false, true},
    };
    for (const Case& c : cases) {
        // The module settings outlast a row. Without the reset, the entry removed for one row
        // would still be missing in the next.
        ResetBuiltInModules();
        SetBuiltInModuleMissing(L"uxtheme.dll", c.moduleMissing);
        if (c.entryMissing)
            SetBuiltInEntryMissing(L"uxtheme.dll", c.entryMissing, true);
        SetThemeActiveForTesting(c.themeActive);
        EXPECT_EQ(IsClassicLook(), c.classic) << c.what;
    }
    // Leaves the modules as later tests expect to find them.
    ResetBuiltInModules();
}

TEST(KitHelpers, LineFeedsGetACarriageReturnOnce)
{
    // A line feed that already follows a carriage return is left alone, so converting twice does
    // no harm. In two line feeds running, the second follows a line feed and gets its own carriage
    // return. A carriage return alone is not touched.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"a\nb", L"a\r\nb"},       {L"a\r\nb", L"a\r\nb"}, {L"end\n", L"end\r\n"},
        {L"\n\n", L"\r\n\r\n"},     {L"", L""},             {L"cr\ronly", L"cr\ronly"},
    };
    for (const auto& [in, out] : cases) {
        CString text(in);
        ToCrLf(text);
        EXPECT_STREQ(text.GetString(), out);
    }
}

TEST(KitHelpers, SystemErrorTextOrTheCodeInHex)
{
    // The code is padded to eight digits in capitals: 0x0000abcd shows as 0x0000ABCD.
    EXPECT_STREQ(SystemErrorText(0xDEADBEEFu).GetString(), L"Error code 0xDEADBEEF");
    EXPECT_STREQ(SystemErrorText(0x0000abcdu).GetString(), L"Error code 0x0000ABCD");
    // The system's wording can differ with its language, so the test asks just for some text that
    // is not the hex fallback.
    const CString known = SystemErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(known.IsEmpty());
    EXPECT_EQ(known.Find(L"Error code"), -1);
}

TEST(KitHelpers, CommandsAndSubmenusAreFoundInNestedMenus)
{
    // The bar holds File at 0 and Help at 1; File holds Open at 0 and Recent at 1; Recent holds
    // its two items. Attached pop-ups belong to the menu above them, so destroying the bar
    // destroys them all.
    HMENU bar = ::CreateMenu(), file = ::CreatePopupMenu(), recent = ::CreatePopupMenu();
    ::AppendMenuW(recent, MF_STRING, 301, L"one");
    ::AppendMenuW(recent, MF_STRING, 302, L"two");
    ::AppendMenuW(file, MF_STRING, 201, L"Open");
    ::AppendMenuW(file, MF_POPUP, UINT_PTR(recent), L"Recent");
    ::AppendMenuW(bar, MF_POPUP, UINT_PTR(file), L"File");
    ::AppendMenuW(bar, MF_STRING, 101, L"Help");

    struct Case {
        UINT command;
        HMENU holder;
        int position;
    };
    for (const Case& c : {Case{302, recent, 1}, Case{201, file, 0}, Case{101, bar, 1}}) {
        // Starts from values that no successful search can give.
        HMENU holder = nullptr;
        int position = -1;
        ASSERT_TRUE(FindMenuCommand(bar, c.command, holder, position)) << c.command;
        EXPECT_EQ(holder, c.holder);
        EXPECT_EQ(position, c.position);
    }
    HMENU holder = nullptr;
    int position = -1;
    EXPECT_FALSE(FindMenuCommand(bar, 999, holder, position));
    // The answer names the menu that contains the submenu and the place in it: Recent is the
    // second item of File, hence position 1.
    ASSERT_TRUE(FindSubMenu(bar, recent, holder, position));
    EXPECT_EQ(holder, file);
    EXPECT_EQ(position, 1);
    // Attached to nothing, so it has to be destroyed on its own.
    HMENU stray = ::CreatePopupMenu();
    EXPECT_FALSE(FindSubMenu(bar, stray, holder, position)) << "absent";
    ::DestroyMenu(stray);
    // The handle is dead by now, and the search must still answer false.
    EXPECT_FALSE(FindSubMenu(bar, stray, holder, position)) << "no longer a menu";
    ::DestroyMenu(bar);
}
