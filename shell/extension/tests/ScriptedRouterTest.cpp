// The router over plug-ins of the test's own: what a missing capability answers, what it
// hands on, and how property pages keep it (and the library) alive.
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "platform/com/ShellExtensions.h"
#include "shellext/server/HvnShellExtensionRouter.h"

namespace {

// Only the base: no capability at all.
class BarePlugin : public HvnShellExtension::IPlugin {
public:
    explicit BarePlugin(std::vector<std::vector<std::wstring>>* calls) : m_calls(calls) {}
    // Every hand-over is recorded, an empty list too, so a test can tell "called with nothing"
    // from "not called".
    void SetFiles(const std::vector<std::wstring>& files) override { m_calls->push_back(files); }

private:
    // Belongs to the test and has to outlive the router, which owns the plug-in.
    std::vector<std::vector<std::wstring>>* m_calls;
};

// Does nothing; only its address counts, which must turn up in the page record.
INT_PTR ScriptedPageProc(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

// One capability on top of the base. The icon is chosen by the test because a page with an icon
// gets other flags than one without.
class PagePlugin : public BarePlugin, public HvnShellExtension::IPropertyPage {
public:
    PagePlugin(std::vector<std::vector<std::wstring>>* calls, int32_t icon) : BarePlugin(calls), m_icon(icon) {}
    void GetPage(int32_t& templateId, int32_t& iconId, std::wstring& title) override
    {
        templateId = 0x10065; // only the low 16 bits name the template
        iconId = m_icon;
        title = L"Details";
    }
    DLGPROC GetDialogProc() override { return &ScriptedPageProc; }

private:
    int32_t m_icon;
};

// Builds the router directly around a plug-in, without library or class object. It starts with one
// reference, which the caller has to release. Arguments are copied, so results go back through
// pointers.
template <class Plugin, class... Args>
CHvnShellExtensionRouter* MakeRouter(Args... args)
{
    return new CHvnShellExtensionRouter(std::make_unique<Plugin>(args...));
}

TEST(ScriptedRouter, EveryCallOfAMissingCapabilityFailsWithInvalidArgument)
{
    std::vector<std::vector<std::wstring>> calls;
    CHvnShellExtensionRouter* router = MakeRouter<BarePlugin>(&calls);
    // The refusal comes before the plug-in hears of the file, which the empty record shows.
    EXPECT_EQ(router->Load(L"/tmp/x.corvan", 0), E_INVALIDARG);
    EXPECT_TRUE(calls.empty()) << "nothing handed on";
    const SIZE size{16, 16};
    EXPECT_EQ(router->GetLocation(nullptr, 0, nullptr, &size, 32, nullptr), E_INVALIDARG);
    HBITMAP bitmap = nullptr;
    EXPECT_EQ(router->Extract(&bitmap), E_INVALIDARG);
    wchar_t* tip = nullptr;
    EXPECT_EQ(router->GetInfoTip(0, &tip), E_INVALIDARG);
    EXPECT_EQ(tip, nullptr);
    HMENU menu = CreatePopupMenu();
    // Here a missing capability is no error: the shell reads the result as a number of entries, so
    // 0 is the right answer.
    EXPECT_EQ(router->QueryContextMenu(menu, 0, 1, 10, CMF_NORMAL), 0) << "no menu: nothing added";
    EXPECT_EQ(GetMenuItemCount(menu), 0);
    DestroyMenu(menu);
    CMINVOKECOMMANDINFO invoke{};
    EXPECT_EQ(router->InvokeCommand(&invoke), E_INVALIDARG);
    char text[8] = {};
    EXPECT_EQ(router->GetCommandString(0, GCS_HELPTEXTA, nullptr, text, 8), E_INVALIDARG);
    EXPECT_EQ(router->AddPages([](HPROPSHEETPAGE, LPARAM) -> BOOL { return TRUE; }, 0), E_INVALIDARG);

    // Taking the selection needs no capability, as SetFiles is part of the base. The folder is
    // filtered out, but the plug-in still gets its one call, with an empty list.
    IDataObject* folder = hvn::com::CreateDropFilesDataObject({L"/tmp"});
    EXPECT_EQ(router->Initialize(nullptr, folder, nullptr), S_OK);
    folder->Release();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].empty()) << "a folder is no file";
    router->Release();
}

// Plays the shell's property sheet, which may take a page or turn it down.
struct SheetScript {
    bool accept = true;
    std::vector<HPROPSHEETPAGE> pages;
};

BOOL AddToScriptedSheet(HPROPSHEETPAGE page, LPARAM parameter)
{
    // The callback gets the sheet back through the parameter that was given to AddPages.
    auto* sheet = reinterpret_cast<SheetScript*>(parameter);
    if (sheet->accept)
        sheet->pages.push_back(page);
    return sheet->accept ? TRUE : FALSE;
}

TEST(ScriptedRouter, PropertyPagesHoldTheRouterAndTheLibraryUntilReleasedOrRefused)
{
    // The count is shared by the whole program, so only differences from this starting value mean
    // anything.
    const LONG before = hvn::shellext::ModuleLockCount();
    struct Case {
        int32_t icon;
        DWORD flags;
    };
    // The flags differ by 4, which is set only when the plug-in names an icon. Of the icon id the
    // low 16 bits count, so 0x20007 ends up as 7.
    for (const Case c : {Case{0, 200}, Case{0x20007, 204}}) {
        std::vector<std::vector<std::wstring>> calls;
        CHvnShellExtensionRouter* router = MakeRouter<PagePlugin>(&calls, c.icon);
        SheetScript sheet;
        ASSERT_EQ(router->AddPages(&AddToScriptedSheet, reinterpret_cast<LPARAM>(&sheet)), S_OK);
        ASSERT_EQ(sheet.pages.size(), 1u);
        const PROPSHEETPAGEW* record = hvn::win::PropertySheetPageRecord(sheet.pages[0]);
        EXPECT_EQ(record->dwFlags, c.flags) << c.icon;
        // 0x10065 cut to its low 16 bits.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(record->pszTemplate), 0x65u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(record->pszIcon), uintptr_t(c.icon & 0xFFFF));
        EXPECT_EQ(std::wstring(record->pszTitle), L"Details");
        EXPECT_EQ(record->pfnDlgProc, &ScriptedPageProc);

        // The shell lets go of the router; the page keeps it, and the library with it.
        EXPECT_EQ(router->Release(), 1u);
        EXPECT_EQ(hvn::shellext::ModuleLockCount(), before + 2) << "the router and the page";
        // Destroying the page drops the last reference, so the router goes too and both locks with
        // it. The router must not be touched after this.
        ASSERT_TRUE(DestroyPropertySheetPage(sheet.pages[0]));
        EXPECT_EQ(hvn::shellext::ModuleLockCount(), before);
    }

    std::vector<std::vector<std::wstring>> calls;
    CHvnShellExtensionRouter* router = MakeRouter<PagePlugin>(&calls, 0);
    SheetScript refusing;
    refusing.accept = false;
    // The sheet's refusal is not reported as a failure. The router gets rid of the page itself, so
    // just its own lock is left and the Release below reaches zero.
    EXPECT_EQ(router->AddPages(&AddToScriptedSheet, reinterpret_cast<LPARAM>(&refusing)), S_OK);
    EXPECT_EQ(hvn::shellext::ModuleLockCount(), before + 1) << "a refused page is gone at once";
    EXPECT_EQ(router->Release(), 0u);
    EXPECT_EQ(hvn::shellext::ModuleLockCount(), before);
}

} // namespace
