/*
 * Turns two parts of the active data set into the coloured operands of a boolean step and puts
 * their materials back afterwards. BooleanOperands keeps the two part pointers with a copy of each
 * former material; the page passes combo box choices to Choose and shows what FillLists returns.
 * After a choice, a run or a scene notification the page enters itself again, so the lists are
 * rebuilt from the scene and not patched. While the page itself changes the scene, m_busy makes
 * OnNotify ignore the notifications that this causes. Leaving the page restores the operands.
 */
#include "machines/editions/pages/tools/BooleanPage.h"

#include <algorithm>
#include <memory>

#include "guicontrols/input/ComboBoxes.h"
#include "machines/editions/pages/subpages/PageServices.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "tools/creation/BooleanOperation.h"

namespace Corvan::Editions {

namespace {

// The row is the list number, the same index as in m_operands and m_saved.
constexpr float kOperandColours[2][3] = {{1, 0, 0}, {0, 1, 0}};

std::vector<CorvanCore::Part*> ActiveParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, PagesActiveDataSet());
    return parts;
}

// The main and the active data set are both searched, so the new part's name is free in either.
// Without a database no name counts as taken.
bool NameTaken(const std::wstring& name)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    if (!database)
        return false;
    for (CorvanCore::DataSet* set : {database->GetMainDataSet(), database->GetActiveDataSet()})
        if (set && CorvanCore::FindPartByName(set, name))
            return true;
    return false;
}

} // namespace

// Looks the pointer up among the current parts without following it. Ask this before touching a
// stored operand, which may have left the data set since it was chosen.
bool BooleanOperands::InActiveSet(const CorvanCore::Part* part) const
{
    if (!part)
        return false;
    const std::vector<CorvanCore::Part*> parts = ActiveParts();
    return std::find(parts.begin(), parts.end(), part) != parts.end();
}

// With visible parts A, B and C and A as the selected first operand, the first list is A, B, C
// with choice 0 and the second is B, C with choice -1. Each choice is read from the list's size
// before the name is added, which makes it that name's position.
BooleanOperands::Lists BooleanOperands::FillLists()
{
    Lists lists;
    for (CorvanCore::Part* part : ActiveParts()) {
        if (!part->IsVisible())
            continue;
        const std::wstring& name = part->GetName();
        if (part->IsSelected() && part == m_operands[0]) {
            lists.firstChoice = int(lists.first.size());
            lists.first.push_back(name);
        } else if (part->IsSelected() && part == m_operands[1]) {
            lists.secondChoice = int(lists.second.size());
            lists.second.push_back(name);
        } else {
            part->SetSelected(false);
            lists.first.push_back(name);
            lists.second.push_back(name);
        }
    }
    return lists;
}

// The former operand gets its material back before the new one is saved. Choosing the same part
// again therefore saves its own look and not the operand colour. The first part with the name
// wins, but the other list's operand is passed over, so of two parts with the same name each list
// can hold one. An unknown name leaves the list without an operand.
void BooleanOperands::Choose(int list, const std::wstring& name)
{
    if (list < 0 || list > 1)
        return;
    CorvanCore::Part*& operand = m_operands[list];
    if (InActiveSet(operand)) {
        if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*operand))
            *material = m_saved[list];
        operand->SetSelected(false);
    }
    operand = nullptr;
    if (!name.empty())
        for (CorvanCore::Part* part : ActiveParts()) {
            if (part->GetName() != name || part == m_operands[1 - list])
                continue;
            if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part)) {
                m_saved[list] = *material;
                material->SetColorRgb(kOperandColours[list][0], kOperandColours[list][1], kOperandColours[list][2]);
                // The mesh's own colours would hide the operand's.
                material->SetShowMeshColors(false);
            }
            part->SetSelected(true);
            operand = part;
            break;
        }
    AnnounceColoursChanged();
}

void BooleanOperands::Restore()
{
    for (int list = 0; list < 2; ++list) {
        CorvanCore::Part* operand = m_operands[list];
        // The membership test has to come first, because IsSelected follows the pointer.
        if (InActiveSet(operand) && operand->IsSelected()) {
            if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*operand))
                *material = m_saved[list];
            operand->SetSelected(false);
        }
        m_operands[list] = nullptr;
    }
    AnnounceColoursChanged();
}

// The selection must consist of exactly the two operands. These checks come before the first
// change, so a refusal leaves colours and selection as they were.
bool BooleanOperands::Run(int combination)
{
    std::vector<CorvanCore::Part*> selected;
    CorvanCore::CollectSelectedPartsOfDataSet(selected, PagesActiveDataSet());
    CorvanCore::Part* first = m_operands[0];
    CorvanCore::Part* second = m_operands[1];
    if (selected.size() != 2 || combination < 0 || combination > 3 || !first || !second ||
        std::find(selected.begin(), selected.end(), first) == selected.end() ||
        std::find(selected.begin(), selected.end(), second) == selected.end())
        return false;
    // Tries the plain name first, then raises its suffix until it is free. The guard ends the
    // search after 100000 tries.
    std::wstring name = L"bool";
    for (int guard = 0; NameTaken(name) && guard < 100000; ++guard)
        CorvanCore::IncrementNameSuffix(name);
    auto operation = std::make_unique<OperationBoolean>();
    OperationBooleanParameters& p = operation->GetParameters();
    // The parts come from the local copies, and the step has to be filled before Restore, which
    // sets both operands to null.
    p.parts = {first, second};
    p.entries = {{combination, L"", name, nullptr}};
    // The operands get their looks back before the step records them.
    Restore();
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    return ExecuteOperation(owned);
}

// The combo boxes must be attached before OnEnter, which skips a list that has no window. Checking
// the first option gives Combination a valid answer from the start.
BOOL CDlgSubPageBoolean::OnInitDialog()
{
    ToolSubPage::OnInitDialog();
    m_lists[0].SubclassDlgItem(kBooleanFirstList, this);
    m_lists[1].SubclassDlgItem(kBooleanSecondList, this);
    CheckDlgButton(kBooleanOptions[0], BST_CHECKED);
    Listen(true);
    return TRUE;
}

// The flag keeps registering and unregistering in pairs, so a repeated call changes nothing.
void CDlgSubPageBoolean::Listen(bool on)
{
    if (on == m_listening)
        return;
    ListenToScene(*this, on);
    m_listening = on;
}

void CDlgSubPageBoolean::Close()
{
    Listen(false);
    ToolSubPage::Close();
}

void CDlgSubPageBoolean::OnEnter()
{
    m_busy = true;
    ShowApply(true);
    const BooleanOperands::Lists lists = m_operands.FillLists();
    const std::vector<std::wstring>* names[2] = {&lists.first, &lists.second};
    const int choices[2] = {lists.firstChoice, lists.secondChoice};
    for (int k = 0; k < 2; ++k) {
        CComboBox& list = m_lists[k];
        if (!list.m_hWnd)
            continue;
        list.ResetContent();
        for (const std::wstring& name : *names[k])
            list.AddString(name.c_str());
        SetComboBoxDropDownHeight(list.m_hWnd, list.GetCount());
        // The choice counts rows in the order they were added, so it fits a combo box that does
        // not sort its entries.
        list.SetCurSel(choices[k]);
    }
    CorvanCore::RedrawAllViews();
    m_busy = false;
}

void CDlgSubPageBoolean::OnLeave()
{
    m_busy = true;
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    if (CorvanCore::IMouseManager* modes = application ? application->GetMouseManager() : nullptr)
        modes->PopAllModes();
    m_operands.Restore();
    m_busy = false;
}

// The button's position in kBooleanOptions is the combination number: with the third one checked
// the result is 2. With none checked it is -1, which Run refuses.
int CDlgSubPageBoolean::Combination() const
{
    for (int k = 0; k < 4; ++k)
        if (IsDlgButtonChecked(kBooleanOptions[k]) == BST_CHECKED)
            return k;
    return -1;
}

void CDlgSubPageBoolean::Apply()
{
    m_busy = true;
    m_operands.Run(Combination());
    m_busy = false;
    // The lists follow what the step left.
    Reenter();
}

BOOL CDlgSubPageBoolean::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int control = LOWORD(wParam);
    if (HIWORD(wParam) == CBN_SELCHANGE && (control == kBooleanFirstList || control == kBooleanSecondList)) {
        const int list = control == kBooleanFirstList ? 0 : 1;
        CComboBox& combo = m_lists[list];
        std::wstring name;
        // Without a selected row the name stays empty, and Choose then clears this operand.
        if (const int row = combo.m_hWnd ? combo.GetCurSel() : -1; row >= 0) {
            CString text;
            combo.GetLBText(row, text);
            name = text.GetString();
        }
        m_busy = true;
        m_operands.Choose(list, name);
        m_busy = false;
        // A part chosen in one list leaves the other.
        Reenter();
        return TRUE;
    }
    return ToolSubPage::OnCommand(wParam, lParam);
}

// The kind of notification does not matter: whatever changed, the lists are built anew. A page
// that is hidden or not entered skips this, as OnEnter fills the lists later.
void CDlgSubPageBoolean::OnNotify(INotification*)
{
    if (m_busy || !Entered() || !m_hWnd || !IsWindowVisible())
        return;
    Reenter();
}

} // namespace Corvan::Editions
