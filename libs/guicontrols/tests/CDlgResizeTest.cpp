// Cancelling a resizable dialog: the placement lands in the profile only when the dialog
// keeps one, and the dialog ends with cancel either way.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "guicontrols/CDlgResize.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/files/Registry.h"
#include "platform/win/window/Window.h"

namespace {

// A captioned popup template without controls.
std::vector<WORD> PlainTemplate()
{
    DLGTEMPLATE head{};
    head.style = WS_POPUP | WS_CAPTION | WS_THICKFRAME;
    head.cx = 120;
    head.cy = 80;
    std::vector<WORD> words(sizeof head / 2 + 3, 0); // then no menu, default class, no title
    std::memcpy(words.data(), &head, sizeof head);
    return words;
}

} // namespace

TEST(CDlgResize, CancelWritesThePlacementOnlyWhenKept)
{
    testsupport::TempFolder folder;
    hvn::win::SetRegistryFolder(folder.Path() + "/registry");
    CWinApp app(L"ResizeTest");
    app.SetRegistryKey(L"ResizeTest");
    const std::vector<WORD> bytes = PlainTemplate();
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept);
        const std::wstring section = kept ? L"Kept" : L"";
        CDlgResize dialog(0);
        if (kept)
            dialog.KeepPlacement(section);
        ASSERT_TRUE(dialog.CreateIndirect(reinterpret_cast<const DLGTEMPLATE*>(bytes.data())));
        dialog.MoveWindow(40, 30, 200, 150);
        EXPECT_EQ(dialog.SavePlacement(), kept);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        EXPECT_EQ(dialog.m_nModalResult, IDCANCEL);
        const std::wstring position = app.GetProfileString(L"Kept", L"Position", L"").GetString();
        if (kept) {
            EXPECT_EQ(int(app.GetProfileInt(L"Kept", L"State", -1)), SW_SHOWNORMAL);
            EXPECT_EQ(position, L"40,30,240,180");
        }
        dialog.DestroyWindow();
    }
    hvn::win::SetRegistryFolder("");
}
