// The colour adjustment: sliders and numbers in step (gamma ten to a slider step), Apply
// back to the neutral values, and Cancel taking back only the dialog's own last step.
#include <gtest/gtest.h>

#include "ModificationTestSupport.h"
#include "model/operations/parts/ColorOperations.h"
#include "platform/win/controls/CommCtrl.h"
#include "tools/modification/marking/ColorAdjustmentDialog.h"

namespace {

using Dlg = CDlgColorAdjustment;

// The main window: counts the edit-undo commands it is sent.
class UndoCounter : public CWnd {
public:
    int undos = 0;

protected:
    // The command is counted and then handed to CWnd, so nothing is really undone: steps applied
    // in a test stay in the undo list after a Cancel.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == Dlg::kEditUndo)
            ++undos;
        return CWnd::OnCommand(wParam, lParam);
    }
};

class ColourAdjustment : public modtest::DialogTest {
protected:
    // The counter takes the place of the application's main window, so that the edit-undo the
    // dialog sends on Cancel arrives there. The part gives the adjustment something to work on.
    ColourAdjustment()
    {
        EXPECT_TRUE(counter.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
        app.m_pMainWnd = &counter;
        part = modtest::AddPart(db, 0, 0, 0, 10000);
    }
    // The application gets its usual main window back before the counter is destroyed, so that it
    // never points to a dead window.
    ~ColourAdjustment() override
    {
        app.m_pMainWnd = &main;
        counter.DestroyWindow();
    }
    // The action has to end the dialog itself by sending IDCANCEL, since DoModal returns only
    // then.
    INT_PTR Run(std::function<void(HWND)> action)
    {
        hvn::win::PromptStep step;
        step.action = std::move(action);
        hvn::win::Prompter::ScriptSteps({step});
        return Dlg(db.GetActiveDataSet(), &main).DoModal();
    }
    // EN_CHANGE is sent explicitly, because it is this notification that makes the slider follow
    // the number.
    static void Type(HWND d, UINT id, const wchar_t* text)
    {
        ::SetDlgItemTextW(d, int(id), text);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), LPARAM(::GetDlgItem(d, int(id))));
    }
    static int Position(HWND d, UINT id) { return int(::SendMessageW(::GetDlgItem(d, int(id)), TBM_GETPOS, 0, 0)); }
    static std::wstring Text(HWND d, UINT id)
    {
        wchar_t text[32] = {};
        ::GetDlgItemTextW(d, int(id), text, 32);
        return text;
    }
    UndoCounter counter;
    CorvanCore::Part* part = nullptr;
};

// Gamma is scaled by ten: 1.0 sits at position 10, 2.5 at 25, and position 7 reads back as 0.70.
// Brightness maps one to one, negative values included.
TEST_F(ColourAdjustment, SlidersAndNumbersFollowEachOther)
{
    Run([&](HWND d) {
        EXPECT_EQ(Position(d, Dlg::kGammaSlider), 10);
        Type(d, Dlg::kGamma, L"2.5");
        EXPECT_EQ(Position(d, Dlg::kGammaSlider), 25);
        Type(d, Dlg::kBrightness, L"-30");
        EXPECT_EQ(Position(d, Dlg::kBrightnessSlider), -30);
        // TBM_SETPOS moves the thumb without telling the parent, so the WM_HSCROLL of a drag
        // follows by hand with the slider's handle in lParam.
        HWND slider = ::GetDlgItem(d, int(Dlg::kGammaSlider));
        ::SendMessageW(slider, TBM_SETPOS, TRUE, 7);
        ::SendMessageW(d, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7), LPARAM(slider));
        EXPECT_EQ(Text(d, Dlg::kGamma), L"0.70");
        ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(counter.undos, 0) << "nothing applied, nothing taken back";
}

TEST_F(ColourAdjustment, CancelTakesBackTheLastOwnStepOnlyWhileItIsLast)
{
    // Applied twice: one edit-undo on Cancel.
    Run([&](HWND d) {
        Type(d, Dlg::kBrightness, L"20");
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(Dlg::kApply, BN_CLICKED), 0);
        // Apply has used the value up. With the fields neutral again, the second Apply carries the
        // contrast alone and not the brightness once more.
        EXPECT_EQ(Text(d, Dlg::kBrightness), L"0") << "back to neutral";
        EXPECT_EQ(Position(d, Dlg::kBrightnessSlider), 0);
        Type(d, Dlg::kContrast, L"10");
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(Dlg::kApply, BN_CLICKED), 0);
        ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
    });
    // The two steps are still recorded, as the counter only counts.
    EXPECT_FALSE(operations.GetUndoList().empty());
    EXPECT_EQ(counter.undos, 1);
    // Another step after the adjustment: Cancel leaves both.
    counter.undos = 0;
    Run([&](HWND d) {
        Type(d, Dlg::kBrightness, L"-20");
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(Dlg::kApply, BN_CLICKED), 0);
        // This step comes on top of the dialog's own. An undo on Cancel would now take back the
        // wrong one, so none may be sent.
        auto other = std::make_unique<OperationClearTriangleColors>();
        other->AddToUndoScope(part);
        // ExecuteOperation is given an owning pointer to the base class, so ownership moves out of
        // the concrete pointer once its scope is filled.
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(other);
        ExecuteOperation(owned);
        ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(counter.undos, 0);
}

} // namespace
