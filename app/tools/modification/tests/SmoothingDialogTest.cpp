// The smoothing dialog: the strength slider, the angle's enabling, the marked mode's refusal
// and the step that runs; the smoothing step itself: one undo step that undo takes back, and
// a cancel that records nothing and leaves the part as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ModificationTestSupport.h"
#include "common/progress/MProgress.h"
#include "tools/modification/mesh/Smoothing.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "tools/modification/mesh/SmoothingDialog.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

using Dlg = CDlgStlSmoothener;

// Walks the mesh's point list to its end and sorts the positions. Two results are equal when the
// same positions occur, whatever order the points have in the list; a mesh without points gives an
// empty vector.
std::vector<modtest::Corner> Corners(CorvanCore::Part* part)
{
    std::vector<modtest::Corner> out;
    for (MStlPoint* p = part->GetStl()->GetPointContainer().GetHead(); p; p = p->Next())
        out.push_back(modtest::At(p));
    std::sort(out.begin(), out.end());
    return out;
}

// The smoothing step as the program installs it at start-up.
class SmoothingStep : public modtest::DialogTest {
protected:
    SmoothingStep() { ModificationTools::InstallSmoothing(); }
    ~SmoothingStep() override
    {
        // The service table and the abort flag are shared by the whole process. Left set, they
        // would carry over into the next test.
        GetOperationShellServices().smooth = nullptr;
        MProgress::ResetAbortFlag();
    }
};

class Smoothing : public SmoothingStep {
protected:
    Smoothing()
    {
        // EXPECT is used because the ASSERT macros do not work inside a constructor.
        EXPECT_TRUE(dialog.Create(&main));
        dialog.ShowWindow(SW_SHOW);
    }
    // The window is destroyed here, while the dialog object and the parent window from the base
    // fixture still exist.
    ~Smoothing() override { dialog.DestroyWindow(); }
    HWND Page() { return dialog.GetPage().m_hWnd; }
    std::wstring Text(HWND window, UINT id)
    {
        wchar_t text[32] = {};
        ::GetWindowTextW(::GetDlgItem(window, int(id)), text, 32);
        return text;
    }
    bool Enabled(UINT id) { return ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, int(id))) != FALSE; }

    Dlg dialog{&main};
};

TEST_F(Smoothing, SliderAngleEnablingAndTheRun)
{
    EXPECT_EQ(Text(Page(), CDlgStlSmoothenerTab::kPercent), L"50%");
    // TBM_SETPOS moves the thumb without telling the parent window, so the WM_HSCROLL that a drag
    // would cause is sent by hand. It is this message that lets the page change its label from 50%
    // to 37%.
    HWND slider = ::GetDlgItem(Page(), int(CDlgStlSmoothenerTab::kSlider));
    ::SendMessageW(slider, TBM_SETPOS, TRUE, 37);
    ::SendMessageW(Page(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 37), LPARAM(slider));
    EXPECT_EQ(Text(Page(), CDlgStlSmoothenerTab::kPercent), L"37%");

    EXPECT_FALSE(Enabled(Dlg::kAngle)) << "avoid inverted triangles starts cleared";
    // BM_SETCHECK changes the box without a BN_CLICKED, so the command is sent as well; the
    // enabling of the angle depends on it.
    HWND avoid = ::GetDlgItem(dialog.m_hWnd, int(Dlg::kAvoidInverted));
    ::SendMessageW(avoid, BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(Dlg::kAvoidInverted, BN_CLICKED), LPARAM(avoid));
    EXPECT_TRUE(Enabled(Dlg::kAngle));
    EXPECT_TRUE(Enabled(Dlg::kAngleLabel));

    // The corner tetrahedron's triangles turn by 90 or 125 degrees at its edges: sharper
    // than the angle's 30, so nothing moves and nothing is recorded.
    CorvanCore::Part* part = modtest::AddPart(db, 0, 0, 0, 10000);
    const auto before = Corners(part);
    // The answer is queued before OK is sent: SendMessageW returns only when the handler is done,
    // so nothing could be scripted during the call.
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u) << "nothing could move: said so";
    EXPECT_TRUE(operations.GetUndoList().empty());
    EXPECT_EQ(Corners(part), before);

    // 130 is above the sharpest turn of 125 degrees, so this run may move points. Showing the
    // window first ties the hidden state checked at the end to this run.
    dialog.ShowWindow(SW_SHOW);
    ::SetWindowTextW(::GetDlgItem(dialog.m_hWnd, int(Dlg::kAngle)), L"130");
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    EXPECT_FLOAT_EQ(PreferenceValue<float>(Dlg::kChapter, L"angle", 0), 130.0f);
    // Slider position 37 becomes the fraction 37 / 100 = 0.37.
    EXPECT_FLOAT_EQ(dialog.strength, 0.37f);
    EXPECT_FLOAT_EQ(PreferenceValue<float>(Dlg::kChapter, L"strength", 0), 0.37f);
    EXPECT_TRUE(PreferenceValue<bool>(Dlg::kChapter, L"avoid_inverted_triangles", false));
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), 123);
    EXPECT_NE(Corners(part), before);
    EXPECT_FALSE(dialog.IsWindowVisible());
}

TEST_F(SmoothingStep, OneUndoStepThatUndoTakesBackAndACancelLeavesThePartAlone)
{
    CorvanCore::Part* part = modtest::AddCube(db, 0, 20000);
    const auto before = Corners(part);
    const double volume = modtest::SignedVolume(*part->GetStl(), [](const MStlPoint*) { return true; });
    // Each call builds a new operation, since ownership leaves with the pointer. Parameters and
    // part are set through the concrete type before it is handed over as the base type.
    const auto run = [&] {
        auto operation = std::make_unique<OperationSmooth>();
        operation->GetParameters().skipBadEdges = true;
        operation->AddToUndoScope(part);
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        return ExecuteOperation(owned);
    };
    // The flag is raised before the run starts, and the run itself has to clear it; otherwise the
    // second run below would be cancelled too.
    MProgress::SetAbortFlag(true);
    EXPECT_FALSE(run());
    EXPECT_TRUE(operations.GetUndoList().empty());
    EXPECT_EQ(Corners(part), before);
    EXPECT_FALSE(MProgress::GetAbortFlag()) << "the next run is not cancelled by this one";

    ASSERT_TRUE(run());
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_NE(Corners(part), before);
    EXPECT_TRUE(modtest::ClosedAndOriented(*part->GetStl()));
    // Smoothing moves corners, so the volume may change by up to one percent. It is signed, so a
    // mesh turned inside out would fail here.
    EXPECT_NEAR(modtest::SignedVolume(*part->GetStl(), [](const MStlPoint*) { return true; }), volume, volume * 0.01);
    EXPECT_TRUE(operations.Undo());
    // The comparison is exact: undo has to bring back the very same coordinates, not close ones.
    EXPECT_EQ(Corners(part), before);
}

TEST_F(Smoothing, MarkedModeWithAnEmptyDataSetIsRefusedBeforeSaving)
{
    HWND tabs = ::GetDlgItem(dialog.m_hWnd, int(Dlg::kTabs));
    ::SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so the notification is built by hand to make the
    // dialog switch its mode.
    NMHDR header{tabs, UINT_PTR(Dlg::kTabs), UINT(TCN_SELCHANGE)};
    ::SendMessageW(dialog.m_hWnd, WM_NOTIFY, WPARAM(Dlg::kTabs), LPARAM(&header));
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    // The fallback is false, so true can only come from the stored value, which the refused run
    // has not overwritten.
    EXPECT_TRUE(PreferenceValue<bool>(Dlg::kChapter, L"global", false)) << "not saved";
    EXPECT_TRUE(dialog.IsWindowVisible());
}

} // namespace
