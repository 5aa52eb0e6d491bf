// Resources compiled from our text sources: strings, dialogs, menus, accelerators, toolbars
// and bitmaps in their Windows layouts, languages, and the English language library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <string>

#include "platform/tests/TempFolder.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/Errors.h"
#include "platform/win/window/Input.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/RecordingWindow.h"
#include "platform/win/modules/Resource.h"

namespace {

// With a buffer size of 0, LoadStringW copies nothing: it stores a pointer to the resource's own
// characters in the variable passed as the buffer and returns their count. Such text need not end
// in a zero, so the string is built from pointer and count. A pointer still null gives an empty
// string, and the comparison then fails instead of crashing.
std::wstring String(HINSTANCE module, UINT id)
{
    const wchar_t* text = nullptr;
    const int n = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    return text ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
}

TEST(CompiledResources, StringsKeepEveryCharacter)
{
    HMODULE program = GetModuleHandleW(nullptr);
    EXPECT_EQ(String(program, 1000), L"\u00b5m, mm\u00b2, mm\u00b3");
    EXPECT_EQ(String(program, 1001), L" leading and trailing blanks ");
    EXPECT_EQ(String(program, 1002), L"tab\there");
    wchar_t small[4];
    // The size of 4 counts the terminating zero, so three characters fit: the micro sign, 'm' and
    // the comma. The return value leaves the zero out, hence 3.
    EXPECT_EQ(LoadStringW(program, 1000, small, 4), 3);
    EXPECT_STREQ(small, L"\u00b5m,");
}

TEST(CompiledResources, FindByTypeIdAndLanguageWithNeutralFallback)
{
    HMODULE program = GetModuleHandleW(nullptr);
    // MAKELANGID packs the sublanguage above bit 10 and the primary language below it: 1 << 10 | 7
    // gives 0x0407.
    const WORD german = MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT);
    HRSRC neutral = FindResourceW(program, MAKEINTRESOURCEW(300), RT_DIALOG);
    HRSRC deutsch = FindResourceExW(program, RT_DIALOG, MAKEINTRESOURCEW(300), german);
    ASSERT_NE(neutral, nullptr);
    ASSERT_NE(deutsch, nullptr);
    // If both lookups gave one handle, the language would have been ignored, and the French
    // fallback below would prove nothing.
    EXPECT_NE(neutral, deutsch);
    EXPECT_EQ(hvn::win::ResourceLanguage(deutsch), german);
    // French has none of its own: the neutral one.
    EXPECT_EQ(FindResourceExW(program, RT_DIALOG, MAKEINTRESOURCEW(300), MAKELANGID(LANG_FRENCH, SUBLANG_DEFAULT)), neutral);
    // The German-only resource is not there in another language... nor is a missing id.
    EXPECT_EQ(FindResourceW(program, MAKEINTRESOURCEW(301), RT_DIALOG), nullptr);
    // The error code is read straight after the failed lookup, since a later call may overwrite
    // it. Dialogs do exist in the program, so here the name is at fault; type 77 below has no
    // resources at all and gives the other code.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceW(program, MAKEINTRESOURCEW(300), MAKEINTRESOURCEW(77)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    // By "#number" text as well.
    EXPECT_EQ(FindResourceW(program, L"#300", RT_DIALOG), neutral);
    // The neutral language asks for the thread's: the neutral resource where there is one,
    // else the one language a library holds it in.
    EXPECT_EQ(FindResourceExW(program, RT_DIALOG, MAKEINTRESOURCEW(300), LANG_NEUTRAL), neutral);
    // No resource 341 exists for the neutral language itself. The language read back from the
    // handle shows that the German copy answered.
    HRSRC only = FindResourceExW(program, L"PNG", MAKEINTRESOURCEW(341), LANG_NEUTRAL);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(hvn::win::ResourceLanguage(only), german);
    EXPECT_EQ(FindResourceExW(program, L"PNG", MAKEINTRESOURCEW(342), LANG_NEUTRAL), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST(CompiledResources, DialogTemplatesParseAndCreate)
{
    HMODULE program = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(300), RT_DIALOG);
    hvn::win::DialogTemplateInfo info;
    std::string error;
    // Parsing has to succeed before anything in info is looked at, and the size check below guards
    // the fixed indexes up to 3.
    ASSERT_TRUE(hvn::win::ParseDialogTemplate(LockResource(LoadResource(program, found)), SizeofResource(program, found),
                                              info, &error))
        << error;
    EXPECT_EQ(info.title, L"Compiled");
    EXPECT_EQ(info.faceName, L"MS Shell Dlg");
    ASSERT_EQ(info.items.size(), 5u);
    EXPECT_EQ(info.items[0].id, 0xFFFFu);
    EXPECT_EQ(info.items[1].className, L"Edit");
    EXPECT_TRUE(info.items[1].style & ES_NUMBER);
    // The button kind is a number in the low bits of the style, not a flag, so it is masked out
    // and compared whole. Testing the single bit of BS_DEFPUSHBUTTON (1) would also accept
    // BS_AUTOCHECKBOX (3).
    EXPECT_EQ(info.items[3].style & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));

    // Every prefix of the template is refused, none crashes.
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(program, found)));
    // Lengths 0, 3, 6 and so on are tried, so cuts fall at both odd and even offsets. The bound
    // stops short of the full template, which would parse; adding 1 to n rather than taking 1 from
    // the unsigned size avoids a wrap at zero.
    for (DWORD n = 0; n + 1 < SizeofResource(program, found); n += 3)
        EXPECT_FALSE(hvn::win::ParseDialogTemplate(bytes, n, info)) << n;

    // No dialog procedure is passed, so the focus and the default button checked below come from
    // the template and the dialog code alone.
    HWND dialog = CreateDialogParamW(program, MAKEINTRESOURCEW(300), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1001)) << "the first tab stop has the focus";
    // The reply to DM_GETDEFID holds the id in its low word and a "has a default" mark in its high
    // word, so only the low word is compared.
    EXPECT_EQ(LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)), IDOK);
    DestroyWindow(dialog);
}

TEST(CompiledResources, PopupMenusTakeTheirPickFromThePrompter)
{
    hvn::win::RecordingWindow owner(WM_INITMENUPOPUP, WM_INITMENUPOPUP);
    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(310));
    ASSERT_NE(bar, nullptr);
    HMENU popup = GetSubMenu(bar, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetMenuItemCount(popup), 4);
    EXPECT_EQ(GetMenuState(popup, 57634, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(GetMenuState(popup, 57637, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED) << "found in the nested pop-up";

    // The answers are used up in order, one for each TrackPopupMenu call, and must be queued
    // before the menu opens. The second, 57634, is the item found grayed above. With TPM_RETURNCMD
    // the call returns the picked id, or 0 for no pick.
    hvn::win::Prompter::Script({57635, 57634});
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, owner.Handle(), nullptr), 57635);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, owner.Handle(), nullptr), 0) << "a grayed item cannot be picked";
    const auto prepared = owner.Messages();
    ASSERT_EQ(prepared.size(), 2u) << "the owner prepares the menu before each pick";
    EXPECT_EQ(prepared[0].wParam, reinterpret_cast<WPARAM>(popup));
    const auto log = hvn::win::Prompter::Log();
    // Only a lower bound and the last entry are checked, so entries logged earlier in the same
    // program do no harm.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back().kind, L"Menu");
    EXPECT_NE(log.back().text.find(L"Cut [57635]"), std::wstring::npos);
    // The script and the log are reached through static functions and outlive this test, so both
    // are emptied for the tests that follow.
    hvn::win::Prompter::ClearScript();
    hvn::win::Prompter::ClearLog();
    // Destroying the bar destroys its pop-ups too, so popup must not be destroyed separately or
    // used after this.
    DestroyMenu(bar);
}

TEST(CompiledResources, AcceleratorsSendCommandsWithHighWordOne)
{
    // Accelerators are matched against the current state of Ctrl, Shift and Alt. A modifier left
    // down by an earlier test could make F2 miss or 'N' match.
    hvn::win::ResetInputState();
    hvn::win::RecordingWindow target(WM_COMMAND, WM_COMMAND);
    HACCEL table = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(320));
    ASSERT_NE(table, nullptr);
    // With a null destination the function copies nothing and returns the number of entries.
    EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 2);
    MSG f2{target.Handle(), WM_KEYDOWN, VK_F2, 0, 0, POINT{0, 0}};
    EXPECT_TRUE(TranslateAcceleratorW(target.Handle(), table, &f2));
    MSG n{target.Handle(), WM_KEYDOWN, 'N', 0, 0, POINT{0, 0}};
    EXPECT_FALSE(TranslateAcceleratorW(target.Handle(), table, &n)) << "Ctrl is not down";
    // With no focus window, F2 reaches the active window as a system key without Alt: still F2.
    MSG sysF2{target.Handle(), WM_SYSKEYDOWN, VK_F2, 0, 0, POINT{0, 0}};
    EXPECT_TRUE(TranslateAcceleratorW(target.Handle(), table, &sysF2));
    // Bit 29 of lParam tells that Alt was held during the key press. It is the one difference from
    // sysF2 above, which has lParam 0 and is translated.
    MSG altF2{target.Handle(), WM_SYSKEYDOWN, VK_F2, LPARAM(1) << 29, 0, POINT{0, 0}};
    EXPECT_FALSE(TranslateAcceleratorW(target.Handle(), table, &altF2)) << "Alt+F2 is not F2";
    const auto got = target.Messages();
    // Four messages were offered and two translated, F2 and the system-key F2; the other two must
    // leave no WM_COMMAND behind.
    ASSERT_EQ(got.size(), 2u);
    // The low word is the command id. The high word is 1 for an accelerator, where a menu would
    // send 0.
    EXPECT_EQ(got[0].wParam, MAKEWPARAM(57601, 1));
    DestroyAcceleratorTable(table);
}

TEST(CompiledResources, ToolbarsAndBitmapsKeepTheirLayouts)
{
    HMODULE program = GetModuleHandleW(nullptr);
    HRSRC bar = FindResourceW(program, MAKEINTRESOURCEW(330), RT_TOOLBAR);
    ASSERT_NE(bar, nullptr);
    const auto* words = static_cast<const uint8_t*>(LockResource(LoadResource(program, bar)));
    // Four header words (version, width, height, item count) and one word for each of 3 items: 8 +
    // 3 * 2 = 14 bytes.
    ASSERT_EQ(SizeofResource(program, bar), 14u);
    // Builds each 16-bit word from two bytes, low byte first, so neither the alignment of the data
    // nor the byte order of the machine matters. Item word(4) is 0x00, 0xE1: 0xE1 << 8 = 57600. An
    // item of 0, as in word(5), is a separator.
    auto word = [&](int i) { return words[2 * i] | (words[2 * i + 1] << 8); };
    EXPECT_EQ(word(0), 1);
    EXPECT_EQ(word(1), 16);
    EXPECT_EQ(word(2), 15);
    EXPECT_EQ(word(3), 3);
    EXPECT_EQ(word(4), 57600);
    EXPECT_EQ(word(5), 0);

    // RT_BITMAP holds the DIB: the info header first.
    HRSRC bitmap = FindResourceW(program, MAKEINTRESOURCEW(340), RT_BITMAP);
    ASSERT_NE(bitmap, nullptr);
    const auto* dib = static_cast<const uint8_t*>(LockResource(LoadResource(program, bitmap)));
    // The header starts with its own size, 40 bytes for BITMAPINFOHEADER, and the width follows at
    // offset 4. Both are small enough for the low byte to hold the whole value.
    EXPECT_EQ(dib[0], 40);
    EXPECT_EQ(dib[4], 3) << "width";
    // An image width of 1 cuts the bitmap, 3 pixels wide, into 3 images.
    HIMAGELIST list = ImageList_LoadImageW(program, MAKEINTRESOURCEW(340), 1, 1, CLR_NONE, IMAGE_BITMAP, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(hvn::win::ImageListPixels(list, 1, pixels));
    // Image 1 is the middle column, one pixel wide and two high. The masks below drop the top
    // byte, so only the colour is compared.
    ASSERT_EQ(pixels.size(), 2u);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x000000u) << "top row: black";
    EXPECT_EQ(pixels[1] & 0xFFFFFF, 0xFF0000u) << "bottom row: red";
    ImageList_Destroy(list);
}

TEST(CompiledResources, NamedResourcesAreFoundByTheirNames)
{
    HMODULE program = GetModuleHandleW(nullptr);
    HRSRC bar = FindResourceW(program, L"TOOLBAR::NAMED", RT_TOOLBAR);
    ASSERT_NE(bar, nullptr);
    const auto* words = static_cast<const uint8_t*>(LockResource(LoadResource(program, bar)));
    // Four header words and a single item: 8 + 2 = 10 bytes, so the item is the word at bytes 8
    // and 9.
    ASSERT_EQ(SizeofResource(program, bar), 10u);
    EXPECT_EQ(words[8] | (words[9] << 8), 57603);
    // The type is part of the key: one name can stand for a toolbar and a bitmap at once.
    EXPECT_NE(FindResourceW(program, L"TOOLBAR::NAMED", RT_BITMAP), nullptr);
    EXPECT_NE(FindResourceW(program, L"TOOLBAR_LARGE::NAMED", L"PNG"), nullptr);
    EXPECT_EQ(FindResourceW(program, L"TOOLBAR::OTHER", RT_TOOLBAR), nullptr);
}

TEST(CompiledResources, TheCompilerRefusesDuplicatesAndMissingFiles)
{
    const std::string compiler = CORVAN_RESCOMP;
    const std::string data = CORVAN_TEST_DATA;
    const testsupport::TempFolder temp("corvan-rescomp-");
    // All runs share this output path. Since each must leave no file there, one left by a run
    // would also fail the runs after it.
    const std::string out = temp.File("compiled.cpp");
    for (const char* bad : {"Duplicate.rc.txt", "DuplicateName.rc.txt", "DuplicateNameCase.rc.txt", "NumberName.rc.txt",
                            "MissingFile.rc.txt"}) {
        // The single quotes keep blanks in the paths from splitting the command. Leak detection is
        // off for this command because a leak report alone would give a nonzero exit status, and
        // the refusal would seem to work when it did not.
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 '" + compiler + "' '" + data + "/" + bad + "' -o '" + out +
                                    "' 2>/dev/null";
        EXPECT_NE(std::system(command.c_str()), 0) << bad;
        EXPECT_NE(access(out.c_str(), F_OK), 0) << "no output for " << bad;
    }
}

TEST(LanguageLibrary, TheEnglishLibraryNamesItsLanguageAndComesFirst)
{
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(String(english, 139), L"English");
    EXPECT_EQ(String(english, 57345), L"Ready");
    EXPECT_NE(FindResourceW(english, MAKEINTRESOURCEW(128), RT_MENU), nullptr);
    EXPECT_EQ(LoadLibraryW(L"Corvan_English.dll"), english) << "a bare name is looked for in the program folder";

    // The language module first, then the program.
    CWinApp app(L"ResourceTest");
    AfxSetResourceHandle(english);
    CString name;
    ASSERT_TRUE(name.LoadString(139));
    EXPECT_EQ(name, L"English");
    ASSERT_TRUE(name.LoadString(1000)) << "only the program has it";
    EXPECT_EQ(name, L"\u00b5m, mm\u00b2, mm\u00b3");
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(128), RT_MENU), english);
    // Dialog 300 is not in the library, so the search goes on to the program and returns the
    // program's handle.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(300), RT_DIALOG), GetModuleHandleW(nullptr));
    CMenu menu;
    EXPECT_TRUE(menu.LoadMenu(128));
    // The resource handle is global to the framework and would otherwise still point later lookups
    // at the library.
    AfxSetResourceHandle(nullptr);
}

} // namespace
