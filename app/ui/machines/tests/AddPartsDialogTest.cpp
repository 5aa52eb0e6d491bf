// The parts offered for the active platform: the main data set's parts in order, the
// selected ones checked; OK gives the checked ones, unchecking one leaves it out, and with
// none checked the answer is empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../model/scene/tests/SceneTestSupport.h"
#include "MachineUiTestSupport.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "ui/machines/platforms/AddPartsDialog.h"

namespace {

using CorvanCore::Part;

class AddPartsDialog : public machines_ui_test::MachineUiTest {
protected:
    Part* AddPart(const std::wstring& name, bool selected)
    {
        Part* part = scenetest::NewPart(name);
        db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
        part->SetSelected(selected);
        return part;
    }
    // Runs the dialog; the action works on its window before OK.
    std::vector<Part*> Choose(std::function<void(HWND)> action = {})
    {
        CDlgAddPartToPlatform dialog(db.GetMainDataSet());
        hvn::win::PromptStep step;
        step.action = [&](HWND d) {
            HWND list = ::GetDlgItem(d, int(CDlgAddPartToPlatform::kList));
            rows = int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
            if (action)
                action(list);
            ::SendMessageW(d, WM_COMMAND, IDOK, 0);
        };
        hvn::win::Prompter::ScriptSteps({step});
        EXPECT_EQ(dialog.DoModal(), IDOK);
        return dialog.GetChosenParts();
    }

    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    int rows = 0;
};

TEST_F(AddPartsDialog, SelectedPartsStartCheckedAndOkGivesTheCheckedOnesInOrder)
{
    Part* a = AddPart(L"a", true);
    AddPart(L"b", false);
    Part* c = AddPart(L"c", true);
    EXPECT_EQ(Choose(), (std::vector<Part*>{a, c}));
    EXPECT_EQ(rows, 3);

    // A click on its check box unchecks the first, which then stays behind.
    const std::vector<Part*> without = Choose([](HWND list) {
        RECT cell{};
        cell.top = 0; // the first column
        cell.left = LVIR_BOUNDS;
        ::SendMessageW(list, LVM_GETSUBITEMRECT, 0, LPARAM(&cell));
        const int width = int(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
        ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + width / 2, (cell.top + cell.bottom) / 2));
        ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(cell.left + width / 2, (cell.top + cell.bottom) / 2));
    });
    EXPECT_EQ(without, std::vector<Part*>{c});
}

TEST_F(AddPartsDialog, WithNothingCheckedTheAnswerIsEmpty)
{
    AddPart(L"a", false);
    EXPECT_TRUE(Choose().empty());
    EXPECT_EQ(rows, 1);
}

} // namespace
