/*
 * Drives the part properties dialog through a scripted modal run and checks its rows, layout,
 * edits and selection. A test puts parts into the document, opens a dialog whose values come from
 * the row index, and acts on it from inside the modal loop. What it sees there is copied into
 * locals, and most expectations run once the dialog has closed. The fixture also installs a
 * command host that records when the frame's input is switched off and on, which must be removed
 * before the fixture goes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DocumentFixture.h"
#include "document/DocumentHooks.h"
#include "document/dialogs/PartPropertiesSelectDialog.h"
#include "model/scene/items/Group.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Prompter.h"

namespace {

using hvn::win::Prompter;
using hvn::win::PromptStep;

// Stands in for the application frame. The other overrides are inert, so just the frame input
// calls leave a trace.
class FrameInputHost final : public DocumentHooks::ICommandHost {
public:
    int32_t GetApplicationMode() const override { return 0; }
    HWND__* GetToolSheetWindow() const override { return nullptr; }
    bool IsToolWindowVisible(DocumentHooks::ToolWindow) const override { return false; }
    void ShowToolWindow(DocumentHooks::ToolWindow, const DocumentHooks::ToolWindowSettings&) override {}
    bool UndoAlignmentStep() override { return false; }
    void AfterUndoRedo(bool, int32_t) override {}
    void RunAdvancedTranslate() override {}
    void RedrawAllViews() override {}
    void RefreshAllViewOverlays() override {}
    void EnableFrameInput(bool enable) override { frameInput.push_back(enable); }
    // One entry per call, in call order: {false, true} means the input was switched off once and
    // then on again.
    std::vector<bool> frameInput;
};

// Values of its own per part; records what was applied, by listed index.
class ValueDialog final : public CDlgPartPropertiesSelect {
public:
    using CDlgPartPropertiesSelect::CDlgPartPropertiesSelect;
    // Order and repeats are kept, so a row applied twice or out of order fails a comparison with
    // the expected list.
    std::vector<std::pair<int, std::wstring>> applied;

protected:
    // Row 3 shows "v3", so a cell that still holds its initial text can be told from an edited
    // one, and from a neighbour's.
    CString GetValueText(int index) override
    {
        CString text;
        text.Format(L"v%d", index);
        return text;
    }
    void ApplyValueText(int index, const CString& text) override { applied.emplace_back(index, text.GetString()); }
};

class PartPropertiesSelect : public doctest_support::DocumentTest {
protected:
    PartPropertiesSelect() { DocumentHooks::InstallCommandHost(&commandHost); }
    ~PartPropertiesSelect() override
    {
        // The host is a member of this fixture, so the hooks must let go of its address before it
        // is destroyed.
        DocumentHooks::InstallCommandHost(nullptr);
        // Steps a test left unused would otherwise still be scripted for the next one.
        Prompter::ClearScript();
    }
    // Adds the parts in index order. The tests rely on this when they treat row i of a full list
    // as parts[i]. The second mesh argument grows by 20000 a part: 0, 20000, 40000.
    std::vector<CorvanCore::Part*> AddParts(int count)
    {
        std::vector<CorvanCore::Part*> parts;
        for (int i = 0; i < count; ++i) {
            auto* part = new CorvanCore::Part(doctest_support::CubeMesh(10000, 20000 * i));
            part->SetName(L"p" + std::to_wstring(i));
            Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
            parts.push_back(part);
        }
        return parts;
    }
    // Runs the dialog with one step on it, then Cancel.
    void Run(CDlgPartPropertiesSelect& dialog, std::function<void(HWND)> onDialog)
    {
        PromptStep step;
        step.action = [onDialog](HWND d) {
            onDialog(d);
            // Sent from within the step, so DoModal returns as soon as the test's action is done.
            // Edits made in the action are expected to have been applied although the dialog ends
            // with Cancel.
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        };
        Prompter::ScriptSteps({step});
        dialog.DoModal();
    }
    // Imitates the notification a list control sends its parent when a label edit ends, without
    // opening an editor. SendMessageW returns after the dialog has handled it, so the local struct
    // and the text stay valid throughout.
    static void EndEdit(HWND dialog, int item, int column, const wchar_t* text)
    {
        NMLVDISPINFOW info{};
        info.hdr.hwndFrom = GetDlgItem(dialog, CDlgPartPropertiesSelect::IDC_REPORT);
        info.hdr.idFrom = CDlgPartPropertiesSelect::IDC_REPORT;
        info.hdr.code = LVN_ENDLABELEDITW;
        info.item.iItem = item;
        info.item.iSubItem = column;
        info.item.pszText = const_cast<wchar_t*>(text);
        SendMessageW(dialog, WM_NOTIFY, CDlgPartPropertiesSelect::IDC_REPORT, reinterpret_cast<LPARAM>(&info));
    }
    static std::wstring Cell(CDlgPartPropertiesSelect& dialog, int item, int column)
    {
        const MCtrlReportCell* cell = dialog.GetReport().GET_CELL(item, column);
        return cell ? cell->GetText().C_STR() : L"<none>";
    }

    FrameInputHost commandHost;
};

TEST_F(PartPropertiesSelect, OtherModesListOnlyTheSelectedParts)
{
    std::vector<CorvanCore::Part*> parts = AddParts(3);
    for (const bool anySelected : {false, true}) {
        parts[1]->SetSelected(anySelected);
        ValueDialog dialog(1);
        // Neither -1 is a possible count, so the checks fail if the scripted action never ran.
        int rows = -1, selectedRows = -1;
        std::wstring name;
        Run(dialog, [&](HWND) {
            rows = dialog.GetRowCount();
            selectedRows = int(dialog.GetReport().GetSelectedCount());
            name = Cell(dialog, 0, 0);
        });
        EXPECT_EQ(anySelected ? 1 : 0, rows);
        EXPECT_EQ(anySelected ? 1 : 0, selectedRows);
        if (anySelected)
            EXPECT_EQ(L"p1", name);
    }
    // Only selection mode greys the frame.
    EXPECT_TRUE(commandHost.frameInput.empty());
}

// The rectangle is mapped from screen to client coordinates of the dialog as two points, its
// corners. Differences between two calls thus show movement inside the dialog, not of the dialog.
RECT RectIn(HWND dialog, int id)
{
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(PartPropertiesSelect, TheListGrowsWithTheDialogAndTheButtonsFollowItsCorner)
{
    AddParts(1);
    ValueDialog dialog(1);
    RECT before[4]{}, after[4]{};
    // The order must match the rows of the table of expected moves below.
    const int ids[4] = {CDlgPartPropertiesSelect::IDC_REPORT, CDlgPartPropertiesSelect::IDC_CONTAINER, IDOK, IDCANCEL};
    size_t containers = 0;
    Run(dialog, [&](HWND d) {
        containers = dialog.GetContainers().size();
        for (int i = 0; i < 4; ++i)
            before[i] = RectIn(d, ids[i]);
        RECT window{};
        GetWindowRect(d, &window);
        // SWP_NOMOVE makes the two zeros for the position ignored. Only the size changes, by 40
        // across and 30 down.
        SetWindowPos(d, nullptr, 0, 0, window.right - window.left + 40, window.bottom - window.top + 30,
                     SWP_NOMOVE | SWP_NOZORDER);
        for (int i = 0; i < 4; ++i)
            after[i] = RectIn(d, ids[i]);
    });
    EXPECT_EQ(containers, 1u);
    // The list: both edges; the container moves with the right edge (its width is its own);
    // OK and Cancel: right and down.
    const int moves[4][4] = {{0, 0, 40, 30}, {40, 0, -1, 0}, {40, 30, 40, 30}, {40, 30, 40, 30}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(after[i].left - before[i].left, moves[i][0]);
        EXPECT_EQ(after[i].top - before[i].top, moves[i][1]);
        // A negative entry leaves the right edge unchecked. For the container, {40, 0, -1, 0}
        // demands a left edge 40 further right and an unchanged top and bottom.
        if (moves[i][2] >= 0)
            EXPECT_EQ(after[i].right - before[i].right, moves[i][2]);
        EXPECT_EQ(after[i].bottom - before[i].bottom, moves[i][3]);
    }
}

// Rows 1 and 2 form one group, 3 and 4 another, while 0 and 5 stand alone. In the first case the
// edit of row 0 covers the selected rows 0 and 1, and row 1 brings in row 2.
TEST_F(PartPropertiesSelect, AnEditReachesTheSelectedRowsAndTheirGroups)
{
    std::vector<CorvanCore::Part*> parts = AddParts(6);
    const auto groupA = CorvanCore::Group::Create({parts[1], parts[2]});
    const auto groupB = CorvanCore::Group::Create({parts[3], parts[4]});
    const struct {
        int edited;
        std::vector<int> listSelection;
        std::vector<int> changed; // rows, sorted, once each
    } cases[] = {
        {0, {1, 0}, {0, 1, 2}}, // a selected row: the selection and the group of row 1
        {3, {0, 1}, {3, 4}},    // an unselected row: itself and its group
        {5, {0}, {5}},
    };
    for (const auto& c : cases) {
        // A fresh dialog for each case starts with an empty record of applied values.
        ValueDialog dialog(0);
        std::vector<std::wstring> values;
        Run(dialog, [&](HWND d) {
            MCtrlReport& report = dialog.GetReport();
            // The case's own selection must be the whole selection, whichever rows the dialog
            // selected on opening.
            report.DeselectAll();
            for (int row : c.listSelection)
                report.SelectItem(row);
            EndEdit(d, c.edited, dialog.ValueColumn(), L"fine");
            for (int row = 0; row < dialog.GetRowCount(); ++row)
                values.push_back(Cell(dialog, row, dialog.ValueColumn()));
        });
        std::vector<std::pair<int, std::wstring>> expected;
        std::vector<std::wstring> shown;
        for (int row = 0; row < 6; ++row)
            shown.push_back(L"v" + std::to_wstring(row));
        for (int row : c.changed) {
            expected.emplace_back(row, L"fine");
            shown[size_t(row)] = L"fine";
        }
        // Compares order as well: the first case selects row 1 before row 0, yet the values must
        // be applied as 0, 1, 2, each once.
        EXPECT_EQ(expected, dialog.applied) << c.edited;
        EXPECT_EQ(shown, values) << c.edited;
    }
}

TEST_F(PartPropertiesSelect, SelectionModeFollowsTheViewAndGreysTheFrameWhileOpen)
{
    std::vector<CorvanCore::Part*> parts = AddParts(2);
    parts[0]->SetSelected(true);
    ValueDialog dialog(0);
    std::vector<std::wstring> checks;
    std::vector<bool> inputWhileOpen;
    bool viewSelectsRow1 = false;
    Run(dialog, [&](HWND d) {
        // A copy taken while the dialog is open. The host's own list gains another entry when it
        // closes.
        inputWhileOpen = commandHost.frameInput;
        checks = {Cell(dialog, 0, 0), Cell(dialog, 1, 0)};
        // Picked in the view: the column follows once the operation completes.
        parts[0]->SetSelected(false);
        parts[1]->SetSelected(true);
        // Read before the idle message: the tick of row 1 must not have appeared yet.
        checks.push_back(Cell(dialog, 1, 0));
        // MFC's modal loop sends this message when it runs out of input. Sending it by hand makes
        // the pending update happen at a known point.
        SendMessageW(d, WM_KICKIDLE, 0, 0);
        checks.push_back(Cell(dialog, 0, 0));
        checks.push_back(Cell(dialog, 1, 0));
        // Ticked in the list: the part follows.
        dialog.GetReport().SetCell(0, 0, true);
        NMLISTVIEW change{};
        change.hdr.hwndFrom = GetDlgItem(d, CDlgPartPropertiesSelect::IDC_REPORT);
        change.hdr.idFrom = CDlgPartPropertiesSelect::IDC_REPORT;
        change.hdr.code = LVN_ITEMCHANGED;
        change.iItem = 0;
        change.iSubItem = 0;
        change.uChanged = LVIF_IMAGE;
        SendMessageW(d, WM_NOTIFY, CDlgPartPropertiesSelect::IDC_REPORT, reinterpret_cast<LPARAM>(&change));
        // The part was deselected above, so it can be selected here only because the tick reached
        // it.
        viewSelectsRow1 = parts[0]->IsSelected();
    });
    // A ticked cell reads as one space and an unticked one as empty. In order: rows 0 and 1 on
    // opening, row 1 before the idle message, then rows 0 and 1 after it.
    EXPECT_EQ((std::vector<std::wstring>{L" ", L"", L"", L"", L" "}), checks);
    EXPECT_TRUE(viewSelectsRow1);
    EXPECT_EQ(std::vector<bool>{false}, inputWhileOpen);
    EXPECT_EQ((std::vector<bool>{false, true}), commandHost.frameInput);
    // The dialog object outlives its window here, so closing must end the subscription without
    // waiting for the destructor.
    EXPECT_FALSE(dialog.IsListeningTo(Db()->GetNotificationProxy()));
}

} // namespace
