// The advanced translate dialog over the selected parts: the settings per unit, the enabling
// of the custom coordinates, the block it builds and the one step it runs.
#include <gtest/gtest.h>

#include <functional>

#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "ModificationTestSupport.h"
#include "tools/modification/transform/AdvancedTranslateDialog.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

using modtest::AddPart;

using Dlg = CDlgAdvancedTranslate;
using CorvanCore::IntegerBox;
using CorvanCore::Part;

// The exact box in internal units, 10000 to the millimetre, ordered as low and high X, then Y,
// then Z, so whole boxes can be compared for equality.
IntegerBox Box(Part* part)
{
    return CorvanCore::GetExactPartBox(part);
}

class AdvancedTranslate : public modtest::DialogTest {
protected:
    // The next modal dialog: `act` sees it open, then the button.
    static void Script(const std::function<void(HWND)>& act, int button = IDOK)
    {
        // The steps are consumed in order, so they must be queued before the dialog is opened. The
        // first works on the dialog and presses the button; the second holds a plain IDCANCEL for
        // a further prompt.
        hvn::win::Prompter::ScriptSteps({{0,
                                          [act, button](HWND d) {
                                              act(d);
                                              ::SendMessageW(d, WM_COMMAND, WPARAM(button), 0);
                                          },
                                          {}},
                                         {IDCANCEL, nullptr, {}}});
    }
    static void Type(HWND d, UINT id, const wchar_t* text) { ::SetWindowTextW(::GetDlgItem(d, int(id)), text); }
    // BM_SETCHECK changes only the look of a button and notifies nobody, so the BN_CLICKED a real
    // click would send is sent by hand after it.
    static void Click(HWND d, UINT id)
    {
        ::SendMessageW(::GetDlgItem(d, int(id)), BM_SETCHECK, BST_CHECKED, 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(d, int(id))));
    }
    static bool Enabled(HWND d, UINT id) { return ::IsWindowEnabled(::GetDlgItem(d, int(id))) != FALSE; }

};

// Each unit moves by its own distance. The lone part goes by (-50000, 20000, -30000). The group's
// common low corner is (100000, 100000, 100000), so both members go by -100000 on every axis and
// b, 30000 and 20000 away from a in X and Z, keeps that distance.
TEST_F(AdvancedTranslate, AllMinimumToTheOriginPutsEveryUnitsCornerThereGroupsKeepingTheirShape)
{
    Part* lone = AddPart(db, 50000, -20000, 30000, 10000);
    Part* a = AddPart(db, 100000, 100000, 100000, 10000);
    Part* b = AddPart(db, 130000, 100000, 120000, 10000);
    // Added unselected, so its box must be the same afterwards although every axis was given a
    // target.
    Part* other = AddPart(db, 0, 0, 0, 10000, false);
    CorvanCore::Group::Create({a, b});
    const IntegerBox untouched = Box(other);
    Script([&](HWND d) {
        for (UINT id : {1063u, 1064u, 1065u})
            Click(d, id);
        for (UINT id : {Dlg::kTargetEdits[0], Dlg::kTargetEdits[1], Dlg::kTargetEdits[2]})
            Type(d, id, L"0");
    });
    ASSERT_TRUE(RunAdvancedTranslateDialog(&main));
    EXPECT_EQ(Box(lone), IntegerBox(0, 10000, 0, 10000, 0, 10000));
    EXPECT_EQ(Box(a), IntegerBox(0, 10000, 0, 10000, 0, 10000));
    EXPECT_EQ(Box(b), IntegerBox(30000, 40000, 0, 10000, 20000, 30000));
    EXPECT_EQ(Box(other), untouched);
    // Three moved parts and three axes still make one undo step, so a single Undo brings them
    // back.
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), 40);
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(Box(lone), IntegerBox(50000, 60000, -20000, -10000, 30000, 40000));
    // The modes were kept.
    EXPECT_EQ(PreferenceValue<int32_t>(Dlg::kChapter, L"direction_y", 9), 0);
}

// In units, X has its reference at -15000 and its target at 10000, a shift of 25000 that takes
// 0..20000 to 25000..45000. Y and Z move their centre from 10000 to 0, a shift of -10000.
TEST_F(AdvancedTranslate, CustomAxisUsesTheTypedReferenceAndOnlyItsEditIsEnabled)
{
    Part* part = AddPart(db, 0, 0, 0, 20000);
    // Each flag starts as the opposite of what is expected below, so a script that never ran would
    // fail the test.
    bool before = true, after = false, otherAxis = true;
    Script([&](HWND d) {
        before = Enabled(d, Dlg::kCustomEdits[0]);
        // The first index of the mode buttons is the axis and the second the mode; 3 is the custom
        // one, which frees the edit and unit field of that axis alone.
        Click(d, Dlg::kModeButtons[0][3]);
        after = Enabled(d, Dlg::kCustomEdits[0]) && Enabled(d, Dlg::kCustomUnits[0]);
        otherAxis = Enabled(d, Dlg::kCustomEdits[1]);
        Type(d, Dlg::kCustomEdits[0], L"-1.5");
        Type(d, Dlg::kTargetEdits[0], L"1");
        Type(d, Dlg::kTargetEdits[1], L"0");
        Type(d, Dlg::kTargetEdits[2], L"0");
    });
    ASSERT_TRUE(RunAdvancedTranslateDialog(&main));
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    EXPECT_FALSE(otherAxis);
    // X: the reference -1.5 mm goes to 1 mm; Y and Z: the centre (1 mm) goes to 0.
    EXPECT_EQ(Box(part), IntegerBox(25000, 45000, -10000, 10000, -10000, 10000));
}

// The preference has one slot for millimetres and one for inches, and each is shown as stored.
// Were 12.5 mm converted, the inch pass would show about 0.4921 instead of 0.2500. Millimetres get
// three decimals, inches four.
TEST_F(AdvancedTranslate, ValuesAreKeptPerUnitAndShownUnconverted)
{
    AddPart(db, 0, 0, 0, 10000);
    CPreferencesElementDualRP<float>* from = PreferenceDual<float>(Dlg::kChapter, L"from_x");
    ASSERT_TRUE(from);
    from->SetValue(0, 12.5f);
    from->SetValue(1, 0.25f);
    for (auto unit : {MUserUnit::UNIT_MM, MUserUnit::UNIT_INCH}) {
        // The unit is set before the dialog is built, so that the dialog finds it in place when it
        // loads its values.
        MUserUnit::GetInstance().SetUnit(unit);
        Dlg dialog(&main);
        std::wstring shown;
        Script(
            [&](HWND d) {
                wchar_t text[64] = {};
                ::GetWindowTextW(::GetDlgItem(d, int(Dlg::kTargetEdits[0])), text, 64);
                shown = text;
            },
            IDCANCEL);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(shown, unit == MUserUnit::UNIT_MM ? L"12.500" : L"0.2500");
    }
}

// No step is scripted here, because the function has to return false before it opens a window or
// records an operation.
TEST_F(AdvancedTranslate, WithoutSelectedPartsNothingOpens)
{
    AddPart(db, 0, 0, 0, 10000, false);
    EXPECT_FALSE(RunAdvancedTranslateDialog(&main));
    EXPECT_TRUE(operations.GetUndoList().empty());
}

} // namespace
