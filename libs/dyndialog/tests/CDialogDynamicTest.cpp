// The dynamic dialog base: the in-memory template, the caption's fallbacks, failing
// allocations, modal ownership and the layout dialog's grid.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dyndialog/dialogs/CDialogDynamic.h"
#include "dyndialog/layout/CWndGrid.h"
#include "guicontrols/tests/GuiTestSupport.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace {

// Keeps what initialisation saw: the template's bytes and the caption.
class Probe : public CDialogDynamic {
public:
    using CDialogDynamic::CDialogDynamic;
    std::vector<unsigned char> bytes;
    std::wstring caption;
    std::wstring titleAfter = L"unset";
    int inits = 0;
    bool Holds() const { return _GetTemplate() != nullptr; }

protected:
    BOOL _InitControls() override
    {
        ++inits;
        bytes.assign(GlobalSize(_GetTemplate()), 0);
        if (const void* p = GlobalLock(_GetTemplate())) {
            std::memcpy(bytes.data(), p, bytes.size());
            GlobalUnlock(_GetTemplate());
        }
        CString text;
        GetWindowText(text);
        caption = text.GetString();
        titleAfter = m_title.GetString();
        return TRUE;
    }
};

uint32_t U32(const std::vector<unsigned char>& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(b[at + 3]) << 24;
}

unsigned U16(const std::vector<unsigned char>& b, size_t at)
{
    return static_cast<unsigned>(b[at]) | static_cast<unsigned>(b[at + 1]) << 8;
}

class DynamicDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, L"Message", L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
    }
    void TearDown() override
    {
        hvn::win::Prompter::ClearScript();
        m_host.DestroyWindow();
    }
    guitest::Texts m_texts{{{784, L"HvnDynDialog"}}};
    CWnd m_host;
};

} // namespace

TEST_F(DynamicDialog, TheTemplateIsSeventyEightBytesWithTheStyleSizeAndFace)
{
    for (DWORD style : {CDialogDynamic::kDefaultStyle, 0x80000000u}) {
        Probe dlg(L"t", &m_host);
        dlg.SetDialogStyle(style);
        ASSERT_TRUE(dlg.Create());
        ASSERT_EQ(dlg.bytes.size(), 78u);
        EXPECT_EQ(U32(dlg.bytes, 0), style);
        EXPECT_EQ(U32(dlg.bytes, 4), 0u);
        EXPECT_EQ(U16(dlg.bytes, 8), 0u);
        EXPECT_EQ(U16(dlg.bytes, 14), 280u);
        EXPECT_EQ(U16(dlg.bytes, 16), 160u);
        EXPECT_EQ(U16(dlg.bytes, 18) | U16(dlg.bytes, 20) | U16(dlg.bytes, 22), 0u);
        EXPECT_EQ(U16(dlg.bytes, 24), 8u);
        const std::wstring face = L"MS Shell Dlg";
        for (size_t i = 0; i < 26; ++i)
            EXPECT_EQ(U16(dlg.bytes, 26 + 2 * i), i < face.size() ? static_cast<unsigned>(face[i]) : 0u) << i;
        EXPECT_EQ(GetParent(dlg.GetSafeHwnd()) ? GetParent(dlg.GetSafeHwnd()) : GetWindow(dlg.GetSafeHwnd(), GW_OWNER),
                  m_host.GetSafeHwnd());
        EXPECT_TRUE(dlg.Holds());
        dlg.DestroyWindow();
        EXPECT_FALSE(dlg.Holds()); // freed with the window
    }
    CDialogDynamicLayout layout(L"t", nullptr, nullptr);
    EXPECT_EQ(layout.GetDialogStyle(), 0x80CC0040u);
}

TEST_F(DynamicDialog, TheCaptionFallsBackToTheApplicationNameThenText784)
{
    struct Case {
        const wchar_t* title;
        const wchar_t* appName; // null: no application object
        const wchar_t* caption;
    };
    const Case cases[] = {
        {L"Mine", L"Corvan", L"Mine"},
        {L"", L"Corvan", L""},
        {nullptr, L"Corvan", L"Corvan"},
        {nullptr, nullptr, L"HvnDynDialog"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CWinApp> app;
        if (c.appName)
            app = std::make_unique<CWinApp>(c.appName);
        Probe dlg(c.title, &m_host);
        ASSERT_TRUE(dlg.Create());
        EXPECT_EQ(dlg.caption, c.caption) << (c.title ? c.title : L"(null)");
        EXPECT_EQ(dlg.titleAfter, L""); // consumed
        dlg.DestroyWindow();
        ASSERT_TRUE(dlg.Create()); // a fresh template; the title stays consumed
        EXPECT_EQ(dlg.inits, 2);
        EXPECT_EQ(dlg.caption, L"");
        dlg.DestroyWindow();
    }
}

TEST_F(DynamicDialog, ATemplateThatCannotBeBuiltShowsNothing)
{
    for (bool lockFails : {false, true}) {
        Probe dlg(L"t", &m_host);
        if (lockFails)
            hvn::win::FailNextGlobalLocks();
        else
            hvn::win::FailNextGlobalAllocs();
        EXPECT_EQ(dlg.DoModal(), 2);
        (lockFails ? hvn::win::FailNextGlobalLocks : hvn::win::FailNextGlobalAllocs)(1);
        EXPECT_FALSE(dlg.Create(&m_host));
        EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
        EXPECT_EQ(dlg.inits, 0);
        hvn::win::FailNextGlobalAllocs(0);
        hvn::win::FailNextGlobalLocks(0);
    }
}

TEST_F(DynamicDialog, AModalOneIsOwnedByTheMainWindowWhateverItsParent)
{
    CWinApp app(L"Corvan");
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, L"Message", L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0));
    app.m_pMainWnd = &main;
    Probe dlg(L"t", &m_host);
    HWND owner = nullptr;
    hvn::win::Prompter::ScriptSteps({{0, [&](HWND d) { owner = GetWindow(d, GW_OWNER); }, {}}, {IDOK, nullptr, {}}});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(owner, main.GetSafeHwnd());
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

TEST_F(DynamicDialog, TheLayoutDialogFillsItsClientAreaWithTheGridAndFollowsItsSize)
{
    CWndGrid grid;
    CDialogDynamicLayout dlg(L"t", &m_host, &grid);
    ASSERT_TRUE(dlg.Create());
    ASSERT_NE(grid.GetSafeHwnd(), nullptr);
    EXPECT_EQ(GetParent(grid.GetSafeHwnd()), dlg.GetSafeHwnd());
    auto expectFilled = [&] {
        CRect client, placed;
        dlg.GetClientRect(&client);
        grid.GetWindowRect(&placed);
        dlg.ScreenToClient(&placed);
        client.DeflateRect(4, 4);
        EXPECT_EQ(placed, client);
    };
    expectFilled();
    dlg.SetWindowPos(nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
    expectFilled();
    dlg.DestroyWindow();

    CDialogDynamicLayout without(L"t", &m_host, nullptr); // sizing moves nothing
    ASSERT_TRUE(without.Create());
    without.SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    without.DestroyWindow();
}
