// The volume removal wizard on a real screen (a private Xvfb): a click on Next while nothing
// of the selected part is marked shows the error and keeps the first page; with triangles
// marked the click moves them into a new part and shows Finish, whose click closes it.
// The file's name puts it before the slice preview's test: once a main frame has been open in
// the process, windows made later get no XTest input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../../document/tests/DocumentFixture.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "machines/buildprep/preparation/VolumeRemovalWizard.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
// Xlib's macros (None among them) come after the program's headers.
#include "platform/tests/x11/XServer.h"
#include "platform/tests/x11/XTestInput.h"

namespace {

void ClickControl(HWND dialog, UINT id)
{
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dialog, int(id)), &r);
    x11_test::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

bool Shows(HWND dialog, UINT id) { return ::IsWindowVisible(::GetDlgItem(dialog, int(id))) != FALSE; }

class VolumeRemovalScreen : public doctest_support::DocumentTest {};

TEST_F(VolumeRemovalScreen, NextWithNothingMarkedStaysAndWithMarksMakesTheNewPart)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    hvn::win::ResetInputState();
    std::vector<std::wstring> boxes;
    hvn::win::Prompter::SetResponder([&](const hvn::win::Prompt& prompt) {
        boxes.push_back(prompt.text);
        return IDOK;
    });
    auto* part = new CorvanCore::Part(doctest_support::CubeMesh(10000));
    part->SetName(L"a");
    Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
    part->SetSelected(true);

    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"STATIC", L"Corvan", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 480), nullptr, 0));
    CDlgDivazozOdireRemoveVolumeWizard wizard(&owner);
    ASSERT_TRUE(wizard.Create(&owner));
    wizard.SetWindowPos(nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    wizard.ShowWindow(SW_SHOW);
    const HWND dialog = wizard.m_hWnd;
    POINT placed{0, 0};
    ::ClientToScreen(dialog, &placed);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return x11_test::ShownAt(dialog, placed.x, placed.y); }));
    EXPECT_TRUE(Shows(dialog, CDlgDivazozOdireRemoveVolumeWizard::IDC_NEXT));
    EXPECT_FALSE(Shows(dialog, CDlgDivazozOdireRemoveVolumeWizard::IDC_FINISH));

    ClickControl(dialog, CDlgDivazozOdireRemoveVolumeWizard::IDC_NEXT);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return !boxes.empty(); })) << "no error shown";
    if (!boxes.empty())
        EXPECT_EQ(boxes.front(), Text(CDlgDivazozOdireRemoveVolumeWizard::kNothingMarkedText));
    EXPECT_EQ(wizard.GetWizard()->GetPage(), 0);
    EXPECT_TRUE(Shows(dialog, CDlgDivazozOdireRemoveVolumeWizard::IDC_NEXT));
    EXPECT_EQ(Parts().size(), 1u);

    MStlTriangleCursor cursor(part->GetStl());
    for (int i = 0; i < 2; ++i)
        part->GetMarking()->Mark(cursor.Take());
    ClickControl(dialog, CDlgDivazozOdireRemoveVolumeWizard::IDC_COPY);
    ClickControl(dialog, CDlgDivazozOdireRemoveVolumeWizard::IDC_NEXT);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return Shows(dialog, CDlgDivazozOdireRemoveVolumeWizard::IDC_FINISH); }));
    EXPECT_FALSE(Shows(dialog, CDlgDivazozOdireRemoveVolumeWizard::IDC_NEXT));
    EXPECT_EQ(Parts().size(), 2u);
    EXPECT_EQ(part->GetStl()->CountTriangles(), 12u) << "copied, not moved";

    ClickControl(dialog, CDlgDivazozOdireRemoveVolumeWizard::IDC_FINISH);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return wizard.GetWizard()->GetPage() == 2; }));
    EXPECT_EQ(boxes.size(), 1u);

    wizard.DestroyWindow();
    owner.DestroyWindow();
    hvn::win::Prompter::SetResponder(nullptr);
}

} // namespace
