// The smoothing dialog: the strength slider, the angle's enabling, the marked mode's refusal
// and the step that runs (and records nothing, as the operation smooths nothing).
#include <gtest/gtest.h>

#include "ModificationTestSupport.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "tools/modification/SmoothingDialog.h"
#include "ui/preferences/PreferenceLookup.h"

namespace {

using Dlg = CDlgStlSmoothener;

class Smoothing : public modtest::DialogTest {
protected:
    Smoothing()
    {
        EXPECT_TRUE(dialog.Create(&main));
        dialog.ShowWindow(SW_SHOW);
    }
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
    HWND slider = ::GetDlgItem(Page(), int(CDlgStlSmoothenerTab::kSlider));
    ::SendMessageW(slider, TBM_SETPOS, TRUE, 37);
    ::SendMessageW(Page(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 37), LPARAM(slider));
    EXPECT_EQ(Text(Page(), CDlgStlSmoothenerTab::kPercent), L"37%");

    EXPECT_FALSE(Enabled(Dlg::kAngle)) << "avoid inverted triangles starts cleared";
    HWND avoid = ::GetDlgItem(dialog.m_hWnd, int(Dlg::kAvoidInverted));
    ::SendMessageW(avoid, BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(Dlg::kAvoidInverted, BN_CLICKED), LPARAM(avoid));
    EXPECT_TRUE(Enabled(Dlg::kAngle));
    EXPECT_TRUE(Enabled(Dlg::kAngleLabel));

    modtest::AddPart(db, 0, 0, 0, 10000);
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    EXPECT_FLOAT_EQ(dialog.strength, 0.37f);
    EXPECT_FLOAT_EQ(PreferenceValue<float>(Dlg::kChapter, L"strength", 0), 0.37f);
    EXPECT_TRUE(PreferenceValue<bool>(Dlg::kChapter, L"avoid_inverted_triangles", false));
    EXPECT_TRUE(operations.GetUndoList().empty()) << "the step smooths nothing and records nothing";
    EXPECT_FALSE(dialog.IsWindowVisible());
}

TEST_F(Smoothing, MarkedModeWithAnEmptyDataSetIsRefusedBeforeSaving)
{
    HWND tabs = ::GetDlgItem(dialog.m_hWnd, int(Dlg::kTabs));
    ::SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
    NMHDR header{tabs, UINT_PTR(Dlg::kTabs), UINT(TCN_SELCHANGE)};
    ::SendMessageW(dialog.m_hWnd, WM_NOTIFY, WPARAM(Dlg::kTabs), LPARAM(&header));
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_TRUE(PreferenceValue<bool>(Dlg::kChapter, L"global", false)) << "not saved";
    EXPECT_TRUE(dialog.IsWindowVisible());
}

} // namespace
