// The quasi toolbar: one window at a time that goes back where the user left it, the extra
// buttons placed and replaced, and the frame's idle update reaching its buttons.
#include <gtest/gtest.h>

#include <vector>

#include "KitTestSupport.h"
#include "platform/gdiplus/ImageEncode.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/ResourceModule.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/modules/Resource.h"
#include "ui/controlkit/toolbars/DlgQuasiToolbar.h"

using namespace kittest;

namespace {

constexpr UINT kA = 101, kB = 102, kX = 201, kY = 202, kFollow = DlgQuasiToolbar::kExtrasFollow;

// The main window: command kA is disabled, the others have no handler.
class MainWindow : public CWnd {
public:
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (code == int(CN_UPDATE_COMMAND_UI) && extra) {
            static_cast<CCmdUI*>(extra)->Enable(id != kA || !disableA);
            return TRUE;
        }
        if (code == int(CN_COMMAND) && !extra)
            commands.push_back(id);
        return CWnd::OnCmdMsg(id, code, extra, info);
    }
    bool disableA = false;
    std::vector<UINT> commands; // received as commands
};

class QuasiToolbar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The strip: three 24-pixel cells; the last is the extras' image, which a table
        // button (the third) takes too: it is no extra and stays.
        hvn::gdiplus::DecodedImage strip;
        strip.width = 72;
        strip.height = 24;
        strip.pixels.assign(72 * 24, 0xFF336699u);
        ASSERT_TRUE(hvn::gdiplus::EncodePng(strip, true, m_png));
        hvn::win::RegisterResource(m_module.Handle(), L"PNG", MAKEINTRESOURCEW(DlgQuasiToolbar::kImageStrip),
                                   m_png.data(), m_png.size());
        ASSERT_TRUE(m_main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1000, 800), nullptr, 0));
        m_app.m_pMainWnd = &m_main;
        DlgQuasiToolbar::ForgetPosition();
    }
    void TearDown() override
    {
        if (DlgQuasiToolbar* open = DlgQuasiToolbar::GetInstance())
            open->DestroyWindow();
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
    }
    DlgQuasiToolbar* Open(const std::vector<UINT>& commands)
    {
        auto* dialog = new DlgQuasiToolbar;
        EXPECT_TRUE(dialog->CreateIndirect(Bytes(m_template), &m_main));
        dialog->InitButtons(commands);
        return dialog;
    }
    static std::vector<UINT> Buttons(DlgQuasiToolbar& dialog)
    {
        std::vector<UINT> ids;
        for (int i = 0; i < dialog.GetToolbar().GetCount(); ++i)
            ids.push_back(dialog.GetToolbar().GetItemID(i));
        return ids;
    }

    CWinApp m_app{L"QuasiToolbar"};
    testsupport::ResourceModule m_module;
    std::vector<uint8_t> m_png;
    MainWindow m_main;
    std::vector<WORD> m_template = PlainTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU);
};

} // namespace

TEST_F(QuasiToolbar, FirstShownCentredThenWhereTheUserLeftIt)
{
    DlgQuasiToolbar* dialog = Open({kA, kB});
    EXPECT_EQ(DlgQuasiToolbar::GetInstance(), dialog);
    dialog->ShowWindow(SW_SHOW);
    const CRect first = WindowRect(*dialog), main = WindowRect(m_main);
    EXPECT_LE(std::abs(first.CenterPoint().x - main.CenterPoint().x), 1);
    EXPECT_LE(std::abs(first.CenterPoint().y - main.CenterPoint().y), 1);
    dialog->SetWindowPos(nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(DlgQuasiToolbar::GetInstance(), nullptr) << "cancel closes and the object goes";

    DlgQuasiToolbar* again = Open({kA, kB});
    again->ShowWindow(SW_SHOW);
    EXPECT_EQ(WindowRect(*again).TopLeft(), CPoint(123, 77));
}

TEST_F(QuasiToolbar, ExtrasFollowTheirCommandAndReplaceTheOnesBefore)
{
    struct Case {
        const char* what;
        std::vector<UINT> commands;
        std::vector<UINT> expected;
    };
    const Case cases[] = {
        {"after the command", {kA, kFollow, kB}, {kA, kFollow, kX, kY, kB}},
        {"at the start without it", {kA, kB}, {kX, kY, kA, kB}},
        {"in front of it when it is last", {kA, kFollow}, {kA, kX, kY, kFollow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DlgQuasiToolbar* dialog = Open(c.commands);
        ASSERT_GE(dialog->GetExtraImage(), 0);
        for (int call = 0; call < 2; ++call) {
            dialog->UpdateButtons({kX, kY}, c.commands);
            EXPECT_EQ(Buttons(*dialog), c.expected) << "call " << call;
        }
        // A command that is not available is hidden; the extras are shown and enabled.
        dialog->UpdateButtons({kX}, {c.commands.back()});
        auto& bar = dialog->GetToolbar();
        EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONHIDDEN, kA));
        EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONHIDDEN, c.commands.back()));
        EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, kX));
        EXPECT_EQ(bar.CommandToIndex(kY), -1) << "the old extra went";
        dialog->DestroyWindow();
    }
}

TEST_F(QuasiToolbar, AFrameCommandDisabledAtIdleGreysItsButton)
{
    DlgQuasiToolbar* dialog = Open({kA, kB});
    auto& bar = dialog->GetToolbar();
    ASSERT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, kA));
    m_main.disableA = true;
    m_main.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONENABLED, kA));
    EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, kB));
    m_main.disableA = false;
    m_main.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, kA));
}

// A greyed button greys only itself: the bar window keeps taking the pointer for the
// others, whichever button comes last.
TEST_F(QuasiToolbar, GreyingTheLastButtonLeavesTheBarEnabled)
{
    for (const std::vector<UINT>& order : {std::vector<UINT>{kB, kA}, std::vector<UINT>{kA, kB}}) {
        SCOPED_TRACE(order.back());
        DlgQuasiToolbar* dialog = Open(order);
        auto& bar = dialog->GetToolbar();
        m_main.disableA = true;
        m_main.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONENABLED, kA));
        EXPECT_TRUE(bar.IsWindowEnabled());
        m_main.disableA = false;
        dialog->DestroyWindow();
    }
}

// A click on a button is the main window's command, as from its menu; the dialog's own
// commands stay its own.
TEST_F(QuasiToolbar, AButtonClickIsTheMainWindowsCommand)
{
    DlgQuasiToolbar* dialog = Open({kA, kB});
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(kB, BN_CLICKED), reinterpret_cast<LPARAM>(dialog->GetToolbar().m_hWnd));
    EXPECT_EQ(m_main.commands, std::vector<UINT>{kB});
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(kA, 0), 0);
    EXPECT_EQ(m_main.commands, std::vector<UINT>{kB});
    dialog->DestroyWindow();
}
