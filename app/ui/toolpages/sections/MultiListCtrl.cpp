/*
 * Builds the plane list and turns commands from its two popup menus into stored choices. OnCmdMsg
 * looks a command up in kChoices and calls SetCellChoice for the selected row; that writes
 * m_cells, invalidates the cell and sends kCellChanged to the parent, which reads the value back
 * with GetCell. The report's visible cells and the records in m_cells are separate stores, so
 * storing a choice changes no picture by itself. InitSectionList has to run first, because InRange
 * refuses any column while m_columnCount is zero.
 */
#include "ui/toolpages/sections/MultiListCtrl.h"

#include <cstdio>

#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/SectionData.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/gdi/RasterDC.h"
#include "ui/controlkit/toolbars/SimpleToolbar.h"

namespace {

// Ties a menu command to the cell value it stands for: 38423 stores 2 in column 2 of the selected
// row, 38431 stores 2 in column 3.
struct MenuChoice {
    UINT command;
    int column;
    int32_t choice;
};
// In column 3 the choices 0 to 2 exclude one another, while 3 and 4 are switches for the whole
// data set. The entries 3 to 6 of column 2 belong to the commands InitSectionList deletes from the
// direction menu.
constexpr MenuChoice kChoices[] = {
    {38421, 2, 0}, {38422, 2, 1}, {38423, 2, 2}, {38424, 2, 3}, {38426, 2, 4}, {38427, 2, 5},
    {38428, 2, 6}, {38429, 3, 0}, {38430, 3, 1}, {38431, 3, 2}, {38432, 3, 3}, {38433, 3, 4},
};

CorvanCore::SectionData* ActiveSections()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr;
    return set ? CorvanCore::GetOrCreateSectionData(*set) : nullptr;
}

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

CMultiListCtrl::~CMultiListCtrl() = default;

// MFC calls this for a window the class creates itself. A list attached with SubclassDlgItem, as
// on the multi-section page, already exists and keeps its template's styles.
BOOL CMultiListCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.dwExStyle |= WS_EX_DLGMODALFRAME | WS_EX_TRANSPARENT;
    return MCtrlReport::PreCreateWindow(cs);
}

LRESULT CMultiListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CTLCOLORBTN:
    // The system owns this brush, so nobody has to delete it.
    case WM_CTLCOLORSTATIC: return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The report handles the notification first, so that the repaint below follows whatever it
        // does with the new width.
        const LRESULT result = MCtrlReport::WindowProc(message, wParam, lParam);
        // A header sends the wide or the ANSI code depending on its notification format, so both
        // are tested.
        if (header && (header->code == HDN_ENDTRACKW || header->code == HDN_ENDTRACKA)) {
            Invalidate(TRUE);
            UpdateWindow();
        }
        return result;
    }
    default: return MCtrlReport::WindowProc(message, wParam, lParam);
    }
}

void CMultiListCtrl::InitSectionList()
{
    const HINSTANCE module = AfxGetResourceHandle();
    m_directionMenu.CREATE(module, kDirectionMenu, this);
    m_clipMenu.CREATE(module, kClipMenu, this);
    m_directionMenu.AddToolBar(module, L"TOOLBAR::MAIN_VIEW", L"TOOLBAR_SMALL::MAIN_VIEW", nullptr, 16, 16);
    m_clipMenu.AddToolBar(module, L"POPUP::SECTION_CLIP", L"POPUP::SECTION_CLIP", nullptr, 16, 16);
    // The direction menu offers the three axes only.
    for (UINT command : {38424u, 38426u, 38427u, 38428u})
        m_directionMenu.GetMenu()->DeleteMenu(command, MF_BYCOMMAND);
    // Pictures that cannot be loaded leave their list empty; the list works without them.
    ToolbarImages::LoadPngImageList(m_smallPictures, kSmallPictures, 16, 16, 0);
    ToolbarImages::LoadPngImageList(m_menuPictures, kMenuPictures, 24, 16, 7);
    INIT(&m_smallPictures);
    // Keeps the selected row marked while the focus is on the slider or a button, which act on
    // that row's plane.
    ModifyStyle(0, LVS_SHOWSELALWAYS);

    // The order of these calls gives the column indexes: direction has to land on 2 and clip on 3,
    // as kDirectionColumn and kClipColumn say. A column put in between would shift the menu
    // choices.
    ADD_COLUMN(L"", 0, false, true, 10, 10, LVCFMT_CENTER);
    // The enable column shows the ticked box (picture 9) for a plane that is on.
    ADD_COLUMN(Text(34282).GetString(), 45, false, true, 8, 9, LVCFMT_CENTER);
    ADD_COLUMN(Text(34262).GetString(), 50, false, LVCFMT_CENTER);
    ADD_COLUMN(Text(36231).GetString(), 40, false, LVCFMT_CENTER);
    ADD_COLUMN(Text(34109).GetString(), 45, false, true, 6, 7, LVCFMT_CENTER);
    ADD_COLUMN(Text(33996).GetString(), 70, true, LVCFMT_LEFT);
    ADD_COLUMN(Text(36233).GetString(), 70, true, LVCFMT_LEFT);
    m_columnCount = kColumns;

    wchar_t zero[32];
    std::swprintf(zero, 32, L"%.4f", 0.0);
    for (int r = 0; r < kRows; ++r) {
        MCtrlReportRow* row = ADD_ROW(nullptr, true);
        row->ADD_CELL(L"", 10)->SetFlag(true);
        row->ADD_CELL(true);
        row->ADD_CELL(L"", 0)->SetFlag(false);
        // Picture 4 is the first clip picture: the page shows 4 plus the choice, so 0, 1 and 2
        // become pictures 4, 5 and 6, while directions use 0 to 3.
        row->ADD_CELL(L"", 4)->SetFlag(false);
        MCtrlReportCell* colour = row->ADD_CELL(false);
        colour->SetBackgroundColor(RGB(255, 255, 255));
        colour->SetDarkenOnSelection(false);
        row->ADD_CELL(zero, false);
        row->ADD_CELL(L"", false);
    }
}

// Also catches the -1 that GetSelectedRow gives without a selection, so a menu command then stores
// nothing.
bool CMultiListCtrl::InRange(int row, int column) const
{
    return row >= 0 && row < GetItemCount() && column >= 0 && column < m_columnCount;
}

bool CMultiListCtrl::GetCell(int row, int column, Cell& out)
{
    if (!InRange(row, column))
        return false;
    // The index operator inserts a zero record for a cell not yet written, which is why this
    // method is not const.
    out = m_cells[{row, column}];
    return true;
}

// Takes the column before the row, unlike GetCell and InRange; swapped arguments would still
// compile. An unchanged value is reported too, since the page toggles on choices 3 and 4 and the
// same one can come twice in a row.
void CMultiListCtrl::SetCellChoice(int column, int row, int32_t value)
{
    if (!InRange(row, column))
        return;
    m_cells[{row, column}].choice = value;
    CRect cell;
    if (GetSubItemRect(row, column, LVIR_BOUNDS, cell)) {
        // For subitem 0 the list-view answers LVIR_BOUNDS with the whole row, so the right edge is
        // cut back to the first column.
        if (column == 0)
            cell.right = cell.left + GetColumnWidth(0);
        InvalidateRect(&cell, FALSE);
    }
    // SendMessage returns after the parent has handled the change, so the record has to be written
    // before this point for GetCell to give the new value.
    if (CWnd* parent = GetParent())
        parent->SendMessage(kCellChanged, WPARAM(row), LPARAM(column));
}

int CMultiListCtrl::GetSelectedRow() const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)
            return i;
    return -1;
}

// An index outside the list, such as -1, clears the selection. The state changes reach the parent
// as notifications while this loop runs.
void CMultiListCtrl::SelectRow(int row)
{
    for (int i = 0; i < GetItemCount(); ++i)
        SetItemState(i, i == row ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
    // With the focus here, the left and right arrow keys reach the list, and the page steps the
    // active plane from them.
    SetFocus();
}

BOOL CMultiListCtrl::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    for (const MenuChoice& c : kChoices) {
        if (c.command != nID)
            continue;
        if (nCode == int(CN_UPDATE_COMMAND_UI)) {
            auto* ui = static_cast<CCmdUI*>(pExtra);
            // Direction commands get no data here and so no tick.
            CorvanCore::SectionData* data = c.column == kClipColumn ? ActiveSections() : nullptr;
            const int row = GetSelectedRow();
            if (data && ui) {
                bool on = false;
                // Choice 0 is front shown, 1 front hidden, 2 front hidden and flipped, read from
                // the selected row. Without a selection none of the three is ticked.
                if (c.choice < 3 && row >= 0 && row < CorvanCore::SectionData::COUNT) {
                    const CorvanCore::SectionParameters& s = data->sections[row];
                    on = (c.choice == 0 && !s.HideFront && !s.FlipFront) ||
                         (c.choice == 1 && s.HideFront && !s.FlipFront) || (c.choice == 2 && s.HideFront && s.FlipFront);
                }
                if (c.choice == 3)
                    on = data->SolidSections;
                if (c.choice == 4)
                    on = data->SectionsOnly;
                ui->SetCheck(on ? 1 : 0);
            }
            return TRUE;
        }
        if (nCode == int(CN_COMMAND)) {
            SetCellChoice(c.column, GetSelectedRow(), c.choice);
            return TRUE;
        }
    }
    return MCtrlReport::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
