// The mirror dialog over the selected parts: its enabling rules, the kinds it runs, the
// plane through the box centre and the copies it may not make.
#include <gtest/gtest.h>

#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "ModificationTestSupport.h"
#include "tools/modification/transform/MirrorDialog.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

using modtest::AddPart;

using Dlg = CDlgMirrorParts;
using CorvanCore::IntegerBox;
using CorvanCore::Part;

// The dialog is already open when a test adds its parts, so the results also show that the parts
// are read later than creation.
class Mirror : public modtest::DialogTest {
protected:
    Mirror()
    {
        EXPECT_TRUE(dialog.Create(&main));
        dialog.ShowWindow(SW_SHOW);
    }
    ~Mirror() override
    {
        dialog.DestroyWindow();
    }
    // The command goes straight to the dialog, so the button does not change its own check state
    // and the helper sets it first. It can only switch a button on; switching off is written out
    // where a test needs it.
    void Click(UINT id)
    {
        HWND button = ::GetDlgItem(dialog.m_hWnd, int(id));
        ::SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
        ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button));
    }
    // CB_SETCURSEL sends no notification, so CBN_SELCHANGE follows by hand to make the dialog
    // react to the type.
    void ChooseType(int type)
    {
        HWND combo = ::GetDlgItem(dialog.m_hWnd, int(Dlg::kIndicateType));
        ::SendMessageW(combo, CB_SETCURSEL, WPARAM(type), 0);
        ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(Dlg::kIndicateType, CBN_SELCHANGE), LPARAM(combo));
    }
    bool Enabled(UINT id) { return ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, int(id))) != FALSE; }
    bool Checked(UINT id) { return ::SendMessageW(::GetDlgItem(dialog.m_hWnd, int(id)), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void Ok() { ::SendMessageW(dialog.m_hWnd, WM_COMMAND, IDOK, 0); }

    Dlg dialog{&main};
};

TEST_F(Mirror, AboutTheBoxCentreTwiceRestoresAndEachRunIsOneStepOfItsKind)
{
    // Along x, a covers 0 to 10000 and b 30000 to 50000, so the common box runs from 0 to 50000
    // and its centre lies at 25000.
    Part* a = AddPart(db, 0, 0, 0, 10000);
    Part* b = AddPart(db, 30000, 5000, 0, 20000);
    const IntegerBox boxA = CorvanCore::GetExactPartBox(a), boxB = CorvanCore::GetExactPartBox(b);
    Click(Dlg::kAroundButtons[0]);
    ASSERT_TRUE(Checked(Dlg::kUseCentre)) << "the coordinate planes start through the centre";
    // While the centre is in use, the edit for a typed coordinate is locked.
    EXPECT_FALSE(Enabled(Dlg::kCentreEdits[0]));
    Ok();
    // x = (0 + 50000) / 2: the common box maps onto itself, the parts swap sides.
    EXPECT_EQ(CorvanCore::GetExactPartBox(a), IntegerBox(40000, 50000, 0, 10000, 0, 10000));
    // The common box has not moved, so the plane is again at 25000 and a's 40000 to 50000 goes
    // back to 0 to 10000.
    Ok();
    EXPECT_EQ(CorvanCore::GetExactPartBox(a), boxA);
    EXPECT_EQ(CorvanCore::GetExactPartBox(b), boxB);
    // Two runs in a row stay two undo steps, even though together they change nothing.
    ASSERT_EQ(operations.GetUndoList().size(), 2u);
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), Dlg::kMirrorKind);
    EXPECT_TRUE(dialog.IsWindowVisible()) << "OK applies and stays open";

    Click(Dlg::kCreateCopy);
    Ok();
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), Dlg::kMirroredCopiesKind);
    // The two originals stay and each gains a mirrored copy: 2 + 2 = 4.
    EXPECT_EQ(CorvanCore::DataSet::CountParts(db.GetActiveDataSet(), false), 4);
}

TEST_F(Mirror, TypedCoordinateAndTheEnablingOfTheIndicatedTypes)
{
    Part* part = AddPart(db, 0, 0, 0, 10000);
    Click(Dlg::kAroundButtons[1]);
    // This leaves the box checked; the two messages after it clear the check and tell the dialog,
    // which opens the typed coordinate.
    Click(Dlg::kUseCentre);
    ::SendMessageW(::GetDlgItem(dialog.m_hWnd, int(Dlg::kUseCentre)), BM_SETCHECK, BST_UNCHECKED, 0);
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(Dlg::kUseCentre, BN_CLICKED), 0);
    // Only the edit of the chosen axis opens, and the type list stays locked because a coordinate
    // plane is chosen.
    EXPECT_TRUE(Enabled(Dlg::kCentreEdits[1]));
    EXPECT_FALSE(Enabled(Dlg::kCentreEdits[0]));
    EXPECT_FALSE(Enabled(Dlg::kIndicateType));
    ::SetWindowTextW(::GetDlgItem(dialog.m_hWnd, int(Dlg::kCentreEdits[1])), L"-2");
    Ok();
    // -2 mm is -20000 internal units, so y becomes -40000 - y: 0 to 10000 turns into -50000 to
    // -40000, while x and z keep their ranges.
    EXPECT_EQ(CorvanCore::GetExactPartBox(part), IntegerBox(0, 10000, -50000, -40000, 0, 10000));

    // The indicated plane: types 1 and 3 force the centre on and lock it; back to the
    // coordinate planes restores their own state.
    Click(Dlg::kAroundButtons[3]);
    EXPECT_TRUE(Enabled(Dlg::kIndicateType));
    for (int type : {1, 3}) {
        ChooseType(type);
        EXPECT_TRUE(Checked(Dlg::kUseCentre)) << type;
        EXPECT_FALSE(Enabled(Dlg::kUseCentre)) << type;
    }
    // Type 0 lifts the lock and brings back the unchecked state from before the forcing.
    ChooseType(0);
    EXPECT_FALSE(Checked(Dlg::kUseCentre));
    EXPECT_TRUE(Enabled(Dlg::kUseCentre));
    // Nothing indicated yet: OK mirrors nothing.
    const size_t steps = operations.GetUndoList().size();
    Ok();
    EXPECT_EQ(operations.GetUndoList().size(), steps);
    Click(Dlg::kAroundButtons[1]);
    EXPECT_FALSE(Checked(Dlg::kUseCentre));
    EXPECT_FALSE(dialog.IsIndicating());
}

TEST_F(Mirror, QuotationModeLocksTheCopiesOff)
{
    Part* part = AddPart(db, 0, 0, 0, 10000);
    // The stored wish for copies is set to true first, so that the lock has something to override.
    SetPreferenceValue<bool>(Dlg::kChapter, L"create_copy", true);
    dialog.SetCopyAllowed(false);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog.m_hWnd, int(Dlg::kCreateCopy))));
    Ok();
    // The run is a plain mirror and the part count stays 1, so the stored preference had no
    // effect.
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), Dlg::kMirrorKind);
    EXPECT_EQ(CorvanCore::DataSet::CountParts(db.GetActiveDataSet(), false), 1);
    (void)part;
}

} // namespace
